// The mode strip, the level screen's locks, pop-in and achievement flags, and the showroom, all
// driven through their buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/ui/MenuSession.h"
#include "game/ui/ModeSelection.h"
#include "game/ui/VehicleSelection.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace wl::test {
namespace {

// The tests hand Start a JSON list of steps, each tagged with a frame, then move on with Frames
// and check the result. The counts add up from frame 0, so after Frames(3) the steps of frame 3
// have run. Adding or removing a Frames call shifts every later check against the script.
class ScreensTest : public MenuSession {
 protected:
  static std::string Level(int i) { return "Canvas/LevelPanel/Grid/Level" + std::to_string(i); }
  // Two bare list items without brackets, so the caller must supply "[" before and "]" after. They
  // use up frames 0 and 1, which is why the tests make their first menu click at frame 2.
  static const char* Prep() {
    return R"({"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}, {"frame": 1, "click": "DailyRewards.Close"})";
  }
};

// The strip opens at frame 3, folds at 40 and opens again at 41. Mode 2 is stored just before the
// first opening, so the final check for 1 proves that the strip overwrites a mode left from
// elsewhere.
TEST_F(ScreensTest, ModeStripUnfoldsScrollsAndFoldsWithoutScrollingBack) {
  Start(std::string("[") + Prep() + R"(,
    {"frame": 2, "click": "MainMenu.Play"},
    {"frame": 3, "prefs_set": {"Mode": 2}},
    {"frame": 3, "click": "ModeSelection.OnClickLevelMode"},
    {"frame": 40, "click": "ModeSelection.OnClickLevelMode"},
    {"frame": 40, "prefs_set": {"LevelsUnlockedWaypoints": 7}},
    {"frame": 41, "click": "ModeSelection.OnClickLevelMode"},
    {"frame": 42, "call": "ModeSelection.SelectLevel", "arg": 8},
    {"frame": 42, "click": "ModeSelection.SelectLevel", "arg": 7}])");
  ASSERT_TRUE(Frames(2));
  RectTransform* content = Obj("Canvas/ModePanel/Strip/Content")->GetComponent<RectTransform>();
  EXPECT_FALSE(Active("Canvas/ModePanel/Strip/Content/Level0"));
  ASSERT_TRUE(Frames(1));
  EXPECT_FLOAT_EQ(content->sizeDelta.x, 11600.0f);
  EXPECT_TRUE(Active("Canvas/ModePanel/Strip/Content/Level19"));
  // The scroll covers a tenth of the distance left to -700 in each step, so the first one gives
  // -70.
  EXPECT_NEAR(content->anchoredPosition.x, -70.0f, 1e-3);  // the first step runs at once
  ASSERT_TRUE(Frames(36));
  // After n steps the position is -700 * (1 - 0.9^n); for 30 steps that is about -670.3. The strip
  // stops there, short of -700, although 36 more frames pass, so the expected value uses the step
  // count and not the frame count.
  const float end = -700.0f * (1.0f - std::pow(0.9f, 30.0f));
  EXPECT_NEAR(content->anchoredPosition.x, end, 0.05);
  // Scrolled, the strip shows three whole tiles and nothing of the fourth; the locked ones say so.
  const Rect view = Obj("Canvas/ModePanel/Strip")->GetComponent<RectTransform>()->ScreenBounds();
  for (int i = 0; i < 4; ++i) {
    const std::string tile = "Canvas/ModePanel/Strip/Content/Level" + std::to_string(i);
    const Rect r = Obj(tile)->GetComponent<RectTransform>()->ScreenBounds();
    const bool inside = r.x >= view.x && r.xMax() <= view.xMax();
    EXPECT_EQ(inside, i < 3) << tile;
    if (i == 3) {
      EXPECT_GE(r.x, view.xMax()) << tile;
    }
    // No unlock count has been stored yet, so only index 0 is open. The count of 7 arrives at
    // frame 40, after the strip has folded.
    EXPECT_EQ(Active(tile + "/Lock"), i > 0) << tile;
  }
  ASSERT_TRUE(Frames(1));
  EXPECT_FLOAT_EQ(content->sizeDelta.x, 2100.0f);
  EXPECT_FALSE(Active("Canvas/ModePanel/Strip/Content/Level0"));
  // Folding narrows the content from 11600 to 2100 but must leave the scroll position where it
  // stopped.
  EXPECT_NEAR(content->anchoredPosition.x, end, 0.05);
  ASSERT_TRUE(Frames(1));
  // Reopened with seven levels open: the eighth and later show locked, and asking for one does nothing.
  EXPECT_TRUE(Obj("Canvas/ModePanel/Strip/Content/Level7")->GetComponent<Button>()->interactable);
  // The stored count is the highest open index, counted from 0: with 7 stored, index 7 can be
  // pressed and index 8 cannot. The script therefore asks for 8 by a direct call, past the locked
  // button, and for 7 by a click.
  EXPECT_FALSE(Obj("Canvas/ModePanel/Strip/Content/Level8")->GetComponent<Button>()->interactable);
  ASSERT_TRUE(Frames(1));
  EXPECT_EQ(Prefs::GetInt("Mode"), 1);  // the strip always means checkpoint levels
  EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 7);
  EXPECT_TRUE(Active("Canvas/ShowroomPanel"));
  EXPECT_FALSE(Active("Canvas/ModePanel"));
}

TEST_F(ScreensTest, LevelScreenLocksWhatIsNotOpenAndRaisesAchievementsFourAndSix) {
  struct Case {
    int mode, waypoints, racing;
    bool claimed4;
    int open;  // highest open index the screen shows
    int a4, a6;
  };
  // Mode 1 reads the waypoint count and mode 2 the racing count; the other count must have no
  // effect, as with racing 9 in the first case. The pairs 3 and 4, 13 and 14 sit on either side of
  // the thresholds for achievements 4 and 6. A count of 25 is capped at 19, the last of the 20
  // buttons, and an achievement already claimed is not raised again.
  const Case cases[] = {
      {1, 0, 9, false, 0, 0, 0},   {1, 3, 0, false, 3, 0, 0},   {1, 4, 0, false, 4, 1, 0},
      {2, 0, 13, false, 13, 1, 0}, {2, 2, 14, false, 14, 1, 1}, {1, 25, 0, true, 19, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " waypoints " + std::to_string(c.waypoints) + " racing " +
                 std::to_string(c.racing));
    char prefs[200];
    std::snprintf(
        prefs, sizeof prefs,
        R"({"frame": 0, "prefs_set": {"LevelsUnlockedWaypoints": %d, "LevelsUnlockedRacing": %d, "Achievement4Claimed": %d}})",
        c.waypoints, c.racing, c.claimed4 ? 1 : 0);
    // Earlier cases raise achievement 4 while the last one expects 0, so nothing stored may carry
    // over from one case to the next. This has to come before Start, which stores the new case's
    // values.
    Wipe();
    Start(std::string("[") + Prep() + "," + prefs + R"(,
      {"frame": 2, "click": "MainMenu.Play"},
      {"frame": 3, "click": "ModeSelection.SelectMode", "arg": )" +
          std::to_string(c.mode) + "}]");
    ASSERT_TRUE(Frames(3));
    EXPECT_TRUE(Active("Canvas/LevelPanel"));
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(Obj(Level(i))->GetComponent<Button>()->interactable, i <= c.open) << i;
      EXPECT_EQ(Active(Level(i) + "/Lock"), i > c.open) << i;
    }
    EXPECT_EQ(Prefs::GetInt("Achievement4Available"), c.a4);
    EXPECT_EQ(Prefs::GetInt("Achievement6Available"), c.a6);
    Image* heading = Obj("Canvas/LevelPanel/ModeImage")->GetComponent<Image>();
    ASSERT_TRUE(heading->sprite);
    EXPECT_EQ(heading->sprite->name(), c.mode == 1 ? "checker" : "waves0");
  }
}

TEST_F(ScreensTest, LevelButtonsPopInOverEighteenStepsAndALevelLeadsToTheShowroom) {
  // The SelectMode click picks mode 2, and frame 30 then replaces it with 0 and refreshes the
  // locks by a direct call. Level 1 can be clicked at frame 60 only because that same step opened
  // it.
  Start(std::string("[") + Prep() + R"(,
    {"frame": 2, "click": "MainMenu.Play"},
    {"frame": 3, "click": "ModeSelection.SelectMode", "arg": 2},
    {"frame": 30, "prefs_set": {"Mode": 0, "LevelsUnlockedRacing": 1}},
    {"frame": 30, "call": "LevelSelection.CheckUnlockLevels"},
    {"frame": 60, "click": "LevelSelection.SelectLevel", "arg": 1}])");
  ASSERT_TRUE(Frames(3));
  Transform* b = Obj(Level(5))->transform();
  EXPECT_FLOAT_EQ(b->localScale().x, 1.0f);  // unchanged until the first step
  // The scale restarts at 0.1 and the checks fit steps of 0.1: 12 steps up to 1.2, 4 down to 0.8
  // and 2 back up to 1.0, which makes 18. The five frames after that show that it stays at 1.0.
  ASSERT_TRUE(Frames(1));
  EXPECT_NEAR(b->localScale().x, 0.1f, 1e-4);
  ASSERT_TRUE(Frames(11));
  EXPECT_NEAR(b->localScale().x, 1.2f, 1e-4);
  ASSERT_TRUE(Frames(4));
  EXPECT_NEAR(b->localScale().x, 0.8f, 1e-4);
  ASSERT_TRUE(Frames(2));
  EXPECT_NEAR(b->localScale().x, 1.0f, 1e-4);
  ASSERT_TRUE(Frames(5));
  EXPECT_NEAR(b->localScale().x, 1.0f, 1e-4);
  // A refresh with a stale mode 0 reads the racing count.
  ASSERT_TRUE(Frames(9));
  EXPECT_FALSE(Active(Level(1) + "/Lock"));
  EXPECT_TRUE(Active(Level(2) + "/Lock"));
  // Brings the run to frame 65, past the level click at frame 60.
  ASSERT_TRUE(Frames(30));
  EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 1);
  EXPECT_TRUE(Active("Canvas/ShowroomPanel"));
  EXPECT_FALSE(Active("Canvas/LevelPanel"));
}

TEST_F(ScreensTest, ShowroomBrowsesWithWrapAroundAndEasesTheRatings) {
  Start(std::string("[") + Prep() + R"(,
    {"frame": 2, "click": "MainMenu.Play"},
    {"frame": 3, "click": "ModeSelection.OnClickFreeMode"},
    {"frame": 200, "click": "VehicleSelection.Next"},
    {"frame": 201, "click": "VehicleSelection.Previous"},
    {"frame": 202, "click": "VehicleSelection.Previous"},
    {"frame": 203, "click": "VehicleSelection.Next"},
    {"frame": 204, "click": "VehicleSelection.Previous"},
    {"frame": 205, "click": "VehicleSelection.Back"}])");
  ASSERT_TRUE(Frames(3));
  auto* vs = Find<VehicleSelection>();
  ASSERT_EQ(vs->vehicles.size(), 23u);
  // Vehicles and prices are matched by index, so the two lists must stay the same length. The
  // first vehicle is free, and each later one costs strictly more than the one before.
  ASSERT_EQ(vs->prices.size(), 23u);
  EXPECT_EQ(vs->prices[0], 0);
  for (size_t i = 1; i < vs->prices.size(); ++i) EXPECT_GT(vs->prices[i], vs->prices[i - 1]);
  // The default of -1 tells a stored 0 (free mode) from a key that was never written.
  EXPECT_EQ(Prefs::GetInt("Mode", -1), 0);
  EXPECT_TRUE(Active("Canvas/ShowroomPanel/Select"));
  EXPECT_FALSE(Active("Canvas/ShowroomPanel/Buy"));
  EXPECT_TRUE(Active("AllVehiclesCamera"));
  EXPECT_FALSE(Active("OneVehicleCamera"));
  for (int i = 1; i < 23; ++i)
    EXPECT_FLOAT_EQ(vs->vehicles[i]->transform()->position().x, vs->vehicles[i - 1]->transform()->position().x - 15);
  // Stops at frame 199, the last one before the first browsing click, so the bars and the camera
  // have had the longest time to settle on vehicle 0.
  ASSERT_TRUE(Frames(196));
  // Eased by 0.05 a frame: after ~200 frames the bar has reached the rating and the label shows it.
  const float fill = Obj("Canvas/ShowroomPanel/Stats/Race/Bar/Fill")->GetComponent<Image>()->fillAmount;
  EXPECT_NEAR(fill, vs->race[0], 1e-3);
  // The expected label is worked out from the bar's present fill and not from the rating, because
  // a fill still a hair short of the rating could round to a different percentage.
  EXPECT_EQ(TextOf("Canvas/ShowroomPanel/Stats/Race/Value"), std::to_string(Mathf::RoundToInt(fill * 100)) + " %");
  const Vector3 cam = Obj("AllVehiclesCamera")->transform()->position();
  EXPECT_NEAR(Vector3::Distance(cam, vs->vehicles[0]->transform()->position() + vs->tempVector), 0, 0.01);

  ASSERT_TRUE(Frames(1));  // Next: vehicle 1, not owned
  EXPECT_EQ(vs->currentVehicle, 1);
  EXPECT_TRUE(Active("Canvas/ShowroomPanel/Buy"));
  EXPECT_FALSE(Active("Canvas/ShowroomPanel/Select"));
  EXPECT_EQ(TextOf("Canvas/ShowroomPanel/Buy/Price"), "Buy: " + std::to_string(vs->prices[1]));
  ASSERT_TRUE(Frames(1));  // Previous: back to the owned vehicle 0
  EXPECT_TRUE(Active("Canvas/ShowroomPanel/Select"));
  ASSERT_TRUE(Frames(1));  // Previous from 0 wraps to the last
  EXPECT_EQ(vs->currentVehicle, 22);
  // Compared exactly, because pos is the target the camera heads for and not the eased camera
  // position.
  EXPECT_EQ(vs->pos, vs->vehicles[22]->transform()->position());
  EXPECT_EQ(TextOf("Canvas/ShowroomPanel/Buy/Price"), "Buy: " + std::to_string(vs->prices[22]));
  ASSERT_TRUE(Frames(1));  // Next from the last wraps to 0, heading for vehicle 0 itself
  EXPECT_EQ(vs->currentVehicle, 0);
  EXPECT_EQ(vs->pos, vs->vehicles[0]->transform()->position());
  // Frame 204 steps back from 0 to 22 again, so that leaving at 205 happens with an unowned
  // vehicle on show.
  ASSERT_TRUE(Frames(1));
  ASSERT_TRUE(Frames(1));  // Back, leaving vehicle 22 (not owned) on show: the menus show the owned one
  EXPECT_TRUE(Active("Canvas/ModePanel"));
  EXPECT_FALSE(Active("AllVehiclesCamera"));
  EXPECT_TRUE(Active("OneVehicleCamera"));
  EXPECT_EQ(Obj("OneVehicleCamera")->transform()->position(), vs->vehicles[0]->transform()->position());
  EXPECT_EQ(Obj("LookAt2")->transform()->position(), vs->vehicles[0]->transform()->position());
}

TEST_F(ScreensTest, BuyingNeedsTheFullPriceAndVehicleFourRaisesAchievementTwo) {
  struct Case {
    int vehicle, coinsOffset;
    int claimed2;
    bool bought;
    int a2;
  };
  // The offset is added to the price to give the starting balance: 0 pays exactly, -1 is one coin
  // short, and 5 leaves 5 coins over. Vehicle 4 raises achievement 2 unless it is already claimed,
  // and vehicle 1 does not raise it.
  const Case cases[] = {{1, 0, 0, true, 0}, {1, -1, 0, false, 0}, {4, 0, 0, true, 1}, {4, 5, 1, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("vehicle " + std::to_string(c.vehicle) + " offset " + std::to_string(c.coinsOffset));
    std::string steps = std::string("[") + Prep() + R"(,
      {"frame": 2, "click": "MainMenu.Play"},
      {"frame": 3, "click": "ModeSelection.OnClickFreeMode"})";
    // All the Next clicks share frame 4, so the showroom stands on the wanted vehicle before the
    // purchase at frame 5, whatever its index.
    for (int k = 0; k < c.vehicle; ++k) steps += R"(, {"frame": 4, "click": "VehicleSelection.Next"})";
    steps += R"(, {"frame": 5, "click": "VehicleSelection.BuyVehicle"},
      {"frame": 6, "click": "VehicleSelection.Back"}, {"frame": 7, "click": "ModeSelection.OnClickFreeMode"}])";
    Wipe();
    Start(steps);
    ASSERT_TRUE(Frames(4));
    auto* vs = Find<VehicleSelection>();
    const int price = vs->prices[c.vehicle];
    // The price is known only once the scene has loaded, so the coins go in here, between browsing
    // at frame 4 and buying at frame 5. The later balance checks count on the store holding no
    // coins before this.
    DatabaseManager::instance->AddCoins(price + c.coinsOffset);  // the balance the case starts with
    Prefs::SetInt("Achievement2Claimed", c.claimed2);
    ASSERT_TRUE(Frames(1));
    EXPECT_EQ(Coins(), c.bought ? c.coinsOffset : price + c.coinsOffset);
    if (c.bought) {
      EXPECT_EQ(TextOf("TopCanvas/CoinBar/Coins"), std::to_string(Coins()));
    }
    EXPECT_EQ(Prefs::GetInt("Vehicle" + std::to_string(c.vehicle)), c.bought ? 1 : 0);
    EXPECT_EQ(Active("Canvas/ShowroomPanel/NotEnoughCash"), !c.bought);
    EXPECT_EQ(Active("Canvas/ShowroomPanel/Select"), c.bought);
    EXPECT_EQ(Prefs::GetInt("Achievement2Available"), c.a2);
    ASSERT_TRUE(Frames(2));  // left and shown again: ownership comes back from the store
    EXPECT_EQ(vs->IsOwned(c.vehicle), c.bought ? 1 : 0);
    EXPECT_EQ(vs->IsOwned(0), 1);
  }
  // The last case ends in a purchase, so its run alone is enough to supply this sound.
  bool purchase = false;
  for (auto& s : Trace("sound")) purchase |= s["clip"] == "purchaseClip";
  EXPECT_TRUE(purchase);
}

// Vehicle 2 is stored as owned beforehand, and two Next clicks in frame 5 lead from 0 to 2.
TEST_F(ScreensTest, ContinueStoresTheVehicleAndLoadsTheRaceWithAProgressLabel) {
  Start(std::string("[") + Prep() + R"(,
    {"frame": 0, "prefs_set": {"Vehicle2": 1}},
    {"frame": 2, "click": "MainMenu.Play"},
    {"frame": 3, "click": "ModeSelection.SelectMode", "arg": 1},
    {"frame": 4, "click": "LevelSelection.SelectLevel", "arg": 0},
    {"frame": 5, "click": "VehicleSelection.Next"},
    {"frame": 5, "click": "VehicleSelection.Next"},
    {"frame": 6, "click": "VehicleSelection.Continue"}])");
  ASSERT_TRUE(Frames(6));
  EXPECT_EQ(Prefs::GetInt("CurrentVehicle"), 2);
  EXPECT_TRUE(Active("Canvas/ShowroomPanel/LoadingPanel"));
  // Loading takes a varying number of frames, so this waits for the scene to change and gives up
  // after 240.
  for (int i = 0; i < 240 && SceneName() != "game"; ++i) ASSERT_TRUE(Frames(1));
  EXPECT_EQ(SceneName(), "game");
  // The label's text is replaced as loading goes on, so its values are collected from the recorded
  // trace.
  std::vector<std::string> labels;
  for (auto& t : Trace("text"))
    if (t["path"] == "Canvas/ShowroomPanel/LoadingPanel/Progress") labels.push_back(t["text"]);
  // Without this, the loop over the labels would pass with nothing to check.
  ASSERT_FALSE(labels.empty());
  // "0%" ... "100%": one to three digits and a percent sign.
  auto isPercentLabel = [](const std::string& l) {
    // The length test comes first, so back() is never called on an empty string.
    if (l.size() < 2 || l.size() > 4 || l.back() != '%') return false;
    return std::all_of(l.begin(), l.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
  };
  for (auto& l : labels) EXPECT_TRUE(isPercentLabel(l)) << l;
}

}  // namespace
}  // namespace wl::test
