// Shared fixture: a headless engine at 60 frames per second with an in-memory store, and helpers
// to load scenes from text and to run frames.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/prefs/Prefs.h"

namespace wl::test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("wl_test_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Application::SetAssetsPath(dir_.string());
    Application::SetPersistentDataPath(dir_.string());
    Application::SetHeadless(true);
    Application::ClearQuit();
    Prefs::OpenInMemory();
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
    Prefs::Close();
    SceneManager::SetBuildList({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Writes a file under the test's assets folder.
  void WriteAsset(const std::string& rel, const std::string& text) {
    auto p = dir_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  // Writes and loads a scene; returns false (with the error) if it fails.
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
};

}  // namespace wl::test
