// The race screen's answer to the course's payments: the balance label, the coin and football
// pop-ups, the gift burst. It listens to the race events of its controller.
#pragma once

#include <vector>

#include "game/race/RaceEvents.h"

namespace wl {

class GameManager;

class RaceHud {
 public:
  explicit RaceHud(GameManager& gm) : gm_(gm) {}

  // Reserves the pop-up queues for the scene's slots and starts listening.
  void Connect(RaceEvents& events);

  void ShowBalance();
  // The delayed calls of the pop-ups, each hiding the slot its own pick-up showed.
  void HideOldestCoinPopup();
  void HideOldestFootballPopup();

 private:
  void OnCoinsPicked(const race::CoinsPicked& picked);
  void ShowCoinPopup();
  void ShowFootballPopup();

  GameManager& gm_;
  // Pop-up slots waiting for their delayed hide, oldest first.
  std::vector<int> coinPopupQueue_;
  std::vector<int> footballPopupQueue_;
};

}  // namespace wl
