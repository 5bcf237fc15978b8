// The mode units as the rest of the game finds them: each stored number reaches its own unit, an
// unknown number reads as free ride, a number is taken once, and the best-run keys keep the stored
// spelling.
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

// A second unit claiming a stored number would make one of the two modes unreachable.
TEST(RaceModesDeathTest, ANumberTakenTwiceAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Twin final : RaceModeRules {
    int number() const override { return RaceModeNumber(RaceMode::Racing); }
    const std::vector<Prefab>* Levels(const GameManager&) const override { return nullptr; }
    void BuildCourse(GameManager&) const override {}
    void StartRace(GameManager&) const override {}
    int UnlockedLevels(const DatabaseManager&) const override { return 0; }
    void SetUnlockedLevels(DatabaseManager&, int) const override {}
  };
  static const Twin twin;
  EXPECT_DEATH(RaceModeRules::Register(twin), "race mode 2: number out of range or taken twice");
}

}  // namespace
}  // namespace wl::test
