// Engine time. Clocks are kept in integer ticks (705,600,000 per second, divisible by every
// common frame rate and by the 50 Hz physics rate) so 60 frames of 1/60 s are exactly 1 s.
#pragma once

#include <cstdint>

namespace wl {

using Ticks = int64_t;

class Time {
 public:
  static constexpr Ticks kTicksPerSecond = 705600000;
  static constexpr Ticks kFixedStepTicks = kTicksPerSecond / 50;  // 0.02 s

  static float deltaTime();  // scaled frame time (the fixed step inside physics call-backs)
  static float unscaledDeltaTime();
  static float fixedDeltaTime() { return 0.02f; }
  static float time();          // game clock in seconds (scaled)
  static float unscaledTime();  // seconds of unscaled play
  static float realtimeSinceStartup() { return unscaledTime(); }
  static float fixedTime();
  static int frameCount();
  static float timeScale();
  static void SetTimeScale(float s);
  // The race's game speed (an assist): multiplies the time scale, which stays what pause sets.
  static float gameSpeed();
  static void SetGameSpeed(float s);
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static bool inFixedTimeStep();

  static Ticks gameTicks();
  static Ticks unscaledTicks();
  static double ToSeconds(Ticks t) { return static_cast<double>(t) / static_cast<double>(kTicksPerSecond); }
  static Ticks FromSeconds(double s);
};

// Screen sleep setting (the race keeps the screen awake); the window's full screen and vertical
// sync, which the windowed front end applies whenever they change.
struct Screen {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
  static int sleepTimeout;
  static int width;
  static int height;
  static bool fullScreen;
  static bool vSync;
};

}  // namespace wl
