// When each achievement becomes available, in one table, and the progress totals behind them.
// Every rule site (race end, level screen, showroom) asks here; the panel only reads and claims.
#pragma once

#include <array>

namespace wl {

// What a rule compares with its threshold.
enum class AchievementMeasure : int {
  PlayTime,        // "GameTime", whole seconds in race scenes
  BoughtVehicle,   // index of the vehicle just bought
  UnlockedLevels,  // a level mode's unlocked count
  Earnings,        // "GameEarnings", coins earned in races
};

// How a rule site compares: at least the threshold, or exactly it.
enum class AchievementMatch : int { AtLeast, Exactly };

struct AchievementRule {
  int achievement;  // 1..6
  AchievementMeasure measure;
  int threshold;
};

// In achievement order, which is also the order the flags are written when several pass at once.
inline constexpr std::array<AchievementRule, 6> kAchievementRules = {{
    {1, AchievementMeasure::PlayTime, 600},
    {2, AchievementMeasure::BoughtVehicle, 4},
    {3, AchievementMeasure::PlayTime, 1200},
    {4, AchievementMeasure::UnlockedLevels, 4},
    {5, AchievementMeasure::Earnings, 50000},
    {6, AchievementMeasure::UnlockedLevels, 14},
}};

namespace AchievementRules {

// Makes achievement n available unless its reward was already claimed. Raising an available one
// writes the flag again and changes nothing.
void Raise(int n);

// Raises every rule on the measure whose threshold the value meets.
void Check(AchievementMeasure measure, int value, AchievementMatch match);

// The rule sites.
void PlayTimeCounted(int totalSeconds);
void VehicleBought(int vehicleIndex);
// A completed level: the count after the unlock step must equal a threshold exactly.
void LevelCompleted(int unlockedLevels);
// The level screen opened or refreshed: a count at or past a threshold raises it (a daily prize
// can jump the count past 4 and 14).
void LevelScreenShown(int unlockedLevels);
// Adds a race's earnings to "GameEarnings", which stops growing once achievement 5 is claimed.
void AddRaceEarnings(int coins);

}  // namespace AchievementRules
}  // namespace wl
