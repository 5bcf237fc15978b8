// The race screen's answer to the course's payments: the balance label, the coin and football
// pop-ups (their slots and rings), the gift burst. It listens to the race events of its controller.
#pragma once

#include <vector>

#include "game/race/RaceEvents.h"
#include "platform/core/GameObject.h"

namespace wl {

class GameManager;

class PickupPopups {
 public:
  explicit PickupPopups(GameManager& gm) : gm_(gm) {}

  // The scene's pop-up slots and the next slot of each ring.
  std::vector<Ref<GameObject>> coinAnims;
  std::vector<Ref<GameObject>> tenCoinAnims;
  int coinsAnimCounter = 0;
  int tenCoinsAnimCounter = 0;

  // Reserves the pop-up queues for the scene's slots and starts listening.
  void Connect(RaceEvents& events);

  // The delayed calls of the pop-ups, each hiding the slot its own pick-up showed.
  void HideOldestCoinPopup();
  void HideOldestFootballPopup();

 private:
  void OnCoinsPicked(const race::CoinsPicked& picked);

  GameManager& gm_;
  // Pop-up slots waiting for their delayed hide, oldest first.
  std::vector<int> coinPopupQueue_;
  std::vector<int> footballPopupQueue_;
};

}  // namespace wl
