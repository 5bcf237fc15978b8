// What a racing level counts during one race: the vehicles over the finish line, and whether the
// player's bike is one of them (its colliders may touch the finish again).
#pragma once

namespace wl {

struct RacingState {
  int finishCounter = 0;
  bool playerFinished = false;
};

}  // namespace wl
