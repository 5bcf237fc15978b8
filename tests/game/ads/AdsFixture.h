// A headless engine with the local ad service set up by the ad settings of each test, and a scene
// with the ad identifiers, the adapters, the probe and inactive ad callers.
#pragma once

#include <map>
#include <string>

#include "game/ads/AdMob_KVX.h"
#include "game/ads/AdsIds_KVX.h"
#include "game/ads/Adscaller_KVX.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/LocalAdService.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "support/EngineTest.h"

namespace wl::test {

class AdsTest : public EngineTest {
 protected:
  void SetUp() override {
    Apply();
    EngineTest::SetUp();
    AdsIds_KVX::ResetShared();
    AdMob_KVX::ResetShared();
  }
  void TearDown() override {
    EngineTest::TearDown();
    for (auto& [k, v] : settings) Application::SetSetting(k, "");
    AdMob_KVX::ResetShared();
  }
  // Starts the engine again with changed settings.
  void Restart(const std::map<std::string, std::string>& changes) {
    for (auto& [k, v] : changes) settings[k] = v;
    Apply();
    EngineConfig cfg;
    cfg.fps = 60;
    Engine::Get().Init(cfg);
    AdsIds_KVX::ResetShared();
    AdMob_KVX::ResetShared();
  }

  // The ad objects and callers (one inactive object "C<i>" per location given).
  bool LoadAdScene(const std::vector<int>& callers, const std::string& more = "") {
    std::string s = R"({"objects": [
      {"name": "AdsIds", "components": [{"type": "AdsIds_KVX", "fields": {"adAppId": "app", "adMobBanner": "b",
        "adMobInterstitial": "i", "adMobRewarded": "r", "adMobNative": "n", "applovinSdkKey": "k", "vidnetAdsId": "g"}}]},
      {"name": "AdMob", "components": [{"type": "AdMob_KVX"}]},
      {"name": "Lovin", "components": [{"type": "Lovin_KVX"}]},
      {"name": "Ping", "components": [{"type": "CheckInternetPing_KVX"}]})";
    for (size_t i = 0; i < callers.size(); ++i)
      s += R"(, {"name": "C)" + std::to_string(i) + R"(", "active": false, "components": [{"type": "Adscaller_KVX",
             "fields": {"adLocation": )" +
           std::to_string(callers[i]) + "}}]}";
    s += more + "]}";
    std::string err;
    const bool ok = LoadScene(s, &err);
    EXPECT_TRUE(ok) << err;
    callers_.assign(callers.size(), {});
    std::vector<Component*> all;
    FindObjectsOfType(TypeOf<Adscaller_KVX>(), all, true);
    for (Component* c : all) callers_[std::stoul(c->gameObject()->name().substr(1))] = c->gameObject();
    return ok;
  }
  Adscaller_KVX* Caller(int i) { return callers_[i]->GetComponent<Adscaller_KVX>(); }
  void Show(int i) { callers_[i]->SetActive(true); }
  void Hide(int i) { callers_[i]->SetActive(false); }
  std::string Card() { return LocalAdService::cardShowing(); }
  // Presses the card's button bound to op, as a tap or a script would (nothing when it cannot be
  // pressed). False when the card has no such button shown.
  bool Press(const std::string& op) {
    Button* b = BoundButton("HouseAdCard", op, false);
    if (b) b->Press();
    return b != nullptr;
  }
  // The shown button bound to the type's operation; with pressable, only one that can be pressed now.
  Button* BoundButton(const std::string& type, const std::string& op, bool pressable) {
    std::vector<Component*> all;
    FindObjectsOfType(TypeOf<Button>(), all, false);
    for (Component* c : all) {
      auto* b = static_cast<Button*>(c);
      for (const BoundCall& bc : b->onClick)
        if ((!pressable || b->CanPress()) && bc.method && bc.method->name == op && bc.target &&
            bc.target->GetType().name() == type)
          return b;
    }
    return nullptr;
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  int CountLogs(const std::string& text) const {
    int n = 0;
    for (auto& l : logs) n += l == text;
    return n;
  }

  std::map<std::string, std::string> settings{
      {"reachability", "local"},
      {"adLatency", "0.5"},
      {"adVideoSeconds", "2"},
      {"adFill.admob", "1"},
      {"adFill.vidnet", "1"},
      {"adFill.applovin", "1"},
      {"adShowFails", "0"},
      {"pingTarget", ""},
      {"remoteSettings", ""},
      {"adInterstitialGapSeconds", "0"}};  // uncapped: the sequencer's tests see every network fill

 private:
  std::vector<Ref<GameObject>> callers_;
  void Apply() {
    for (auto& [k, v] : settings) Application::SetSetting(k, v);
  }
};

}  // namespace wl::test
