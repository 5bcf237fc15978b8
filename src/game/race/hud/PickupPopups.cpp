#include "game/race/hud/PickupPopups.h"

#include "game/Activation.h"
#include "game/race/GameManager.h"
#include "platform/render/ParticleSystem.h"

namespace wl {

namespace {
constexpr float kPopupSeconds = 1.0f;
// Pop-ups a burst of pickups can leave waiting beyond one per slot.
constexpr size_t kSpareQueueSlots = 8;

// Shows the next slot of a ring of pop-ups and queues its hide for a second later.
void ShowPopup(GameManager& gm, std::vector<Ref<GameObject>>& slots, int& next, std::vector<int>& queue,
               const char* hideMethod) {
  if (slots.empty()) return;
  if (next < 0 || next >= static_cast<int>(slots.size())) next = 0;  // the slot list is the scene's
  SetActiveIfPresent(slots[static_cast<size_t>(next)], true);
  queue.push_back(next);
  gm.Invoke(hideMethod, kPopupSeconds);
  next = (next + 1) % static_cast<int>(slots.size());
}

// The delayed hides fall due in the order they were made, so the oldest entry is this one's slot;
// a slot that came round again within its second is hidden by the older timer.
void HideOldest(std::vector<Ref<GameObject>>& slots, std::vector<int>& queue) {
  if (queue.empty()) return;
  const size_t slot = static_cast<size_t>(queue.front());
  queue.erase(queue.begin());
  if (slot < slots.size()) SetActiveIfPresent(slots[slot], false);
}
}  // namespace

void PickupPopups::Connect(RaceEvents& events) {
  coinPopupQueue_.reserve(coinAnims.size() + kSpareQueueSlots);
  footballPopupQueue_.reserve(tenCoinAnims.size() + kSpareQueueSlots);
  events.coinsPicked.Subscribe<&PickupPopups::OnCoinsPicked>(this);
}

void PickupPopups::OnCoinsPicked(const race::CoinsPicked& picked) {
  gm_.ShowBalance(gm_.coinsTextGameplay.get());
  switch (picked.pickup) {
    case RacePickup::Coin: ShowPopup(gm_, coinAnims, coinsAnimCounter, coinPopupQueue_, "DisableCoinAnim"); break;
    case RacePickup::Football:
      ShowPopup(gm_, tenCoinAnims, tenCoinsAnimCounter, footballPopupQueue_, "DisableTenCoinAnim");
      break;
    case RacePickup::Gift:
      if (gm_.coinPSGift) gm_.coinPSGift->Play();
      break;
    case RacePickup::Chest: break;
  }
}

void PickupPopups::HideOldestCoinPopup() { HideOldest(coinAnims, coinPopupQueue_); }

void PickupPopups::HideOldestFootballPopup() { HideOldest(tenCoinAnims, footballPopupQueue_); }

}  // namespace wl
