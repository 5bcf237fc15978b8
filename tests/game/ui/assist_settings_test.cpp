// The difficulty and assists through the real menus: the settings' assists panel stores what its
// controls and the one-button preset choose, and the level screen offers the rivals' difficulty
// for racing levels only.
#include "game/progress/PrefKeys.h"
#include "game/ui/MenuSession.h"

namespace wl::test {
namespace {

class AssistSettingsTest : public MenuSession {};

// Three runs on one data folder: the first reads the defaults, the second changes them, and the
// third shows that a restart finds them again.
TEST_F(AssistSettingsTest, ThePanelStoresEachChoiceAndTheOneButtonPreset) {
  Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}},
            {"t": 2.5, "click": "DailyRewards.Close"},
            {"t": 3.0, "click": "MainMenu.OpenSettings"},
            {"t": 3.5, "click": "AssistSettings.Open"}])");
  // Half a second beyond the last click, so that the panel is open and filled in before it is
  // read.
  ASSERT_TRUE(RunTo(4.0));
  ASSERT_TRUE(Active("Canvas/AssistsPanel"));
  // As a player who changed nothing finds it: Normal, auto-throttle off, no steering, full speed.
  EXPECT_TRUE(Active("Canvas/AssistsPanel/Normal/Tick"));
  EXPECT_TRUE(Active("Canvas/AssistsPanel/ThrottleOff/Tick"));
  EXPECT_EQ(TextOf("Canvas/AssistsPanel/Steering/Value"), "0 %");
  EXPECT_EQ(TextOf("Canvas/AssistsPanel/Speed/Value"), "100 %");
  // The panel shows Normal without having written it: opening it must not turn a default into a
  // stored choice.
  EXPECT_FALSE(Prefs::HasKey(PrefKeys::Difficulty));

  Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}},
            {"t": 2.5, "click": "DailyRewards.Close"},
            {"t": 3.0, "click": "MainMenu.OpenSettings"},
            {"t": 3.5, "click": "AssistSettings.Open"},
            {"t": 4.0, "click": "DifficultyRow.SetDifficulty", "arg": 4},
            {"t": 4.2, "click_path": "Canvas/AssistsPanel/OneButton"},
            {"t": 4.4, "call": "AssistSettings.OnGameSpeedChanged", "arg": 15.0},
            {"t": 4.6, "key": "Escape"}])");
  ASSERT_TRUE(RunTo(5.0));
  // Expert, the 4 chosen before the preset was pressed, is still there: the preset sets the
  // auto-throttle and the steering but leaves the difficulty.
  EXPECT_EQ(Prefs::GetInt(PrefKeys::Difficulty), 4);
  EXPECT_EQ(Prefs::GetInt(PrefKeys::AutoThrottle), 1);
  EXPECT_EQ(Prefs::GetInt(PrefKeys::SteeringAssist), 100);
  // The speed slider was called with 15 and 75 is stored, five percent to a step. That call came
  // after the preset, so it has the last word.
  EXPECT_EQ(Prefs::GetInt(PrefKeys::GameSpeed), 75);
  // Escape closes just the assists and uncovers the settings, one level back rather than all the
  // way out.
  EXPECT_FALSE(Active("Canvas/AssistsPanel"));
  EXPECT_TRUE(Active("Canvas/SettingsPanel"));
  // Reopened, it shows what is stored.
  Start(R"([{"t": 2.5, "click": "DailyRewards.Close"},
            {"t": 3.0, "click": "MainMenu.OpenSettings"},
            {"t": 3.5, "click": "AssistSettings.Open"}])");
  ASSERT_TRUE(RunTo(4.0));
  EXPECT_TRUE(Active("Canvas/AssistsPanel/Expert/Tick"));
  EXPECT_TRUE(Active("Canvas/AssistsPanel/ThrottleOn/Tick"));
  EXPECT_EQ(TextOf("Canvas/AssistsPanel/Steering/Value"), "100 %");
  EXPECT_EQ(TextOf("Canvas/AssistsPanel/Speed/Value"), "75 %");
}

TEST_F(AssistSettingsTest, TheLevelScreenOffersTheDifficultyForRacingLevelsOnly) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    // Both modes start from an empty store, so the second cannot inherit anything the first one
    // saved.
    Wipe();
    Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}},
              {"t": 2.5, "click": "DailyRewards.Close"},
              {"t": 3.0, "click": "MainMenu.Play"},
              {"t": 3.5, "call": "ModeSelection.SelectMode", "arg": )" +
          std::to_string(mode) + "}]");
    ASSERT_TRUE(RunTo(5.0));
    ASSERT_TRUE(Active("Canvas/LevelPanel"));
    EXPECT_EQ(Active("Canvas/LevelPanel/Difficulty/Row"), mode == 2);
  }
  // No wipe this time: the run goes on from the store the mode 2 pass left, which is why the
  // privacy step is not repeated.
  Start(R"([{"t": 2.5, "click": "DailyRewards.Close"},
            {"t": 3.0, "click": "MainMenu.Play"},
            {"t": 3.5, "call": "ModeSelection.SelectMode", "arg": 2},
            {"t": 4.5, "click": "DifficultyRow.SetDifficulty", "arg": 0}])");
  ASSERT_TRUE(RunTo(5.0));
  // 0 is a real choice here, Relaxed, so the ticks are checked as well: this one has to be on and
  // Normal's off.
  EXPECT_EQ(Prefs::GetInt(PrefKeys::Difficulty), 0);
  EXPECT_TRUE(Active("Canvas/LevelPanel/Difficulty/Row/Relaxed/Tick"));
  EXPECT_FALSE(Active("Canvas/LevelPanel/Difficulty/Row/Normal/Tick"));
}

}  // namespace
}  // namespace wl::test
