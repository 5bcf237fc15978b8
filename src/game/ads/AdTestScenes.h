// The ad test scenes' buttons: panels that fire the ad callers when shown, each network called
// directly, and the screen-scale helpers beside them. Nothing in the game's logic calls these.
#pragma once

#include <vector>

#include "platform/ads/AdNetworks.h"
#include "platform/core/GameObject.h"

namespace wl {

class Native_AdsController;

class AdsTest_KVX : public Behaviour {
 public:
  WL_COMPONENT(AdsTest_KVX, Behaviour)
  Ref<GameObject> MainMenuPannel;
  Ref<GameObject> selectionPannel;
  void BtnMainMenu();
  void BtnSelection();
  void BtnGamePlay();
};

class GamePlayTest_KVX : public Behaviour {
 public:
  WL_COMPONENT(GamePlayTest_KVX, Behaviour)
  Ref<GameObject> pasuePannel, gameOverPannel, gameSuccessPannel, gameOn, lodingPannel;
  void btnPause();
  void btnGameOver();
  void btnGameSuccess();
  void btnBack();
  void btnBackMainMenu();
};

class Test_AdsCaller : public Behaviour {
 public:
  WL_COMPONENT(Test_AdsCaller, Behaviour)
  Ref<Native_AdsController> native_AdsController;
  void NativeAdsCall();
  void BannerRequest();
  void ShowApplovineInterstitail();
  void ShowApplovinRewarded();
  void AdmobInterstial();
  void AdmobRewardedVideo();
  void ShowVidnet();
  void ShowVidnetRewardedAd();
  // Only logs: no reward, no notice.
  static void HandleShowResult(vidnet::ShowResult result);
};

// Screen-scale helpers for a 1280 x 720 reference layout (no caller in the game).
struct AppController_KVX {
  static float getMWidth(float pWidth);
  static float getMHeight(float pHeight);
  static float getRWidth(float pWidth);
  static float getRHeight(float pHeight);
  static void ButtonsOff(const std::vector<GameObject*>& objects, bool on);
  static void CollidersOff(const std::vector<GameObject*>& objects, bool on);
};

}  // namespace wl
