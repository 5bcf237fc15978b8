// The main menu through its real buttons: the privacy gate on a first run and the restart after
// it, the daily prize of every day, navigation, addresses and quitting.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "game/ui/MenuSession.h"
#include "platform/ads/internal/LocalAds.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

namespace wl::test {
namespace {

class MainMenuTest : public MenuSession {};

TEST_F(MainMenuTest, FirstRunShowsTheGateUntilAcceptedAndARestartGoesStraightToTheMenu) {
  Start(R"([{"t": 3.0, "click": "MainMenu.AcceptPolicy"}])", "");
  ASSERT_TRUE(RunTo(1.0));
  EXPECT_EQ(SceneName(), "startup");
  ASSERT_TRUE(RunTo(2.5));
  EXPECT_EQ(SceneName(), "home");
  EXPECT_TRUE(Active("Canvas/PolicyPanel"));
  EXPECT_FALSE(Active("Canvas/DailyRewards"));
  EXPECT_FALSE(Prefs::HasKey("PrivacyPolicy"));
  EXPECT_EQ(Prefs::GetInt("Controls", -1), 0);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("Sound", -1), 1.0f);
  EXPECT_FLOAT_EQ(AudioListener::volume, 1.0f);
  EXPECT_FLOAT_EQ(Obj("Canvas/SettingsPanel/Volume")->GetComponent<Slider>()->value, 1.0f);
  ASSERT_TRUE(RunTo(3.1));
  EXPECT_FALSE(Active("Canvas/PolicyPanel"));
  EXPECT_TRUE(Active("Canvas/DailyRewards/Popup"));
  EXPECT_EQ(Prefs::GetInt("PrivacyPolicy"), 1);
  EXPECT_EQ(exitCode(), 0);

  Start("[]", "");
  ASSERT_TRUE(RunTo(2.2));
  EXPECT_EQ(SceneName(), "home");
  EXPECT_FALSE(Active("Canvas/PolicyPanel"));
  EXPECT_TRUE(Active("Canvas/DailyRewards/Popup"));
}

TEST_F(MainMenuTest, StoredValuesDecideTheGateAndTheVolume) {
  // Presence alone accepts the policy; a stored volume is applied as it is.
  Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 0, "Sound": 0.3, "Controls": 2}}])", "");
  ASSERT_TRUE(RunTo(2.2));
  EXPECT_FALSE(Active("Canvas/PolicyPanel"));
  EXPECT_TRUE(Active("Canvas/DailyRewards"));
  EXPECT_FLOAT_EQ(AudioListener::volume, 0.3f);
  EXPECT_EQ(Prefs::GetInt("Controls"), 2);
}

TEST_F(MainMenuTest, DecliningThePolicyEndsTheRunWithoutAcceptingIt) {
  // The gate's Decline first says why the game needs the policy; Back returns to the gate.
  Start(R"([{"frame": 2, "click_path": "Canvas/PolicyPanel/Decline"},
            {"frame": 5, "click_path": "Canvas/PolicyPanel/DeclineNotice/Back"},
            {"frame": 8, "click_path": "Canvas/PolicyPanel/Decline"},
            {"frame": 11, "click_path": "Canvas/PolicyPanel/DeclineNotice/Quit"}])");
  ASSERT_TRUE(Frames(4));
  EXPECT_TRUE(Active("Canvas/PolicyPanel/DeclineNotice"));
  ASSERT_TRUE(Frames(3));
  EXPECT_FALSE(Active("Canvas/PolicyPanel/DeclineNotice"));
  EXPECT_TRUE(Active("Canvas/PolicyPanel"));
  EXPECT_FALSE(RunTo(1.0));
  EXPECT_EQ(Stop(), 0);
  Start("[]");
  ASSERT_TRUE(Frames(2));
  EXPECT_FALSE(Prefs::HasKey("PrivacyPolicy"));
  EXPECT_TRUE(Active("Canvas/PolicyPanel"));
}

// One run per calendar day, each claiming that day's prize through the panel's button.
TEST_F(MainMenuTest, EveryDailyPrizeIsPaidOnItsDay) {
  struct Day {
    int coins;
    const char* check;
  };
  const Day days[] = {{2500, ""},  {2500, "vehicle5"},      {12500, ""},       {37500, ""},
                      {87500, ""}, {87500, "vehicles0to9"}, {137500, "levels"}};
  for (int d = 0; d < 7; ++d) {
    SCOPED_TRACE("day " + std::to_string(d + 1));
    std::string prep = d == 0 ? R"({"frame": 0, "prefs_set": {"PrivacyPolicy": 1, "Vehicle1": 1, "Vehicle2": 1,
                                   "Vehicle3": 1, "Vehicle4": 1, "LevelsUnlockedRacing": 2}},)"
                              : "";
    Start("[" + prep + R"({"frame": 3, "click": "DailyRewards.ClaimPrize"}])", "home", kDay0 + d * 86400);
    ASSERT_TRUE(Frames(2));
    EXPECT_TRUE(Active("Canvas/DailyRewards/Popup/Days/Day" + std::to_string(d + 1) + "/Today"));
    ASSERT_TRUE(Frames(3));
    EXPECT_EQ(Coins(), days[d].coins);
    EXPECT_EQ(TextOf("TopCanvas/CoinBar/Coins"), std::to_string(days[d].coins));
    EXPECT_EQ(Prefs::GetInt("LastReward"), d + 1);
    EXPECT_FALSE(Active("Canvas/DailyRewards/Popup"));
    const std::string check = days[d].check;
    EXPECT_EQ(Prefs::GetInt("Vehicle5"), d >= 1 ? 1 : 0);
    EXPECT_EQ(Prefs::GetInt("Vehicle6"), d >= 5 ? 1 : 0);
    if (check == "vehicles0to9") {
      for (int v = 0; v <= 9; ++v) EXPECT_EQ(Prefs::GetInt("Vehicle" + std::to_string(v)), 1) << v;
    }
    EXPECT_EQ(Prefs::GetInt("Vehicle10"), 0);
    EXPECT_EQ(Prefs::GetInt("LevelsUnlockedWaypoints"), check == "levels" ? 19 : 0);
    EXPECT_EQ(Prefs::GetInt("LevelsUnlockedRacing"), check == "levels" ? 19 : 2);
  }
  // The same day again: the panel opens with nothing to claim.
  Start("[]", "home", kDay0 + 6 * 86400 + 3600);
  ASSERT_TRUE(Frames(2));
  EXPECT_FALSE(Active("Canvas/DailyRewards/Popup/Days/Day7/Today"));
  EXPECT_FALSE(Obj("Canvas/DailyRewards/Popup/Claim")->GetComponent<Button>()->interactable);
}

TEST_F(MainMenuTest, TheTimedGiftsCoinsShowOnTheBalanceAtOnce) {
  Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}, {"frame": 1, "click": "DailyRewards.Close"},
            {"frame": 2, "click_path": "Canvas/MainPanel/Gift"},
            {"frame": 8, "click_path": "Canvas/GiftPanel/Gifts/Gift0"}, {"frame": 20, "quit": true}])");
  ASSERT_TRUE(Frames(7));
  ASSERT_EQ(Coins(), 0);
  ASSERT_TRUE(Frames(4));
  EXPECT_GT(Coins(), 0);
  EXPECT_EQ(TextOf("TopCanvas/CoinBar/Coins"), std::to_string(Coins()));
}

TEST_F(MainMenuTest, SecondDayPrizeTakesTheFirstUnownedVehicleOrNothing) {
  // A claim through the menu's handler with every vehicle owned changes nothing.
  std::string all;
  for (int v = 1; v <= 22; ++v) all += ", \"Vehicle" + std::to_string(v) + "\": 1";
  Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1, "Vehicle3": 1}},
            {"frame": 2, "call": "MainMenu.OnClaimPrizeDailyRewards", "arg": 2},
            {"frame": 3, "prefs_set": {"Vehicle0": 0)" +
        all + R"(}},
            {"frame": 4, "call": "MainMenu.OnClaimPrizeDailyRewards", "arg": 2},
            {"frame": 5, "call": "MainMenu.OnClaimPrizeDailyRewards", "arg": 0},
            {"frame": 6, "call": "MainMenu.OnClaimPrizeDailyRewards", "arg": 8}])");
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(Prefs::GetInt("Vehicle1"), 1);
  EXPECT_EQ(Prefs::GetInt("Vehicle2"), 0);
  ASSERT_TRUE(Frames(4));
  EXPECT_EQ(Prefs::GetInt("Vehicle0"), 0);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(exitCode(), 0);
}

TEST_F(MainMenuTest, ButtonsOpenTheirScreensAndAddresses) {
  Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}},
            {"frame": 2, "click": "DailyRewards.Close"},
            {"frame": 3, "click": "MainMenu.OpenSettings"},
            {"frame": 4, "click": "Settings.Back"},
            {"frame": 5, "click": "MainMenu.OpenStore"},
            {"frame": 6, "click": "Store.CloseStore"},
            {"frame": 7, "click": "MainMenu.RateUs"},
            {"frame": 8, "click": "MainMenu.MoreGame"},
            {"frame": 9, "click": "MainMenu.Play"},
            {"frame": 10, "click": "MainMenu.OpenBikesPanel"},
            {"frame": 11, "click": "VehicleSelection.Back"},
            {"frame": 12, "click": "ModeSelection.Back"},
            {"frame": 13, "click": "MainMenu.Quit"},
            {"frame": 14, "click": "MainMenu.QuitNo"},
            {"frame": 15, "click": "MainMenu.Quit"},
            {"frame": 16, "click": "MainMenu.QuitYes"}])");
  ASSERT_TRUE(Frames(2));
  EXPECT_FALSE(Active("Canvas/DailyRewards/Popup"));
  ASSERT_TRUE(Frames(1));
  EXPECT_TRUE(Active("Canvas/SettingsPanel"));
  ASSERT_TRUE(Frames(1));
  EXPECT_FALSE(Active("Canvas/SettingsPanel"));
  ASSERT_TRUE(Frames(1));
  EXPECT_TRUE(Active("Canvas/StorePanel"));
  ASSERT_TRUE(Frames(1));
  EXPECT_FALSE(Active("Canvas/StorePanel"));
  ASSERT_TRUE(Frames(1));
  // With no store on the desktop, "Rate us" opens the game's own store page.
  const std::string storePage = "file://" +
                                std::filesystem::absolute(Application::assetsPath() + "/pages/store.html").string() +
                                "#" + Application::identifier();
  EXPECT_EQ(Application::lastOpenedURL(), storePage);
  // "More games" opens the list page in the menu (its built-in entries), not an address.
  ASSERT_TRUE(Frames(1));
  EXPECT_TRUE(Active("Canvas/MoreGamesPanel"));
  EXPECT_EQ(Application::lastOpenedURL(), storePage);
  ASSERT_TRUE(Frames(1));
  EXPECT_TRUE(Active("Canvas/ModePanel"));
  EXPECT_FALSE(Active("Canvas/MainPanel"));
  ASSERT_TRUE(Frames(1));
  EXPECT_TRUE(Active("Canvas/ShowroomPanel"));
  EXPECT_FALSE(Active("Canvas/ModePanel"));
  EXPECT_EQ(Prefs::GetInt("Mode", -1), -1);  // the garage leaves the stored mode alone
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(Active("Canvas/MainPanel"));
  EXPECT_FALSE(Active("Canvas/ModePanel"));
  ASSERT_TRUE(Frames(1));
  EXPECT_TRUE(Active("Canvas/QuitPanel"));
  ASSERT_TRUE(Frames(1));
  EXPECT_FALSE(Active("Canvas/QuitPanel"));
  EXPECT_FALSE(Frames(3));  // QuitYes ends the run
  EXPECT_EQ(Stop(), 0);
  // Nothing was lost: the next run reads what this one wrote.
  Start("[]");
  ASSERT_TRUE(Frames(1));
  EXPECT_EQ(Prefs::GetInt("PrivacyPolicy"), 1);
  EXPECT_EQ(Prefs::GetInt("LastReward"), 0);
}

// Each house ad shows a moment of the game it advertises (rendered from the scenes), not a drawn
// two-colour horizon.
TEST_F(MainMenuTest, TheHouseAdsShowPicturesOfTheGame) {
  Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}])");
  ASSERT_TRUE(Frames(2));
  for (int ad = 0; ad < 4; ++ad) {
    const Texture* t = local_ads::HousePicture(ad);
    ASSERT_NE(t, nullptr) << ad;
    EXPECT_EQ(t->width, 320) << ad;
    EXPECT_EQ(t->height, 180) << ad;
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < t->rgba.size(); i += 4 * 7)
      colours.insert((t->rgba[i] >> 3) << 10 | (t->rgba[i + 1] >> 3) << 5 | (t->rgba[i + 2] >> 3));
    EXPECT_GT(colours.size(), 200u) << "ad " << ad << " looks drawn, not rendered";
  }
}

// The native ad's call to action takes the player to what the ad shows.
TEST_F(MainMenuTest, TheHouseAdsActionOpensWhatItAdvertises) {
  reachability = "local";
  const std::string prep =
      R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}, {"frame": 1, "click": "DailyRewards.Close"})";
  // Pressed on the menu: the first ad loaded is the free ride's.
  Start(prep + R"(, {"t": 3, "click_path": "Canvas/MainPanel/NativeAd/Panel/CallToAction"}])");
  ASSERT_TRUE(RunTo(2.9));
  ASSERT_TRUE(Active("Canvas/MainPanel/NativeAd/Panel"));
  EXPECT_EQ(TextOf("Canvas/MainPanel/NativeAd/Panel/CallToAction/Label"), "Ride now");
  ASSERT_TRUE(RunTo(3.2));
  EXPECT_TRUE(Active("Canvas/ShowroomPanel"));
  EXPECT_FALSE(Active("Canvas/MainPanel"));
  EXPECT_EQ(Prefs::GetInt("Mode", -1), 0);

  struct Case {
    int ad;
    const char* screen;
    int mode;  // -1: left as it was
  };
  const Case cases[] = {{1, "Canvas/LevelPanel", 1}, {2, "Canvas/LevelPanel", 2}, {3, "Canvas/ShowroomPanel", -1}};
  for (const Case& c : cases) {
    Start(prep + R"(, {"frame": 2, "prefs_set": {"Mode": -1}}])");
    ASSERT_TRUE(Frames(4));
    local_ads::OpenHouseAd(c.ad);
    ASSERT_TRUE(Frames(2));
    EXPECT_TRUE(Active(c.screen)) << c.ad;
    EXPECT_FALSE(Active("Canvas/MainPanel")) << c.ad;
    EXPECT_EQ(Prefs::GetInt("Mode", -1), c.mode) << c.ad;
  }
}

}  // namespace
}  // namespace wl::test
