// The race's clock: the time left on the timer, the extra time a video bought, the timer routine
// with its time-out, and the waits the controller's routines share.
#pragma once

#include <string>

#include "platform/core/GameObject.h"

namespace wl {

class GameManager;

class RaceClock {
 public:
  explicit RaceClock(GameManager& gm) : gm_(gm) {}

  int timeLeft = 0;
  bool isTimeAdded = false;
  std::string colonText = " : ";
  Coroutine timerCoroutine;
  WaitForSeconds waitOneSecond{1.0f};
  WaitForSeconds waitTemp{0.02f};

  // Starts the timer routine on the controller; Stop ends it wherever it stands.
  void Start();
  void Stop();
  // The timer label at `timeLeft`; the first label shows the seconds without a leading zero.
  void ShowTimeLeft(bool leadingZero) const;

 private:
  Routine Run();

  GameManager& gm_;
};

}  // namespace wl
