// Fixture for the physics tests: a headless engine at 60 frames per second, scenes from text,
// and a recorder component that logs the physics call-backs it receives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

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

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("wl_phys_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Application::SetAssetsPath(dir_.string());
    Application::SetHeadless(true);
    Engine::Get().Init(EngineConfig{});
    EngineEvents::Get().logged.push_back([this](LogLevel l, const std::string& t) {
      logs.push_back((l == LogLevel::Error ? "error: " : "") + t);
    });
    Recorder::Log().clear();
    Recorder::Hits().clear();
  }
  void TearDown() override {
    Engine::Get().Shutdown();
    EngineEvents::Get().Clear();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void WriteAsset(const std::string& rel, const std::string& text) {
    auto p = dir_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  // Loads a scene from text; fails the test if it does not load.
  void Load(const std::string& json) {
    WriteAsset("scenes/test.json", json);
    std::string error;
    ASSERT_TRUE(SceneManager::LoadSceneFile("scenes/test.json", "test", 0, &error)) << error;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Get().Frame();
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
  bool LogContains(const std::string& s) const {
    for (auto& l : logs)
      if (l.find(s) != std::string::npos) return true;
    return false;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (auto& l : Recorder::Log()) n += l == line ? 1 : 0;
    return n;
  }

  std::filesystem::path dir_;
  std::vector<std::string> logs;
};

}  // namespace wl::test
