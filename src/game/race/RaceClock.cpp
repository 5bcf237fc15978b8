/*
 * Counts the race time down in a coroutine that the game manager hosts, so starting and stopping
 * both go through it.
 */
#include "game/race/RaceClock.h"

#include <cstdio>

#include "game/Activation.h"
#include "game/race/GameManager.h"
#include "platform/ui/Graphic.h"

namespace wl {

void RaceClock::Start() { timerCoroutine = gm_.StartCoroutine(Run()); }

void RaceClock::Stop() { gm_.StopCoroutine(timerCoroutine); }

void RaceClock::ShowTimeLeft(bool leadingZero) const {
  Text* label = gm_.timerText.get();
  if (!label) return;
  char text[32];
  // At 65 seconds this gives "1 : 05" with the leading zero and "1 : 5" without, given the default
  // colonText.
  std::snprintf(text, sizeof text, leadingZero ? "%d%s%02d" : "%d%s%d", timeLeft / 60, colonText.c_str(),
                timeLeft % 60);
  label->SetText(text);
}

// Out of time: the add-time offer the first time, the failure after the extra time.
Routine RaceClock::Run() {
  co_await NextFrame{};
  ShowTimeLeft(false);
  // The starting value stays up about two seconds: this wait, then the loop's own before the first
  // decrement.
  co_await waitOneSecond;
  while (timeLeft >= 1) {
    ShowTimeLeft(true);
    co_await waitOneSecond;
    timeLeft -= 1;
  }
  if (!isTimeAdded) {
    SetActiveIfPresent(gm_.addTimePanel, true);
    SetActiveIfPresent(gm_.gameplayPanel, false);
    gm_.EnableCameras(false, false);
  } else if (!gm_.isGameOver) {
    gm_.MissionFail();
  }
}

}  // namespace wl
