// Set-up, countdown, race timer, outcome and rewards, frame by frame, as the player and the store see them.
#include "game/race/RaceFixture.h"

#include "platform/render/Animator.h"
#include "platform/ui/Toast.h"

namespace wl::test {
namespace {

TEST_F(RaceTest, CountdownThenTimerLabelsAndTimeOut) {
  struct Case {
    int levelTime;
    std::vector<std::string> firstLabels;
  };
  // A label written again unchanged is not a change, so "1 : 40" twice shows as one change lasting two seconds.
  for (const Case& c : {Case{100, {"1 : 40", "1 : 40", "1 : 39", "1 : 38"}}, Case{65, {"1 : 5", "1 : 05", "1 : 04"}},
                        Case{0, {"0 : 0"}}}) {
    SCOPED_TRACE(c.levelTime);
    Level(c.levelTime, 500);
    ASSERT_TRUE(StartRace(1));
    EXPECT_FALSE(Active("Gameplay"));
    Seconds(3.2);
    EXPECT_EQ(Shown("Count"), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_FALSE(Active("Gameplay"));
    Seconds(0.1);  // "Go" at 3.25 s with the race screen
    EXPECT_EQ(Shown("Count").back(), "Go");
    EXPECT_TRUE(Active("Gameplay"));
    Seconds(0.9);
    // The level's whole time shows from set-up; the timer's first label repeats it.
    EXPECT_EQ(Shown("TimerBox/Timer"), std::vector<std::string>{c.firstLabels[0]});
    Seconds(0.1);  // the timer's first label one frame after 4.25 s
    EXPECT_FALSE(Active("Count"));
    Seconds(c.firstLabels.size() - 1.0);
    std::vector<std::string> changes;
    for (const std::string& l : c.firstLabels)
      if (changes.empty() || changes.back() != l) changes.push_back(l);
    EXPECT_EQ(Shown("TimerBox/Timer"), changes);
    // The time-out comes levelTime + 1 seconds after the timer started: the add-time offer.
    Seconds(c.levelTime + 2.0 - static_cast<double>(c.firstLabels.size()) - 0.1);
    EXPECT_FALSE(Active("AddTime"));
    Seconds(0.2);
    EXPECT_TRUE(Active("AddTime"));
    EXPECT_FALSE(Active("Gameplay"));
    EXPECT_FALSE(gm()->isGameOver);
    if (c.levelTime == 100) {
      EXPECT_EQ(Shown("TimerBox/Timer").back(), "0 : 01");
    }
  }
}

TEST_F(RaceTest, AddTimeOfferOfflineThenDeclinedFails) {
  Level(2, 500);
  ASSERT_TRUE(StartRace(1));
  Seconds(kTimerStart + 3.2);
  ASSERT_TRUE(Active("AddTime"));
  gm()->WatchVideoToAddTime();  // no video network: the offer stays open
  Frames(1);
  EXPECT_EQ(gm()->outcome().currentReward, 1);
  EXPECT_TRUE(Active("AddTime"));
  EXPECT_EQ(Toast::text(), "Video ad not available at this time");
  gm()->NoThanks();
  EXPECT_FALSE(Active("AddTime"));
  EXPECT_TRUE(gm()->isGameOver);
  EXPECT_EQ(Shown("CpBox/Cp").back(), "0 / 4");
  // Declining shows the failure panel at once: no second of bare scene after the offer.
  EXPECT_TRUE(Active("Fail"));
  EXPECT_TRUE(FindAny("Display")) << "the failure panel shows the display model";
  EXPECT_EQ(FindAny("Display/Model")->GetComponent<Animator>()->GetInteger("value"), 5);
}

TEST_F(RaceTest, WatchedVideoAddsSixtySecondsOnceThenTheRaceFails) {
  Level(1, 500);
  ASSERT_TRUE(StartRace(1));
  Seconds(kTimerStart + 2.2);
  ASSERT_TRUE(Active("AddTime"));
  gm()->outcome().currentReward = 1;
  gm()->RewardUser();  // what the reward routing calls after a watched video
  EXPECT_TRUE(gm()->clock().isTimeAdded);
  EXPECT_TRUE(Active("Gameplay"));
  EXPECT_FALSE(Active("AddTime"));
  Frames(1);
  EXPECT_EQ(Shown("TimerBox/Timer").back(), "1 : 0");
  Seconds(1.0);
  EXPECT_EQ(Shown("TimerBox/Timer").back(), "1 : 00");
  Seconds(60.5);
  EXPECT_TRUE(gm()->isGameOver);
  EXPECT_FALSE(Active("AddTime"));
}

TEST_F(RaceTest, FreeRideHasTheHundredSecondTimerAndNoTallyOrModel) {
  ASSERT_TRUE(StartRace(0));
  EXPECT_FALSE(gm()->levelInfo);
  EXPECT_EQ(gm()->clock().timeLeft, 100);
  EXPECT_EQ(gm()->vehicleTransform->position(), Vector3(-3, 0, 2));
  Seconds(kTimerStart + 101.1);
  ASSERT_TRUE(Active("AddTime"));
  gm()->NoThanks();
  Seconds(1.1);
  EXPECT_TRUE(Active("Fail"));
  EXPECT_TRUE(Shown("CpBox/Cp").empty());
  EXPECT_FALSE(FindAny("Display"));
  EXPECT_TRUE(Active("Bike"));
}

TEST_F(RaceTest, RacingModeHidesTheTimerAndNeverTimesOut) {
  ASSERT_TRUE(StartRace(2));
  EXPECT_FALSE(Active("TimerBox"));
  Seconds(kTimerStart + 150);
  EXPECT_TRUE(Shown("TimerBox/Timer").empty());
  EXPECT_FALSE(Active("AddTime"));
  EXPECT_FALSE(gm()->isGameOver);
}

TEST_F(RaceTest, StoredSelectionsOutsideTheirListsFallBackWithAWarning) {
  ASSERT_TRUE(StartRace(7, 42, 99));
  EXPECT_EQ(gm()->currentMode, 0);
  EXPECT_EQ(gm()->currentVehicle, 0);
  EXPECT_TRUE(LogContains("stored mode 7"));
  EXPECT_TRUE(LogContains("stored vehicle 99"));
  ASSERT_TRUE(StartRace(1, 42, 0));
  EXPECT_EQ(gm()->currentLevel, 0);
  EXPECT_TRUE(LogContains("stored level 42"));
  EXPECT_TRUE(gm()->levelInfo);
  Frames(1);  // lets the second scene's own store copy go before the engine shuts down
}

TEST_F(RaceTest, CompletionCountsUpEachLabel) {
  struct Case {
    int earned;
    std::vector<std::string> steps;
  };
  std::vector<std::string> s49, s130;
  for (int i = 1; i <= 49; ++i) s49.push_back(std::to_string(i));
  for (int i = 1; i <= 50; ++i) s130.push_back(std::to_string(2 * i));
  s130.push_back("130");
  for (const Case& c : {Case{0, {"0"}}, Case{49, s49}, Case{130, s130}}) {
    SCOPED_TRACE(c.earned);
    ASSERT_TRUE(StartRace(1));
    DatabaseManager::instance->AddCoins(c.earned);
    gm()->MissionComplete();
    Seconds(2.1);
    EXPECT_TRUE(Active("Complete"));
    EXPECT_FALSE(Active("Bike"));
    Seconds(6);  // each 0.02 s step ends on a frame: 50 steps take 100 frames here
    EXPECT_EQ(Shown("Earned"), c.steps);
    auto reward = Shown("Reward");  // 50 steps of 10; the exact 500 repeats the last step
    ASSERT_EQ(reward.size(), 50u);
    EXPECT_EQ(reward[0], "10");
    EXPECT_EQ(reward.back(), "500");
    EXPECT_EQ(Shown("Total").back(), std::to_string(DatabaseManager::instance->GetCoins()));
    int v = FindAny("Display/Model")->GetComponent<Animator>()->GetInteger("value");
    EXPECT_TRUE(v >= 1 && v <= 3);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::GameEarnings), c.earned + 500);
    Prefs::SetInt(PrefKeys::GameEarnings, 0);
  }
}

TEST_F(RaceTest, UnlocksAndAchievementFlags) {
  struct Case {
    int mode, level, unlocked, expectUnlocked;
    int achievement;  // made available, 0 for none
  };
  for (const Case& c : {Case{1, 3, 3, 4, 4}, Case{1, 19, 19, 19, 0}, Case{1, 0, 10, 10, 0}, Case{1, 13, 13, 14, 6},
                        Case{2, 3, 3, 4, 4}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level << " count " << c.unlocked);
    for (int n : {4, 6}) Prefs::DeleteKey(PrefKeys::AchievementAvailable(n));
    const auto key = c.mode == 1 ? PrefKeys::LevelsUnlockedWaypoints : PrefKeys::LevelsUnlockedRacing;
    Prefs::SetInt(key, c.unlocked);
    ASSERT_TRUE(StartRace(c.mode, c.level));
    gm()->MissionComplete();
    EXPECT_EQ(Prefs::GetInt(key), c.expectUnlocked);
    for (int n : {4, 6}) EXPECT_EQ(Prefs::GetInt(PrefKeys::AchievementAvailable(n)), n == c.achievement ? 1 : 0) << n;
  }
  // A claimed achievement is not offered again.
  Prefs::DeleteKey(PrefKeys::AchievementAvailable(4));
  Prefs::SetInt(PrefKeys::AchievementClaimed(4), 1);
  Prefs::SetInt(PrefKeys::LevelsUnlockedWaypoints, 3);
  ASSERT_TRUE(StartRace(1, 3));
  gm()->MissionComplete();
  EXPECT_EQ(Prefs::GetInt(PrefKeys::AchievementAvailable(4)), 0);
}

TEST_F(RaceTest, OpponentFirstTurnsThePlayersFinishIntoAFailure) {
  Prefs::SetInt(PrefKeys::LevelsUnlockedRacing, 2);
  ASSERT_TRUE(StartRace(2, 2));
  Seconds(kTimerStart + 2);
  gm()->racing().finishCounter = 1;  // an opponent reached the finish
  car()->OnTriggerEnter(ColliderOf("Level/End"));
  EXPECT_EQ(gm()->racing().finishCounter, 2);
  EXPECT_TRUE(gm()->isGameOver);
  EXPECT_TRUE(Active("FinishAt"));
  EXPECT_FALSE(Active("CpBox"));
  EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelsUnlockedRacing), 2);
  Seconds(1.1);
  EXPECT_TRUE(Active("Fail"));
  EXPECT_FALSE(Active("Complete"));
}

TEST_F(RaceTest, DoubleRewardPaysAgainOnceAndLogs) {
  ASSERT_TRUE(StartRace(1));
  DatabaseManager::instance->AddCoins(150);
  gm()->MissionComplete();
  Seconds(8);
  const int before = DatabaseManager::instance->GetCoins();
  gm()->DoubleReward();  // offline: only the notice
  EXPECT_EQ(DatabaseManager::instance->GetCoins(), before);
  EXPECT_EQ(gm()->outcome().currentReward, 0);
  gm()->RewardUser();
  EXPECT_EQ(DatabaseManager::instance->GetCoins(), before + 650);
  EXPECT_EQ(Shown("Earned").back(), "300");
  EXPECT_EQ(Shown("Reward").back(), "1000");
  EXPECT_EQ(Shown("Total").back(), std::to_string(before + 650));
  EXPECT_FALSE(Active("Double"));
  EXPECT_TRUE(LogContains("GameManager Rewarded"));
  EXPECT_EQ(Prefs::GetInt(PrefKeys::GameEarnings), 650) << "the doubled amount is not counted";

  // Paid while the figures still count up: they end on the doubled pay and the balance.
  ASSERT_TRUE(StartRace(1));
  DatabaseManager::instance->AddCoins(150);
  gm()->MissionComplete();
  Seconds(2.5);  // the panel shows and starts counting
  gm()->DoubleReward();
  gm()->RewardUser();
  Seconds(8);
  EXPECT_EQ(Shown("Earned").back(), "300");
  EXPECT_EQ(Shown("Reward").back(), "1000");
  EXPECT_EQ(Shown("Total").back(), std::to_string(DatabaseManager::instance->GetCoins()));
}

TEST_F(RaceTest, PlayTimeCountsEachSecondOnceAcrossPauseAndSceneChange) {
  Prefs::SetInt(PrefKeys::GameTime, 590);
  ASSERT_TRUE(StartRace(1));
  Seconds(10);
  gm()->Pause();
  Seconds(30);  // the game clock stands still while paused
  gm()->Resume();
  Seconds(2);
  gm()->MissionComplete();
  EXPECT_EQ(Prefs::GetInt(PrefKeys::GameTime), 602);
  EXPECT_EQ(Prefs::GetInt(PrefKeys::AchievementAvailable(1)), 1);
  gm()->CalculateGameTime();  // again at once: nothing new
  EXPECT_EQ(Prefs::GetInt(PrefKeys::GameTime), 602);
  Seconds(5);
  gm()->Home();  // from the end panel: the loading screen, then the menu
  Seconds(2.1);
  EXPECT_FALSE(GameManager::instance);
  EXPECT_EQ(Prefs::GetInt(PrefKeys::GameTime), 609);
}

}  // namespace
}  // namespace wl::test
