// The three ways to play the race scene, numbered as they are stored under "Mode".
#pragma once

namespace wl {

enum class RaceMode : int { FreeRide = 0, Checkpoints = 1, Racing = 2 };

// An unknown number reads as free ride; the race set-up logs it once when it loads the mode.
constexpr RaceMode RaceModeFromNumber(int number) {
  return number >= 0 && number <= 2 ? static_cast<RaceMode>(number) : RaceMode::FreeRide;
}

constexpr int RaceModeNumber(RaceMode mode) { return static_cast<int>(mode); }

}  // namespace wl
