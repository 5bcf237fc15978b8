/*
 * Holds one claim listener between enabling and disabling, with listener_ as its handle and 0 for
 * none; the callback captures this, so it must be removed before the object goes.
 */
#include "game/ui/IntegrationTimedRewards.h"

#include "packages/rewards/TimedRewards.h"
#include "platform/core/Application.h"

namespace wl {

WL_REGISTER(IntegrationTimedRewards) { WL_METHOD(OnClaimPrizeTimedRewards); }

void IntegrationTimedRewards::OnEnable() {
  if (listener_ == 0)
    listener_ = TimedRewards::AddClaimListener([this](int index) { OnClaimPrizeTimedRewards(index); });
}

void IntegrationTimedRewards::OnDisable() {
  TimedRewards::RemoveClaimListener(listener_);
  listener_ = 0;
}

void IntegrationTimedRewards::OnClaimPrizeTimedRewards(int index) {
  const TimedReward& r = TimedRewards::GetReward(index);
  Debug::Log(r.unit);
  Debug::Log(std::to_string(r.reward));
}

}  // namespace wl
