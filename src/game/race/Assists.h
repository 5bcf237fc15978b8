// The rivals' difficulty and the player's assists for one race. They are read from the settings
// when the race is set up and stay fixed until the race scene goes: changing a setting mid-race
// changes the next race. Medals, best times and the result panel ask AnyAssistOn().
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace wl {

// The stored numbers of the "Difficulty" setting.
enum class Difficulty : int { Relaxed = 0, Easy = 1, Normal = 2, Hard = 3, Expert = 4 };

struct DifficultyLevel {
  Difficulty difficulty;
  float paceScale;           // the rivals' calibrated speed limits are multiplied by this, all race
  std::string_view key;      // the translation table's row
  std::string_view english;  // the name when the table has no row
};

// Normal is the calibration as it is; every other level is a fixed share of it (no catch-up).
inline constexpr std::array<DifficultyLevel, 5> kDifficulties = {{
    {Difficulty::Relaxed, 0.75f, "assists.difficulty.relaxed", "Relaxed"},
    {Difficulty::Easy, 0.88f, "assists.difficulty.easy", "Easy"},
    {Difficulty::Normal, 1.00f, "assists.difficulty.normal", "Normal"},
    {Difficulty::Hard, 1.10f, "assists.difficulty.hard", "Hard"},
    {Difficulty::Expert, 1.20f, "assists.difficulty.expert", "Expert"},
}};

const DifficultyLevel& LevelOf(Difficulty d);

struct RaceAssists {
  static constexpr int kMinGameSpeed = 70;
  static constexpr int kMaxSteering = 100;

  Difficulty difficulty = Difficulty::Normal;
  bool autoThrottle = false;
  int steeringAssist = 0;  // per cent of the autopilot's steering blended into the player's, 0..100
  int gameSpeed = 100;     // per cent of the game clock's pace, 70..100

  // Any assist on (the difficulty is not an assist: it sets the rivals, not the player's ride).
  bool Any() const { return autoThrottle || steeringAssist > 0 || gameSpeed < 100; }
  // The autopilot works out its inputs for the player's bike.
  bool NeedsAutopilot() const { return autoThrottle || steeringAssist > 0; }
  float paceScale() const { return LevelOf(difficulty).paceScale; }

  // The stored settings; a value out of its range is clamped into it with one warning naming the key.
  static RaceAssists FromSettings();
  // The one-button way to play: the autopilot steers and throttles, the nitro key is the player's.
  static RaceAssists OneButton(RaceAssists from);
};

// This race's assists: set by the race set-up, the defaults outside a race.
const RaceAssists& ThisRace();
void BeginRaceAssists(const RaceAssists& assists);
void EndRaceAssists();
bool AnyAssistOn();

// The names of the assists that are on, in the scene's language, joined by ", " ("Auto-throttle,
// Steering assist 100 %, Game speed 80 %"); empty when none is.
std::string AssistNames(const RaceAssists& assists);
// "Rivals: Normal" in the scene's language.
std::string DifficultyText(Difficulty d);

}  // namespace wl
