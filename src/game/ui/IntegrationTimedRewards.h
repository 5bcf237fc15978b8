// Listens to the timed rewards' claims while enabled, writes each claimed reward to the log and
// pays a reward in coins into the store.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class IntegrationTimedRewards : public Behaviour {
 public:
  WL_COMPONENT(IntegrationTimedRewards, Behaviour)
  // The unit name of the rewards that are coins.
  static constexpr const char* kCoinsUnit = "Coins";
  void OnEnable() override;
  void OnDisable() override;
  void OnClaimPrizeTimedRewards(int index);

 private:
  bool listening_ = false;
};

}  // namespace wl
