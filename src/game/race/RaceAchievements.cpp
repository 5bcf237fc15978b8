/*
 * Forwards three race events to the achievement rules: the unlocked count, the lifetime seconds
 * and the coins of the race.
 */
#include "game/race/RaceAchievements.h"

#include "game/progress/AchievementRules.h"

namespace wl {

// Call once per RaceEvents: a second call takes further slots and reports everything twice.
void ListenForAchievements(RaceEvents& events) {
  events.finished.Subscribe(nullptr,
                            [](void*, const race::Finished& e) { AchievementRules::LevelCompleted(e.unlockedLevels); });
  events.playTimeCounted.Subscribe(
      nullptr, [](void*, const race::PlayTimeCounted& e) { AchievementRules::PlayTimeCounted(e.totalSeconds); });
  events.earningsCounted.Subscribe(
      nullptr, [](void*, const race::EarningsCounted& e) { AchievementRules::AddRaceEarnings(e.coins); });
}

}  // namespace wl
