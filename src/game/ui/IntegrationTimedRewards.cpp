#include "game/ui/IntegrationTimedRewards.h"

#include "game/progress/DatabaseManager.h"
#include "game/ui/MainMenu.h"
#include "packages/rewards/TimedRewards.h"
#include "platform/core/Application.h"

namespace wl {

WL_REGISTER(IntegrationTimedRewards) { WL_METHOD(OnClaimPrizeTimedRewards); }

void IntegrationTimedRewards::OnEnable() {
  if (!listening_)
    listening_ = TimedRewards::ClaimEvent().Subscribe<&IntegrationTimedRewards::OnClaimPrizeTimedRewards>(this);
}

void IntegrationTimedRewards::OnDisable() {
  TimedRewards::ClaimEvent().Unsubscribe(this);
  listening_ = false;
}

void IntegrationTimedRewards::OnClaimPrizeTimedRewards(int index) {
  const TimedReward& r = TimedRewards::GetReward(index);
  Debug::Log(r.unit);
  Debug::Log(std::to_string(r.reward));
  // The panel promised what it shows: coins are paid into the store.
  if (r.unit == kCoinsUnit && r.reward > 0) {
    if (DatabaseManager* db = DatabaseManager::instance.get()) db->AddCoins(r.reward);
    // The balance on screen shows the gift at once, not at the next screen.
    if (MainMenu* menu = FindObjectOfType<MainMenu>()) menu->RefreshCoins();
  }
}

}  // namespace wl
