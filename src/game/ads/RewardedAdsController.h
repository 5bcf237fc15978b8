// The front door for rewarded videos. Callers first store which reward they want, then ask for a
// video; the first network with one ready shows it, and a video watched to the end goes through
// the reward routing (Data_KVX).
#pragma once

#include "platform/ads/AdNetworks.h"
#include "platform/core/GameObject.h"

namespace wl {

class RewardedAdsController : public Behaviour {
 public:
  WL_COMPONENT(RewardedAdsController, Behaviour)
  // The first controller created in a run; it survives scene loads.
  static Ref<RewardedAdsController> Instance;

  void Awake() override;
  void OnDestroy() override;

  void ShowRewardedAd();
  // The AdMob rewarded ad directly (no caller in the game).
  void ShowRewarded();
  void HandleShowResult(vidnet::ShowResult result);
  static void Report(vidnet::ShowResult result);  // what HandleShowResult does
  // Asks the live front door, or tells the player there is no video when there is none.
  static void Request();
};

}  // namespace wl
