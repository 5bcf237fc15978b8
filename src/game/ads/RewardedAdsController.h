// The front door for rewarded videos. Callers first store which reward they want, then ask for a
// video. No video network is wired in yet, so every request ends in the "not available" notice and
// no reward is given (the offline rule).
#pragma once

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
  // Asks the live front door, or applies the offline rule when there is none.
  static void Request();
};

}  // namespace wl
