// Seconds since "Go" on the game clock, so it stands still while the game is paused.
#pragma once

#include "platform/core/Time.h"

namespace wl {

class SinceGo {
 public:
  void MarkGo() {
    goTicks_ = Time::gameTicks() - Time::FromSeconds(startAt);
    started_ = true;
  }
  // Where the clocks marked at "Go" start: 0, or a practice run's moment of the best run.
  static inline double startAt = 0.0;
  bool started() const { return started_; }
  // 0 until "Go".
  float Seconds() const { return started_ ? static_cast<float>(Time::ToSeconds(Time::gameTicks() - goTicks_)) : 0.0f; }

 private:
  bool started_ = false;
  Ticks goTicks_ = 0;
};

}  // namespace wl
