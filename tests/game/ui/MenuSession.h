// Runs the real game in process: the source tree's scenes, a script of clicks, and a data folder
// kept between runs (a restart is a second Start). Between steps the test reads the scene and the
// store directly.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/progress/DatabaseManager.h"
#include "packages/rewards/RewardsClock.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "platform/runner/Runner.h"
#include "platform/ui/Graphic.h"
#include "support/EngineTest.h"

namespace wl::test {

class MenuSession : public EngineTest {
 protected:
  std::string reachability = "none";  // the ad service's setting for the next Start
  // 2026-03-02 12:00 local-ish noon (UTC); days are added to it.
  static constexpr int64_t kDay0 = 1772452800;

  void TearDown() override {
    Stop();
    Application::SetSetting("rewardsClock", "");
    Application::SetSetting("reachability", "");
    EngineTest::TearDown();
  }

  // Starts a run at `scene` (empty: build index 0) with the script's steps (a JSON array).
  void Start(const std::string& steps, const std::string& scene = "home", int64_t clock = kDay0) {
    Stop();
    Application::ClearQuit();
    // The run's clock starts at `clock` and moves on with play time.
    RewardsClock::Clear();
    Application::SetSetting("rewardsClock", std::to_string(clock));
    // Offline unless a test wants the ad networks: no interstitial covers the screens it clicks.
    Application::SetSetting("reachability", reachability);
    WriteAsset("script.json", "{\"steps\": " + steps + "}");
    RunOptions o;
    o.headless = true;
    o.quiet = true;
    o.scene = scene;
    o.platform = platform;
    o.autopilot = autopilot;
    o.assets = WL_SOURCE_DIR "/assets";
    o.dataDir = (dir_ / "data").string();
    o.script = (dir_ / "script.json").string();
    if (withTrace) o.trace = (dir_ / "trace.jsonl").string();
    session_ = std::make_unique<GameSession>();
    std::string err;
    ASSERT_TRUE(session_->Init(o, err)) << err;
    running_ = true;
  }
  // Runs frames until `seconds` of play have passed; false once the run has ended.
  bool RunTo(double seconds) {
    while (running_ && Engine::Get().unscaledTicks() < Time::FromSeconds(seconds))
      running_ = session_->Step(Time::kTicksPerSecond / 60);
    return running_;
  }
  bool Frames(int n) {
    for (int i = 0; i < n && running_; ++i) running_ = session_->Step(Time::kTicksPerSecond / 60);
    return running_;
  }
  int Stop() {
    int code = 0;
    if (session_) {
      code = session_->exitCode();
      session_->Shutdown();
      session_.reset();
    }
    running_ = false;
    return code;
  }
  // Forgets the saved progress (a fresh install for the next Start).
  void Wipe() {
    Stop();
    std::filesystem::remove_all(dir_ / "data");
  }
  int exitCode() const { return session_ ? session_->exitCode() : 0; }

  static GameObject* Obj(const std::string& path) {
    for (Scene* s : Engine::Get().loadedScenes())
      for (GameObject* root : s->rootObjects()) {
        if (root->name() == path) return root;
        const size_t slash = path.find('/');
        if (slash != std::string::npos && root->name() == path.substr(0, slash))
          if (Transform* t = root->transform()->Find(path.substr(slash + 1))) return t->gameObject();
      }
    return nullptr;
  }
  static bool Active(const std::string& path) {
    GameObject* g = Obj(path);
    EXPECT_NE(g, nullptr) << path;
    return g && g->activeInHierarchy();
  }
  static std::string TextOf(const std::string& path) {
    GameObject* g = Obj(path);
    Text* t = g ? g->GetComponent<Text>() : nullptr;
    EXPECT_NE(t, nullptr) << path;
    return t ? t->text : std::string();
  }
  template <class T>
  static T* Find() {
    return FindObjectOfType<T>(true);
  }
  static int Coins() { return Prefs::GetInt("Coins"); }
  static std::string SceneName() {
    Scene* s = SceneManager::GetActiveScene();
    return s ? s->name() : std::string();
  }

  std::vector<nlohmann::json> Trace(const std::string& type) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir_ / "trace.jsonl");
    for (std::string l; std::getline(in, l);) {
      auto j = nlohmann::json::parse(l, nullptr, false);
      if (!j.is_discarded() && j["type"] == type) out.push_back(j);
    }
    return out;
  }

  std::string platform;    // the running platform of the next Start (empty: the desktop)
  bool withTrace = true;   // the trace writer allocates; allocation tests run without it
  bool autopilot = false;  // the autopilot rides the next Start's races
  std::unique_ptr<GameSession> session_;
  bool running_ = false;
};

}  // namespace wl::test
