// Listens to the timed rewards' claims while enabled and writes each claimed reward to the log.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class IntegrationTimedRewards : public Behaviour {
 public:
  WL_COMPONENT(IntegrationTimedRewards, Behaviour)
  void OnEnable() override;
  void OnDisable() override;
  void OnClaimPrizeTimedRewards(int index);

 private:
  int listener_ = 0;
};

}  // namespace wl
