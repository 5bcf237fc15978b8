// The race's difficulty and assists: read from the settings (bad values clamped), fixed for the
// race, the game speed composed with pause's time scale, and which finish takes the best's place.
#include <gtest/gtest.h>

#include <string>

#include "RaceFixture.h"
#include "game/race/Assists.h"
#include "game/race/ghost/BestRun.h"
#include "platform/core/Time.h"

namespace wl::test {
namespace {

// Checks the difficulty table, the reading of race settings, the rule for replacing a best run,
// and finally all of it in a loaded race. The first tests call the functions directly, and those
// that read settings use a preference store held in memory. The last one uses the RaceTest scene
// to show that the settings are taken at the start of a race, stay fixed during it and are dropped
// on leaving.
TEST(RaceAssistsTest, NormalIsTheCalibrationAndTheOthersAFixedLadderAroundIt) {
  EXPECT_EQ(LevelOf(Difficulty::Normal).paceScale, 1.0f);
  for (size_t i = 1; i < kDifficulties.size(); ++i) {
    // The enum value must equal the row's index, so inserting or reordering a row means changing
    // the enum with it.
    EXPECT_EQ(static_cast<int>(kDifficulties[i].difficulty), static_cast<int>(i));
    EXPECT_GT(kDifficulties[i].paceScale, kDifficulties[i - 1].paceScale) << kDifficulties[i].english;
  }
  EXPECT_LT(LevelOf(Difficulty::Relaxed).paceScale, 1.0f);
  EXPECT_GT(LevelOf(Difficulty::Expert).paceScale, 1.0f);
}

class RaceAssistsSettingsTest : public ::testing::Test {
 protected:
  // A fresh in-memory store for each test, so nothing stored by one test reaches the next.
  void SetUp() override { Prefs::OpenInMemory(); }
  void TearDown() override { Prefs::Close(); }
};

TEST_F(RaceAssistsSettingsTest, AbsentSettingsAreTodaysGame) {
  const RaceAssists a = RaceAssists::FromSettings();
  EXPECT_EQ(a.difficulty, Difficulty::Normal);
  EXPECT_FALSE(a.autoThrottle);
  EXPECT_EQ(a.steeringAssist, 0);
  EXPECT_EQ(a.gameSpeed, 100);
  EXPECT_FALSE(a.Any());
  EXPECT_FALSE(a.NeedsAutopilot());
  EXPECT_EQ(AssistNames(a), "");
}

TEST_F(RaceAssistsSettingsTest, StoredValuesOutOfRangeAreClampedIntoIt) {
  struct Case {
    std::string_view key;
    int stored;
    int difficulty, autoThrottle, steering, speed;  // what the race gets
  };
  // Each row stores one key, and the other columns keep their defaults of 2, 0, 0 and 100.
  // Difficulty is held to 0 to 4 (9 becomes 4, -3 becomes 0), steering to 0 to 100, and speed to
  // 70 to 100 (20 becomes 70). A stored auto-throttle of 7 counts as on.
  const Case cases[] = {
      {PrefKeys::Difficulty, 4, 4, 0, 0, 100},       {PrefKeys::Difficulty, 9, 4, 0, 0, 100},
      {PrefKeys::Difficulty, -3, 0, 0, 0, 100},      {PrefKeys::AutoThrottle, 7, 2, 1, 0, 100},
      {PrefKeys::SteeringAssist, 40, 2, 0, 40, 100}, {PrefKeys::SteeringAssist, 300, 2, 0, 100, 100},
      {PrefKeys::SteeringAssist, -1, 2, 0, 0, 100},  {PrefKeys::GameSpeed, 85, 2, 0, 0, 85},
      {PrefKeys::GameSpeed, 20, 2, 0, 0, 70},        {PrefKeys::GameSpeed, 250, 2, 0, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
    // Without this, the -3 stored for difficulty would still be there in the auto-throttle row,
    // which expects the default 2.
    Prefs::DeleteAll();
    Prefs::SetInt(c.key, c.stored);
    const RaceAssists a = RaceAssists::FromSettings();
    EXPECT_EQ(static_cast<int>(a.difficulty), c.difficulty);
    EXPECT_EQ(a.autoThrottle ? 1 : 0, c.autoThrottle);
    EXPECT_EQ(a.steeringAssist, c.steering);
    EXPECT_EQ(a.gameSpeed, c.speed);
  }
}

TEST_F(RaceAssistsSettingsTest, TheOneButtonPresetSteersAndThrottlesAndKeepsTheRest) {
  // Values away from the defaults, so a preset that reset them to Normal or 100 would be noticed.
  RaceAssists before;
  before.difficulty = Difficulty::Hard;
  before.gameSpeed = 80;
  const RaceAssists a = RaceAssists::OneButton(before);
  EXPECT_TRUE(a.autoThrottle);
  EXPECT_EQ(a.steeringAssist, 100);
  EXPECT_EQ(a.difficulty, Difficulty::Hard);
  EXPECT_EQ(a.gameSpeed, 80);
  // The difficulty is not listed among the assists; it has a text of its own, checked next.
  EXPECT_EQ(AssistNames(a), "Auto-throttle, Steering assist 100 %, Game speed 80 %");
  EXPECT_EQ(DifficultyText(a.difficulty), "Rivals: Hard");
}

TEST(BestRunReplacesTest, AnAssistedRunNeverTakesTheBestFromOneWithout) {
  struct Case {
    const char* what;
    bool haveBest;
    float best;
    bool bestAssisted;
    float time;
    bool assisted;
    bool replaces;
  };
  // Time decides only between runs of the same kind. An assisted 20 s does not replace an
  // unassisted 40 s, yet an unassisted 60 s replaces an assisted 40 s. With no best so far, the
  // first finish counts even when assisted.
  const Case cases[] = {
      {"the first finish", false, 0.0f, false, 40.0f, true, true},
      {"quicker, both without", true, 40.0f, false, 39.0f, false, true},
      {"slower, both without", true, 40.0f, false, 41.0f, false, false},
      {"quicker with an assist than a best without", true, 40.0f, false, 20.0f, true, false},
      {"quicker, both assisted", true, 40.0f, true, 39.0f, true, true},
      {"slower, both assisted", true, 40.0f, true, 41.0f, true, false},
      {"slower without than an assisted best", true, 40.0f, true, 60.0f, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BestRun::Replaces(c.haveBest, c.best, c.bestAssisted, c.time, c.assisted), c.replaces) << c.what;
}

TEST_F(RaceTest, TheGameSpeedScalesTheRaceAndComposesWithThePause) {
  // Both settings must be stored before StartRace, since the race takes them when it starts.
  Prefs::SetInt(PrefKeys::GameSpeed, 70);
  Prefs::SetInt(PrefKeys::Difficulty, 1);
  ASSERT_TRUE(StartRace(1));
  EXPECT_FLOAT_EQ(Time::gameSpeed(), 0.7f);
  EXPECT_TRUE(AnyAssistOn());
  const float t0 = Time::time();
  Seconds(10.0);
  // 600 frames at 0.7 speed move the clock by 7 s; the tolerance absorbs the rounding of that many
  // float additions.
  EXPECT_NEAR(Time::time() - t0, 7.0f, 1e-3f);
  // Pause holds the clock still and resuming gives back the pause's own scale; the game speed
  // is a factor of its own beside it.
  gm()->Pause();
  EXPECT_EQ(Time::timeScale(), 0.0f);
  const float paused = Time::time();
  Seconds(2.0);
  // Exact equality is right here, because a zero time scale adds nothing to the clock.
  EXPECT_EQ(Time::time(), paused);
  gm()->Resume();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  Seconds(10.0);
  EXPECT_NEAR(Time::time() - paused, 7.0f, 1e-3f);
  // A setting changed mid-race holds from the next race on.
  Prefs::SetInt(PrefKeys::GameSpeed, 100);
  Prefs::SetInt(PrefKeys::Difficulty, 4);
  // Runs some frames, so that a race which reread its settings would show the new values below.
  Seconds(1.0);
  EXPECT_EQ(ThisRace().gameSpeed, 70);
  EXPECT_EQ(ThisRace().difficulty, Difficulty::Easy);
  // Leaving the race leaves the clock at its own pace.
  ASSERT_TRUE(SceneManager::LoadSceneNow("home"));
  Frames(1);
  EXPECT_EQ(Time::gameSpeed(), 1.0f);
  EXPECT_FALSE(AnyAssistOn());
  // Difficulty 4 is still stored at this point, so Normal shows that leaving resets to the
  // defaults and does not read the settings again.
  EXPECT_EQ(ThisRace().difficulty, Difficulty::Normal);
}

}  // namespace
}  // namespace wl::test
