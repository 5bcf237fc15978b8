// The screens that show the courses: the mode cards' pictures and levels open, the level tiles'
// pictures, locks and best times, the showroom's bike name, and the main menu's pedestal, which
// shows a bike the player owns.
#include <gtest/gtest.h>

#include <cmath>

#include "game/ui/LevelSelection.h"
#include "game/ui/MenuSession.h"
#include "game/ui/ModeSelection.h"
#include "game/ui/VehicleSelection.h"

namespace wl::test {
namespace {

class CourseScreensTest : public MenuSession {
 protected:
  static std::string Tile(int i) { return "Canvas/LevelPanel/Grid/Level" + std::to_string(i); }
  static std::string Sprite(const std::string& path) {
    GameObject* g = Obj(path);
    Image* img = g ? g->GetComponent<Image>() : nullptr;
    return img && img->sprite ? img->sprite->name() : std::string();
  }
  void StartMenu(const std::string& prefs, const std::string& steps) {
    Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1)" + prefs +
          R"(}}, {"frame": 1, "click": "DailyRewards.Close"}, {"frame": 2, "click": "MainMenu.Play"})" + steps + "]");
  }
};

TEST_F(CourseScreensTest, ModeCardsShowTheirCourseAndTheLevelsOpen) {
  char text[32];
  struct Case {
    int unlocked, levels;
    const char* shown;
  };
  for (const Case& c : {Case{0, 20, "1 / 20"}, Case{6, 20, "7 / 20"}, Case{19, 20, "20 / 20"}, Case{40, 20, "20 / 20"},
                        Case{-5, 20, "1 / 20"}}) {
    ModeSelection::ProgressText(c.unlocked, c.levels, text, sizeof text);
    EXPECT_STREQ(text, c.shown) << c.unlocked;
  }
  StartMenu(R"(, "LevelsUnlockedWaypoints": 6, "LevelsUnlockedRacing": 2)", "");
  ASSERT_TRUE(Frames(4));
  ASSERT_TRUE(Active("Canvas/ModePanel"));
  EXPECT_EQ(TextOf("Canvas/ModePanel/Checkpoints/ProgressBand/Progress"), "7 / 20");
  EXPECT_EQ(TextOf("Canvas/ModePanel/Racing/ProgressBand/Progress"), "3 / 20");
  for (const char* card : {"FreeRide", "Checkpoints", "Racing"})
    EXPECT_FALSE(Sprite(std::string("Canvas/ModePanel/") + card + "/Picture").empty()) << card;
}

TEST_F(CourseScreensTest, LevelTilesShowTheirCourseALockOrTheBestTime) {
  // Checkpoint level 1 played (14.7 s), level 4 played, level 9 has a best but is locked (a save
  // from elsewhere), level 2 holds a value that is no time; racing levels keep their own bests.
  const std::string prefs = R"(, "LevelsUnlockedWaypoints": 5, "LevelsUnlockedRacing": 2,
      "BestTimeWaypoints0": 14.7, "BestTimeWaypoints3": 31.5, "BestTimeWaypoints9": 20.5, "BestTimeWaypoints2": -3.0,
      "BestTimeRacing1": 44.25)";
  struct Case {
    int mode, open;
    std::vector<std::pair<int, const char*>> bests;  // tiles with a best time shown
    const char* picture;                             // tile 4's picture
  };
  for (const Case& c :
       {Case{1, 5, {{0, "14.7 s"}, {3, "31.5 s"}}, "checkpoint_4"}, Case{2, 2, {{1, "44.2 s"}}, "racing_4"}}) {
    SCOPED_TRACE(c.mode);
    Wipe();
    StartMenu(prefs, R"(, {"frame": 3, "click": "ModeSelection.SelectMode", "arg": )" + std::to_string(c.mode) + "}");
    ASSERT_TRUE(Frames(5));
    ASSERT_TRUE(Active("Canvas/LevelPanel"));
    for (int i = 0; i < 20; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Active(Tile(i) + "/Lock"), i > c.open);
      const char* best = nullptr;
      for (auto& [tile, shown] : c.bests)
        if (tile == i) best = shown;
      EXPECT_EQ(Active(Tile(i) + "/BestBand"), best != nullptr);
      if (best) {
        EXPECT_EQ(TextOf(Tile(i) + "/BestBand/Best"), best);
      }
    }
    EXPECT_NE(Sprite(Tile(4) + "/Picture").find(c.picture), std::string::npos) << Sprite(Tile(4) + "/Picture");
  }
}

TEST_F(CourseScreensTest, ShowroomNamesTheBikeAndTheMenuPedestalShowsAnOwnedOne) {
  // Stored vehicle 3 owned: the menus open on it. Browsing a locked bike and going back keeps an
  // owned one on the pedestal: the one last on show when owned, else the stored one.
  StartMenu(R"(, "Vehicle3": 1, "Vehicle2": 1, "CurrentVehicle": 3)", R"(,
    {"frame": 3, "click": "ModeSelection.OnClickFreeMode"},
    {"frame": 5, "click": "VehicleSelection.Next"},
    {"frame": 6, "click": "VehicleSelection.Back"},
    {"frame": 8, "click": "MainMenu.OpenBikesPanel"},
    {"frame": 9, "click": "VehicleSelection.Next"},
    {"frame": 10, "click": "VehicleSelection.Back"})");
  ASSERT_TRUE(Frames(1));
  auto* vs = Find<VehicleSelection>();
  auto pedestal = [&] { return Obj("OneVehicleCamera")->transform()->position(); };
  auto at = [&](int i) { return vs->vehicles[static_cast<size_t>(i)]->transform()->position(); };
  EXPECT_EQ(pedestal(), at(3)) << "the menus start on the stored, owned bike";
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(TextOf("Canvas/ShowroomPanel/BikeName"), vs->names[0]);
  ASSERT_TRUE(Frames(1));  // Next: vehicle 1, locked
  EXPECT_EQ(TextOf("Canvas/ShowroomPanel/BikeName"), vs->names[1]);
  EXPECT_NE(vs->names[0], vs->names[1]);
  ASSERT_TRUE(Frames(1));  // Back with the locked bike on show
  EXPECT_EQ(pedestal(), at(3));
  ASSERT_TRUE(Frames(4));  // the showroom again, on to vehicle 2 (owned), Back
  EXPECT_EQ(vs->currentVehicle, 2);
  EXPECT_EQ(pedestal(), at(2));
  EXPECT_EQ(vs->names.size(), vs->vehicles.size());
}

}  // namespace
}  // namespace wl::test
