// The mode units as the rest of the game finds them: each stored number reaches its own unit, an
// unknown number reads as free ride, and the best-run keys keep the stored spelling.
#include <gtest/gtest.h>

#include "game/race/modes/RaceModeRules.h"

namespace wl::test {
namespace {

TEST(RaceModes, EveryStoredNumberReachesItsUnitAndOthersReadAsFreeRide) {
  for (RaceMode mode : {RaceMode::FreeRide, RaceMode::Checkpoints, RaceMode::Racing}) {
    const RaceModeRules* rules = RaceModeRules::Find(RaceModeNumber(mode));
    ASSERT_NE(rules, nullptr) << RaceModeNumber(mode);
    EXPECT_EQ(rules->number(), RaceModeNumber(mode));
  }
  for (int unknown : {-1, 3, 7, 8, 1000}) {
    EXPECT_EQ(RaceModeRules::Find(unknown), nullptr) << unknown;
    EXPECT_EQ(RaceModeRules::For(unknown).number(), RaceModeNumber(RaceMode::FreeRide)) << unknown;
  }
}

// Saves written before the keys moved into the modes must still be found.
TEST(RaceModes, BestRunKeysKeepTheirStoredSpelling) {
  struct Case {
    RaceMode mode;
    int level;
    const char* run;
    const char* time;
  };
  const Case cases[] = {
      {RaceMode::Checkpoints, 3, "BestRunWaypoints3", "BestTimeWaypoints3"},
      {RaceMode::Racing, 12, "BestRunRacing12", "BestTimeRacing12"},
      {RaceMode::FreeRide, 0, "", ""},
  };
  for (const Case& c : cases) {
    const RaceModeRules& rules = RaceModeRules::For(c.mode);
    EXPECT_EQ(rules.BestRunKey(c.level), c.run);
    EXPECT_EQ(rules.BestTimeKey(c.level), c.time);
    EXPECT_EQ(rules.KeepsBestRun(), *c.run != '\0');
  }
}

}  // namespace
}  // namespace wl::test
