/*
 * Compares progress values with the rule table and saves a flag for each achievement that is
 * reached. The rule sites pick the measure and the kind of match, Check walks the table, and Raise
 * writes the flag unless the reward was claimed.
 */
#include "game/progress/AchievementRules.h"

#include "game/progress/PrefKeys.h"
#include "platform/prefs/Prefs.h"

namespace wl::AchievementRules {

void Raise(int n) {
  if (Prefs::GetInt(PrefKeys::AchievementClaimed(n)) == 0) Prefs::SetInt(PrefKeys::AchievementAvailable(n), 1);
}

void Check(AchievementMeasure measure, int value, AchievementMatch match) {
  // The walk doesn't stop at a match: 1200 seconds of play time raises achievements 1 and 3
  // together.
  for (const AchievementRule& rule : kAchievementRules) {
    if (rule.measure != measure) continue;
    const bool met = match == AchievementMatch::Exactly ? value == rule.threshold : value >= rule.threshold;
    if (met) Raise(rule.achievement);
  }
}

void PlayTimeCounted(int totalSeconds) { Check(AchievementMeasure::PlayTime, totalSeconds, AchievementMatch::AtLeast); }

void VehicleBought(int vehicleIndex) {
  Check(AchievementMeasure::BoughtVehicle, vehicleIndex, AchievementMatch::Exactly);
}

void LevelCompleted(int unlockedLevels) {
  Check(AchievementMeasure::UnlockedLevels, unlockedLevels, AchievementMatch::Exactly);
}

void LevelScreenShown(int unlockedLevels) {
  Check(AchievementMeasure::UnlockedLevels, unlockedLevels, AchievementMatch::AtLeast);
}

void AddRaceEarnings(int coins) {
  constexpr int kEarningsAchievement = 5;
  if (Prefs::GetInt(PrefKeys::AchievementClaimed(kEarningsAchievement)) != 0) return;
  // The total is saved before the check: 49000 plus 1500 gives 50500, which passes 50000 and
  // raises achievement 5.
  const int total = Prefs::GetInt(PrefKeys::GameEarnings) + coins;
  Prefs::SetInt(PrefKeys::GameEarnings, total);
  Check(AchievementMeasure::Earnings, total, AchievementMatch::AtLeast);
}

}  // namespace wl::AchievementRules
