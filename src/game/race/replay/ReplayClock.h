// The theatre's clock: where in a recording the picture is, playing or paused, at one of four
// speeds. It counts integer ticks, so sixty frame steps are exactly one second and a quarter speed
// moves a 60 Hz frame by exactly a quarter of one.
#pragma once

#include <cstdint>

#include "game/race/replay/Recording.h"

namespace wl {

class ReplayClock {
 public:
  static constexpr int64_t kTicksPerSecond = 705600000;
  static constexpr int64_t kFrameTicks = kTicksPerSecond / 60;
  // Speeds in quarters: 0.25x, 0.5x, 1x, 2x.
  static constexpr int kSpeedQuarters[4] = {1, 2, 4, 8};
  static constexpr int kSpeeds = 4;
  static constexpr int kNormalSpeed = 2;

  // From the start of a recording this long, playing at 1x.
  void Reset(float durationSeconds);

  // A frame of real time passed: playing, the clock moves by it at the speed (half that in slow
  // motion) and pauses at the end.
  void Advance(float realSeconds, bool slowMotion = false);
  void AdvanceTicks(int64_t realTicks, bool slowMotion = false);
  void Play();
  void Pause() { playing_ = false; }
  void TogglePlay();
  // Pauses and moves by whole 60 Hz frames (negative: back).
  void StepFrames(int frames);
  void Seek(float seconds);
  void SetSpeed(int index);
  void Faster() { SetSpeed(speed_ + 1); }
  void Slower() { SetSpeed(speed_ - 1); }

  float seconds() const { return static_cast<float>(static_cast<double>(ticks_) / kTicksPerSecond); }
  float duration() const { return static_cast<float>(static_cast<double>(end_) / kTicksPerSecond); }
  bool playing() const { return playing_; }
  int speed() const { return speed_; }
  float speedFactor() const { return static_cast<float>(kSpeedQuarters[speed_]) / 4.0f; }
  int64_t ticks() const { return ticks_; }

  // The time of the next (or previous) event after (before) now, gates only or any event; now
  // itself when there is none.
  static float NextMark(const Recording& rec, float now, bool gatesOnly);
  static float PreviousMark(const Recording& rec, float now, bool gatesOnly);

 private:
  int64_t ticks_ = 0;
  int64_t end_ = 0;
  bool playing_ = false;
  int speed_ = kNormalSpeed;
};

}  // namespace wl
