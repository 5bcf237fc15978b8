// The coin store's packs, the achievements panel and the settings panel through their buttons.
#include <gtest/gtest.h>

#include "game/localization/LocalizationManager.h"
#include "game/race/ghost/GhostCode.h"
#include "game/ui/GhostCodes.h"
#include "game/ui/MenuSession.h"
#include "game/ui/Store.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Clipboard.h"
#include "platform/render/Material.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toast.h"

namespace wl::test {
namespace {

// Drives the coin store, achievements, settings and ghost-code panels with JSON steps handed to
// Start, then checks labels, active objects, stored prefs and engine state. Steps are keyed by
// frame, and once the Frames calls add up to n, the steps of frame n have run, so moving a step or
// changing a Frames count shifts the checks after it. Prefs outlive a second Start within a test,
// which is how the tests check what a new run reads back. The text scale and the pending ghost
// code are static, so tests that touch them reset them by hand.
class PanelsTest : public MenuSession {
 protected:
  // Returns two bare JSON steps without the surrounding brackets, so a caller puts "[" before them
  // and adds its own steps after a comma. The stored policy keeps the gate away and frame 1 closes
  // the daily popup, which is why the tests make their own clicks from frame 2 on.
  static const char* Prep() {
    return R"({"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}, {"frame": 1, "click": "DailyRewards.Close"})";
  }
  // Reads a tile's progress text, such as "2 / 5". Pack numbers start at 1, as in the scene's
  // object names.
  static std::string Label(int pack) {
    return TextOf("Canvas/StorePanel/Packs/Pack" + std::to_string(pack) + "/Progress");
  }
};

// A click on a pack makes it the one that later RewardUser calls count for, and it stays so until
// another pack is clicked. One click can therefore be followed by five or ten reports.
TEST_F(PanelsTest, CoinPacksPayAfterTheirVideosAndKeepTheirCounts) {
  // Each video the ads layer reports ends in RewardUser on the store shown.
  std::string steps = std::string("[") + Prep() + R"(, {"frame": 2, "click": "MainMenu.OpenStore"},
    {"frame": 3, "call": "Store.RewardUser"}, {"frame": 4, "click": "Store.RewardCoinPack2"})";
  // One report per frame, 5 to 9, so the label, the stored count and the coins can be read after
  // each.
  for (int k = 0; k < 5; ++k) steps += R"(, {"frame": )" + std::to_string(5 + k) + R"(, "call": "Store.RewardUser"})";
  steps += R"(, {"frame": 10, "click": "Store.RewardCoinPack3"})";
  // All ten reports fall in frame 11, so a run must also add up when several arrive within one
  // frame.
  for (int k = 0; k < 10; ++k) steps += R"(, {"frame": 11, "call": "Store.RewardUser"})";
  steps += R"(, {"frame": 12, "click": "Store.RewardCoinPack2"}, {"frame": 12, "call": "Store.RewardUser"},
    {"frame": 12, "call": "Store.RewardUser"}, {"frame": 13, "click": "Store.RewardCoinPack1"},
    {"frame": 13, "call": "Store.RewardUser"}, {"frame": 14, "click": "Store.RewardCoinPack4"},
    {"frame": 14, "call": "Store.RewardUser"}, {"frame": 14, "call": "Store.RewardUser"},
    {"frame": 15, "click": "Store.CloseStore"}, {"frame": 16, "click": "MainMenu.OpenStore"}])";
  Start(steps);
  // Frame 3 has run: the store is open and one report has already come in without a pack being
  // chosen.
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(Label(1), "0 / 1");
  EXPECT_EQ(Label(2), "0 / 5");
  EXPECT_EQ(Label(3), "0 / 10");
  EXPECT_EQ(Coins(), 0);  // a report before any request pays nothing
  ASSERT_TRUE(Frames(1));
  EXPECT_FALSE(Toast::text().empty());  // the video front door tells the player there is no video
  // The fifth label is "0 / 5", not "5 / 5", because the report that completes a run pays it and
  // resets the count at once.
  const char* seq[] = {"1 / 5", "2 / 5", "3 / 5", "4 / 5", "0 / 5"};
  for (int k = 0; k < 5; ++k) {
    ASSERT_TRUE(Frames(1));
    EXPECT_EQ(Label(2), seq[k]);
    // The stored count moves with the label, 1 to 4 and then 0, so leaving halfway through a run
    // loses no progress. The coins stay at 0 until the fifth report and then jump to 5000.
    EXPECT_EQ(Prefs::GetInt("Video2Count"), k < 4 ? k + 1 : 0);
    EXPECT_EQ(Coins(), k < 4 ? 0 : 5000);
  }
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(Label(3), "0 / 10");
  // Pack 2's 5000 plus 10000 for pack 3's ten reports.
  EXPECT_EQ(Coins(), 15000);
  EXPECT_EQ(TextOf("TopCanvas/CoinBar/Coins"), "15000");
  ASSERT_TRUE(Frames(1));
  // The finished run left pack 2 at 0, so two further reports give 2 and add no coins.
  EXPECT_EQ(Label(2), "2 / 5");
  ASSERT_TRUE(Frames(2));  // pack 1 once, pack 4 twice without a new request
  // Pack 1 pays 500 for its single video. Pack 4 pays 100 for each report, so its two reports give
  // 200 from one click.
  EXPECT_EQ(Coins(), 15000 + 500 + 200);
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(Active("Canvas/StorePanel"));
  EXPECT_EQ(Label(2), "2 / 5");  // reopening keeps the counts

  // This run sets no video counts, so the 2 shown for pack 2 can only come from what the run
  // before stored.
  Start(std::string("[") + Prep() + R"(, {"frame": 2, "click": "MainMenu.OpenStore"}])");
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(Label(2), "2 / 5");  // a new menu scene carries the runs on
  EXPECT_EQ(Label(3), "0 / 10");
  EXPECT_EQ(TextOf("TopCanvas/CoinBar/Coins"), "15700");
}

// A stored count is used only from 0 up to one below the pack's target. For pack 2 that is 0 to 4:
// 3 is shown as it is, while 5 and -2 both show as 0.
TEST_F(PanelsTest, StoredVideoCountsShowAndOnlyInRunValuesRead) {
  struct Case {
    int stored2, stored3;
    const char* label2;
    const char* label3;
  };
  const Case cases[] = {
      {3, 9, "3 / 5", "9 / 10"},    // a run in progress carries on
      {5, 10, "0 / 5", "0 / 10"},   // a finished run was paid: start again
      {-2, 42, "0 / 5", "0 / 10"},  // hand-edited values start again
  };
  // Each case overwrites both counts at frame 0, before the store opens at frame 2, so nothing
  // from the previous case remains.
  for (const Case& c : cases) {
    Start(std::string("[") + R"({"frame": 0, "prefs_set": {"PrivacyPolicy": 1, "Video2Count": )" +
          std::to_string(c.stored2) + R"(, "Video3Count": )" + std::to_string(c.stored3) +
          R"(}}, {"frame": 1, "click": "DailyRewards.Close"}, {"frame": 2, "click": "MainMenu.OpenStore"}])");
    ASSERT_TRUE(Frames(4));
    EXPECT_EQ(Label(2), c.label2) << c.stored2;
    EXPECT_EQ(Label(3), c.label3) << c.stored3;
  }
}

// Compares the texts in the scene with the pack table, so changing a price or target in one
// without the other fails here.
TEST_F(PanelsTest, EachPackTileOffersWhatItsPackPays) {
  Start(std::string("[") + Prep() + R"(, {"frame": 2, "click": "MainMenu.OpenStore"}])");
  ASSERT_TRUE(Frames(3));
  const Store* store = Find<Store>();
  ASSERT_NE(store, nullptr);
  int n = 0;
  for (const CoinPack& p : Store::Packs()) {
    // The counter goes up inside the path, so the table's order must match the tiles Pack1, Pack2
    // and so on.
    const std::string tile = "Canvas/StorePanel/Packs/Pack" + std::to_string(++n) + "/";
    // The target is a pointer to a Store member and needs the live store to be read. A pack
    // without a counter takes one video.
    const int videos = p.count ? store->*p.target : 1;
    EXPECT_EQ(TextOf(tile + "Coins"), std::to_string(p.coins) + " coins") << n;
    EXPECT_EQ(TextOf(tile + "How"), videos == 1 ? "Watch a video" : "Watch " + std::to_string(videos) + " videos") << n;
    // A progress line must exist exactly for the packs that have a label member, and be absent
    // from the others.
    EXPECT_EQ(Obj(tile + "Progress") != nullptr, p.label != nullptr) << n;
  }
}

// The prefs are set at frame 2, after the menu is up, so the first checks see nothing to claim.
// Going to the mode screen and back shows the main panel again, which is what refreshes the badge.
TEST_F(PanelsTest, AchievementsShowTheirStateAndPayOnce) {
  Start(std::string("[") + Prep() + R"(,
    {"frame": 2, "prefs_set": {"Achievement2Available": 1, "Achievement5Available": 1, "Achievement3Claimed": 1}},
    {"frame": 2, "click": "MainMenu.Play"}, {"frame": 3, "click": "ModeSelection.Back"},
    {"frame": 4, "click": "MenuPanel.Show"},
    {"frame": 5, "click": "AchievementsManager.ClaimAchievement", "arg": 2},
    {"frame": 6, "click": "MainMenu.Play"}, {"frame": 6, "click": "ModeSelection.Back"}])");
  ASSERT_TRUE(Frames(1));
  const std::string list = "Canvas/AchievementsPanel/List/Entry";
  for (int n = 1; n <= 6; ++n) {
    EXPECT_FALSE(Active(list + std::to_string(n) + "/Claim")) << n;
    EXPECT_FALSE(Active(list + std::to_string(n) + "/Claimed")) << n;
  }
  EXPECT_FALSE(Active("Canvas/MainPanel/Achievements/Badge"));
  ASSERT_TRUE(Frames(2));  // the main panel shown again scans the store
  EXPECT_TRUE(Active("Canvas/MainPanel/Achievements/Badge"));
  ASSERT_TRUE(Frames(1));
  EXPECT_TRUE(Active(list + "2/Claim"));
  EXPECT_TRUE(Active(list + "5/Claim"));
  EXPECT_TRUE(Active(list + "3/Claimed"));
  EXPECT_FALSE(Active(list + "1/Claim"));
  ASSERT_TRUE(Frames(1));
  // Achievement 2 pays 3000. The claim also clears its Available flag and sets Claimed, so the
  // entry changes from the button to the claimed mark.
  EXPECT_EQ(Coins(), 3000);
  EXPECT_EQ(TextOf("TopCanvas/CoinBar/Coins"), "3000");
  EXPECT_EQ(Prefs::GetInt("Achievement2Claimed"), 1);
  EXPECT_EQ(Prefs::GetInt("Achievement2Available"), 0);
  EXPECT_FALSE(Active(list + "2/Claim"));
  EXPECT_TRUE(Active(list + "2/Claimed"));
  EXPECT_FALSE(Active("Canvas/MainPanel/Achievements/Badge"));  // until the next scan
  ASSERT_TRUE(Frames(1));
  EXPECT_TRUE(Active("Canvas/MainPanel/Achievements/Badge"));  // achievement 5 still waits
  // Scanning again after the claim pays nothing more.
  EXPECT_EQ(Coins(), 3000);
}

TEST_F(PanelsTest, SettingsStoreTheChoicesAndChangeTheEngine) {
  // The master slider's track spans x 297..503 at y 365 of the 1280x720 screen; a press at 349 means 0.25.
  Start(R"([{"frame": 0, "prefs_set": {"Controls": 7, "Sound": 0.6}}])");
  // This short run only stores the odd control type and the volume, so that the next Start finds
  // them already there.
  ASSERT_TRUE(Frames(1));
  Start(std::string("[") + Prep() + R"(,
    {"frame": 2, "click": "MainMenu.OpenSettings"},
    {"frame": 4, "click": "Settings.SetQuality", "arg": 1},
    {"frame": 5, "click": "Settings.SetQuality", "arg": 3},
    {"frame": 6, "click": "Settings.SetControls", "arg": 0},
    {"frame": 7, "pointer": "down", "x": 349, "y": 365}, {"frame": 8, "pointer": "up", "x": 349, "y": 365},
    {"frame": 9, "click": "Settings.Back"}])");
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(Obj("Canvas/SettingsPanel/Volume")->GetComponent<Slider>()->value, 0.6f);
  const std::string p = "Canvas/SettingsPanel/";
  // Gives one digit per choice in the order of names, so "010" means the middle one is ticked.
  // Comparing the whole string also proves that the other two are not.
  auto marks = [&](const char* kind, const char* names[3]) {
    std::string s;
    for (int k = 0; k < 3; ++k) s += Active(p + kind + names[k] + "/Tick") ? '1' : '0';
    return s;
  };
  const char* q[3] = {"Low", "Medium", "High"};
  const char* c[3] = {"Buttons", "Tilt", "Wheel"};
  EXPECT_EQ(marks("Quality", q), "010");  // absent reads as 2, medium
  // The stored quality runs from 1 to 3 and the engine's level from 0 to 2, so a medium of 2
  // becomes level 1.
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  EXPECT_EQ(marks("Controls", c), "001");  // any other stored type marks the wheel
  EXPECT_TRUE(Active(p + "ControlsWheel/Hover"));
  EXPECT_FALSE(Active(p + "ControlsTilt"));  // no accelerometer here: tilt is not offered
  // ...and the wheel takes its place, leaving no gap in the row.
  EXPECT_EQ(Obj(p + "ControlsWheel")->GetComponent<RectTransform>()->anchoredPosition,
            Obj(p + "ControlsTilt")->GetComponent<RectTransform>()->anchoredPosition);
  EXPECT_EQ(TextOf(p + "Volume/Value"), "60 %");
  ASSERT_TRUE(Frames(1));
  EXPECT_EQ(marks("Quality", q), "100");
  EXPECT_EQ(Prefs::GetInt("QualityLevel"), 1);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(Shader::globalMaximumLOD, 100);  // low: plain water
  ASSERT_TRUE(Frames(1));
  EXPECT_EQ(marks("Quality", q), "001");
  EXPECT_EQ(Prefs::GetInt("QualityLevel"), 3);
  // High has to lift the limit of 100 that low set one frame earlier.
  EXPECT_EQ(Shader::globalMaximumLOD, Shader::kUnlimitedLOD);
  ASSERT_TRUE(Frames(1));
  EXPECT_EQ(marks("Controls", c), "100");
  EXPECT_TRUE(Active(p + "ControlsButtons/Hover"));
  EXPECT_FALSE(Active(p + "ControlsWheel/Hover"));
  EXPECT_EQ(Prefs::GetInt("Controls"), 0);
  ASSERT_TRUE(Frames(2));
  // The press at 349 gives (349 - 297) / (503 - 297) = 52 / 206, about 0.252. That is why the
  // checks allow 0.01 and the label rounds to 25 %.
  EXPECT_NEAR(Prefs::GetFloat("Sound"), 0.25f, 0.01f);
  EXPECT_NEAR(AudioListener::volume, 0.25f, 0.01f);
  EXPECT_EQ(TextOf(p + "Volume/Value"), "25 %");
  ASSERT_TRUE(Frames(1));
  EXPECT_FALSE(Active("Canvas/SettingsPanel"));
  int clicks = 0;
  for (auto& s : Trace("sound")) clicks += s["clip"] == "buttonClickClip";
  // A minimum only: the exact number of click sounds is left open.
  EXPECT_GE(clicks, 4);
}

TEST_F(PanelsTest, GhostsAreOnUntilTheSettingsTurnThemOff) {
  Start(std::string("[") + Prep() + R"(,
    {"frame": 2, "click": "MainMenu.OpenSettings"},
    {"frame": 4, "click": "Settings.SetGhosts", "arg": 0},
    {"frame": 5, "click": "Settings.SetGhosts", "arg": 1}])");
  ASSERT_TRUE(Frames(3));
  const std::string p = "Canvas/SettingsPanel/";
  EXPECT_TRUE(Active(p + "GhostsOn/Tick"));  // absent reads as on
  EXPECT_FALSE(Active(p + "GhostsOff/Tick"));
  // Opening the panel shows the default without writing it.
  EXPECT_FALSE(Prefs::HasKey("Ghosts"));
  ASSERT_TRUE(Frames(1));
  EXPECT_FALSE(Active(p + "GhostsOn/Tick"));
  EXPECT_TRUE(Active(p + "GhostsOff/Tick"));
  // The fallback is the opposite of the expected value, here and in the check after turning ghosts
  // on again, so a missing key cannot pass for a stored choice.
  EXPECT_EQ(Prefs::GetInt("Ghosts", 1), 0);
  ASSERT_TRUE(Frames(1));
  EXPECT_TRUE(Active(p + "GhostsOn/Tick"));
  EXPECT_EQ(Prefs::GetInt("Ghosts", 0), 1);
}

}  // namespace
}  // namespace wl::test

namespace wl::test {
namespace {

// The size steps from 100 to 125 to 150 and the text scale follows in the same frame, while the
// palette steps from 0 to 1.
TEST_F(PanelsTest, TextSizeAndPaletteAreStoredStepThroughTheirChoicesAndApplyAtTheNextStart) {
  Start(std::string("[") + Prep() + R"(,
    {"frame": 2, "click": "MainMenu.OpenSettings"},
    {"frame": 4, "click": "Settings.CycleTextSize"},
    {"frame": 5, "click": "Settings.CycleTextSize"},
    {"frame": 6, "call": "Settings.SetTextSize", "arg": 90},
    {"frame": 7, "click": "Settings.CyclePalette"}])");
  const std::string p = "Canvas/SettingsPanel/";
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(TextOf(p + "TextSize/Label"), "Text 100 %");  // nothing stored: today's size
  EXPECT_EQ(TextOf(p + "Palette/Label"), "Usual colours");
  EXPECT_FALSE(Prefs::HasKey("TextSize") || Prefs::HasKey("Palette"));
  EXPECT_EQ(Text::textScale(), 1.0f);
  ASSERT_TRUE(Frames(1));
  EXPECT_EQ(Prefs::GetInt("TextSize", 0), 125);
  EXPECT_EQ(Text::textScale(), 1.25f);
  EXPECT_EQ(TextOf(p + "TextSize/Label"), "Text 125 %");
  ASSERT_TRUE(Frames(2));  // 150 %, then a size no choice has: refused with a line
  // Frames 5 and 6 have both run, so 150 here also shows that the refused 90 left the stored size
  // alone.
  EXPECT_EQ(Prefs::GetInt("TextSize", 0), 150);
  EXPECT_EQ(Text::textScale(), 1.5f);
  int refused = 0;
  for (auto& l : Trace("log")) refused += l["text"] == "Settings: no text size of 90 %";
  EXPECT_EQ(refused, 1);
  ASSERT_TRUE(Frames(1));
  EXPECT_EQ(Prefs::GetInt("Palette", 0), 1);
  EXPECT_EQ(TextOf(p + "Palette/Label"), "Colour-blind safe");
  // The next start reads them back; a stored size no choice has reads as 100 %.
  Text::SetTextScale(1.0f);
  // The static scale was put back to 1 just before, so the 1.5 below must come from the stored
  // 150.
  Start("[]");
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(Text::textScale(), 1.5f);
  Prefs::SetInt("TextSize", 300);
  Start("[]");
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(Text::textScale(), 1.0f);
  // The scale is shared by the whole process, so it is put back for whatever test runs next.
  Text::SetTextScale(1.0f);
}

}  // namespace
}  // namespace wl::test

namespace wl::test {
namespace {

// Race a code on the real level screen: a code that does not read keeps the screen and the store
// as they were; one that reads opens the showroom for its level with the code chosen to race.
TEST_F(PanelsTest, RaceACodeOnTheLevelScreenOpensItsLevelOrSaysWhyNot) {
  // A made-up run of 91 points in a straight line, 2 units apart, with a time of 9 seconds.
  BestRun run;
  run.time = 9.0f;
  for (int k = 0; k <= 90; ++k) run.path.push_back({Vector3(0.0f, 0.0f, 2.0f * k), 0.0f, 0.0f});
  std::string why;
  // Made for mode 1 and level 2, the same pair PendingFor is asked about below. An empty result
  // means it could not be encoded, with the reason in why.
  const std::string code = GhostCode::Encode(1, 2, run, why);
  ASSERT_FALSE(code.empty()) << why;
  // The pending code is static, so one left by an earlier test would upset the check that none is
  // chosen.
  GhostCode::ClearPending();
  // The clipboard is filled in a frame before each press, as RaceCode reads it when clicked. The
  // code goes into the JSON unescaped, so it must hold no quote or backslash.
  Start(std::string("[") + Prep() + R"(,
    {"frame": 1, "prefs_set": {"LevelsUnlockedWaypoints": 3}},
    {"frame": 2, "click": "MainMenu.Play"},
    {"frame": 3, "click": "ModeSelection.SelectMode", "arg": 1},
    {"frame": 5, "clipboard": "wlghost1.C3.9.000.nonsense"},
    {"frame": 6, "click": "GhostCodes.RaceCode"},
    {"frame": 8, "clipboard": ")" +
        code + R"("},
    {"frame": 9, "click": "GhostCodes.RaceCode"}])");
  ASSERT_TRUE(Frames(7));
  std::vector<Prefs::Entry> before;
  Prefs::List(before);
  ASSERT_TRUE(Frames(1));
  EXPECT_TRUE(Active("Canvas/LevelPanel"));
  EXPECT_EQ(TextOf("Canvas/LevelPanel/GhostCodes/Status"),
            "This code does not read: cut short or changed: its checksum does not match");
  std::vector<Prefs::Entry> after;
  Prefs::List(after);
  // The sizes have to agree first, because the loop indexes both lists by the length of one.
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 0; k < after.size(); ++k) EXPECT_EQ(Prefs::ValueJson(after[k]), Prefs::ValueJson(before[k]));
  EXPECT_FALSE(GhostCode::PendingFor(1, 2));
  ASSERT_TRUE(Frames(3));
  EXPECT_FALSE(Active("Canvas/LevelPanel"));
  EXPECT_TRUE(Active("Canvas/ShowroomPanel"));
  EXPECT_EQ(Prefs::GetInt("CurrentLevel", -1), 2);
  // Null unless a code is waiting for exactly this mode and level.
  const GhostCode* chosen = GhostCode::PendingFor(1, 2);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->run.path.size(), run.path.size());
  // Choosing someone's code to race must not record it as the player's own best run or time.
  EXPECT_FALSE(Prefs::HasKey("BestRunWaypoints2") || Prefs::HasKey("BestTimeWaypoints2"));
  // The reason is told in the player's language (the log and dumps keep the English).
  ASSERT_TRUE(LocalizationManager::instance);
  LocalizationManager::instance->SelectLanguage(1);
  Clipboard::SetText("wlghost2.C3.9.000.AAAA");
  // The level panel is hidden by now, but Obj still finds it. RaceCode is called directly because
  // its button is no longer on screen.
  GameObject* codes = Obj("Canvas/LevelPanel/GhostCodes");
  ASSERT_TRUE(codes);
  codes->GetComponent<GhostCodes>()->RaceCode();
  // The clipboard text starts with wlghost2, so the format is what gets refused, in French, with a
  // no-break space before the colon.
  EXPECT_EQ(TextOf("Canvas/LevelPanel/GhostCodes/Status"),
            "Ce code est illisible\u00a0: code au format 2, ce jeu lit le format 1");
  // Puts the language and the pending code back, so neither carries over into a later test.
  LocalizationManager::instance->SelectLanguage(0);
  GhostCode::ClearPending();
}

}  // namespace
}  // namespace wl::test
