// The settings panel's window switches: full screen and vertical sync, kept in the store.
#include <gtest/gtest.h>

#include "game/ui/MenuSession.h"
#include "platform/core/Time.h"

namespace wl::test {
namespace {

class WindowSwitchesTest : public MenuSession {
 protected:
  void TearDown() override {
    MenuSession::TearDown();
    Screen::fullScreen = false;
    Screen::vSync = true;
  }
  static const char* Prep() {
    return R"({"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}, {"frame": 1, "click": "DailyRewards.Close"})";
  }
  // The ticks as switched on (the panel itself may be hidden).
  static std::string Ticks() {
    auto on = [](const char* path) {
      GameObject* g = Obj(std::string("Canvas/SettingsPanel/") + path);
      EXPECT_NE(g, nullptr) << path;
      return g && g->activeSelf();
    };
    return std::string(on("FullScreen/Tick") ? "F" : "-") + (on("VSync/Tick") ? "V" : "-");
  }
};

TEST_F(WindowSwitchesTest, SwitchesFlipTheWindowAndAreStoredAcrossRuns) {
  // Defaults: a window, with vertical sync; nothing is stored until the player switches.
  Start(std::string("[") + Prep() + R"(, {"frame": 2, "click": "MainMenu.OpenSettings"},
    {"frame": 4, "click": "Settings.ToggleFullScreen"}, {"frame": 5, "click": "Settings.ToggleVSync"},
    {"frame": 6, "click": "Settings.ToggleVSync"}, {"frame": 7, "click": "Settings.ToggleFullScreen"}])");
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(Ticks(), "-V");
  EXPECT_FALSE(Prefs::HasKey("FullScreen"));
  EXPECT_FALSE(Prefs::HasKey("VSync"));
  const std::vector<std::pair<std::string, std::pair<int, int>>> after = {
      {"FV", {1, 1}}, {"F-", {1, 0}}, {"FV", {1, 1}}, {"-V", {0, 1}}};
  for (const auto& [ticks, stored] : after) {
    ASSERT_TRUE(Frames(1));
    EXPECT_EQ(Ticks(), ticks);
    EXPECT_EQ(Screen::fullScreen, ticks[0] == 'F');
    EXPECT_EQ(Screen::vSync, ticks[1] == 'V');
    EXPECT_EQ(Prefs::GetInt("FullScreen"), stored.first) << ticks;
    EXPECT_EQ(Prefs::GetInt("VSync", 1), stored.second) << ticks;
  }
  int clicks = 0;
  for (auto& s : Trace("sound")) clicks += s["clip"] == "buttonClickClip";
  EXPECT_GE(clicks, 4);

  // A later run shows what was stored, and follows full screen switched outside the panel (F11).
  Start(R"([{"frame": 0, "prefs_set": {"FullScreen": 1, "VSync": 0}}])");
  ASSERT_TRUE(Frames(1));
  Start("[]");
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(Ticks(), "F-");
  EXPECT_TRUE(Screen::fullScreen);
  EXPECT_FALSE(Screen::vSync);
  Screen::fullScreen = false;
  ASSERT_TRUE(Frames(1));
  EXPECT_EQ(Ticks(), "--");
}

}  // namespace
}  // namespace wl::test
