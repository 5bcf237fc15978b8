// Fixture for the physics tests: the shared engine fixture, whole physics steps, and a recorder
// component that logs the physics call-backs it receives.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"
#include "support/EngineTest.h"

namespace wl::test {

// Appends "<label> enter <other object>", "<label> exit <other>" and "<label> hit <other>".
class Recorder : public Behaviour {
  WL_COMPONENT(Recorder, Behaviour)
 public:
  std::string label = "r";
  static std::vector<std::string>& Log();
  static std::vector<Collision>& Hits();
  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;
  void OnCollisionEnter(const Collision& c) override;
};

class PhysicsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Recorder::Log().clear();
    Recorder::Hits().clear();
  }
  // Loads a scene from text; fails the test if it does not load.
  void Load(const std::string& json) {
    WriteAsset("scenes/test.json", json);
    std::string error;
    ASSERT_TRUE(SceneManager::LoadSceneFile("scenes/test.json", "test", 0, &error)) << error;
  }
  // Runs whole physics steps: frames of exactly 0.02 s.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Engine::Get().Frame(Time::kFixedStepTicks);
  }
  static GameObject* Find(const std::string& name) { return GameObject::Find(name); }
  template <class T>
  static T* Get(const std::string& name) {
    GameObject* g = GameObject::Find(name);
    return g ? g->GetComponent<T>() : nullptr;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (auto& l : Recorder::Log()) n += l == line ? 1 : 0;
    return n;
  }
};

}  // namespace wl::test
