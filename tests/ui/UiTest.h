// Shared fixture of the widget and audio tests: a headless engine at 60 frames per second with
// scenes from text, pointer helpers in reference pixels (1280x720, origin top-left, as scripts
// write them) and a probe component that records the calls widgets make. (The shared engine
// fixture also opens the preference store, which these modules do not link.)
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/UISystem.h"

namespace wl::test {

// Records what widgets call on it.
class UiProbe : public Behaviour {
  WL_COMPONENT(UiProbe, Behaviour)
 public:
  int clicks = 0;
  std::vector<float> floats;
  std::vector<int> ints;
  float last = 0;  // kept without growing anything (the allocation test)
  void Click() { ++clicks; }
  void Steer(float v) { last = v; }
  void SetFloat(float v) { floats.push_back(v); }
  void SetInt(int v) { ints.push_back(v); }
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("wl_ui_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Application::SetAssetsPath(dir_.string());
    Application::SetPersistentDataPath(dir_.string());
    Application::SetHeadless(true);
    Screen::width = 1280;
    Screen::height = 720;
    EngineConfig cfg;
    cfg.fps = 60;
    Engine::Get().Init(cfg);
    EngineEvents::Get().logged.push_back([this](LogLevel l, const std::string& t) {
      logs.push_back((l == LogLevel::Error ? "error: " : (l == LogLevel::Warning ? "warning: " : "")) + t);
    });
  }
  void TearDown() override {
    Engine::Get().Shutdown();
    EngineEvents::Get().Clear();
    Screen::width = 1280;
    Screen::height = 720;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void WriteAsset(const std::string& rel, const std::string& text) {
    auto p = dir_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  bool LoadScene(const std::string& json, std::string* error = nullptr, const std::string& name = "test") {
    WriteAsset("scenes/" + name + ".json", json);
    return SceneManager::LoadSceneFile("scenes/" + name + ".json", name, 0, error);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Get().Frame();
  }
  bool LogContains(const std::string& s) const {
    for (auto& l : logs)
      if (l.find(s) != std::string::npos) return true;
    return false;
  }
  std::filesystem::path dir_;
  std::vector<std::string> logs;
  // Reference pixels (origin top-left) to screen pixels (origin bottom-left).
  static Vector2 At(float x, float y) {
    return {x * Screen::width / 1280.0f, (720.0f - y) * Screen::height / 720.0f};
  }
  void Down(float x, float y, int id = 0) { Input::FeedPointer(id, At(x, y), true); }
  void Up(float x, float y, int id = 0) { Input::FeedPointer(id, At(x, y), false); }
  // Down in one frame, up in the next.
  void Tap(float x, float y, int id = 0) {
    Down(x, y, id);
    Frames(1);
    Up(x, y, id);
    Frames(1);
  }
  // A finger dragged in steps, one frame per step, then lifted.
  void Drag(Vector2 from, Vector2 to, int steps, int id = 0, bool lift = true) {
    Down(from.x, from.y, id);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
      Vector2 p = from + (to - from) * (static_cast<float>(i) / steps);
      Down(p.x, p.y, id);
      Frames(1);
    }
    if (lift) {
      Up(to.x, to.y, id);
      Frames(1);
    }
  }
  template <class T>
  T* Get(const std::string& path) {
    GameObject* go = GameObject::Find(path);
    return go ? go->GetComponent<T>() : nullptr;
  }
};

}  // namespace wl::test
