// The window's size and place from the usable area and the window manager's frame: the first
// window's size on displays large and small, and stored values of any size kept on the display.
#include <gtest/gtest.h>

#include <climits>

#include "platform/runner/WindowPlacement.h"

namespace wl::test {
namespace {

constexpr WindowFrame kNoFrame{};
// Twenty pixels above the content, five below and one at each side, which leaves 1278x695 of a
// 1280x720 area.
constexpr WindowFrame kTitleBar{20, 1, 5, 1};

TEST(WindowPlacementTest, TheFirstWindowTakesAShareOfLargeDisplaysAndFitsSmallOnes) {
  struct Case {
    const char* what;
    WindowRect usable;
    WindowFrame frame;
    int w, h;
  };
  // The frame comes off first: 3838x2135 on the 4K display. Three quarters of that height is
  // 1601.25, and 16:9 makes it 2846.67 wide, so 2847x1601. A share below 1280x720 is raised to
  // that size if it fits; otherwise nine tenths is taken, 695 * 0.9 = 625.5, so 1112x626.
  const Case cases[] = {
      {"a 4K display: three quarters at 16:9", {0, 0, 3840, 2160}, kTitleBar, 2847, 1601},
      {"a full HD display with a panel", {0, 0, 1920, 1050}, kTitleBar, 1367, 769},
      {"a display with room for 1280x720 and its frame", {0, 0, 1366, 768}, kTitleBar, 1280, 720},
      {"exactly 1280x720: the frame does not fit beside it", {0, 0, 1280, 720}, kTitleBar, 1112, 626},
      {"exactly 1280x720 with no window manager", {0, 0, 1280, 720}, kNoFrame, 1280, 720},
      {"a small display", {0, 0, 800, 600}, kNoFrame, 720, 405},
      {"a display too small for the smallest window", {0, 0, 200, 100}, kNoFrame, 320, 180},
  };
  for (const Case& c : cases) {
    const WindowRect r = FirstWindowSize(c.usable, c.frame);
    EXPECT_EQ(std::make_pair(r.w, r.h), std::make_pair(c.w, c.h)) << c.what;
  }
}

TEST(WindowPlacementTest, StoredPlacesOfAnySizeEndWithTheWholeFrameOnTheDisplay) {
  const WindowRect usable{0, 0, 1280, 720};
  struct Case {
    const char* what;
    // Wider than int, so the limits below can be written and added to without overflow.
    long long x, y, w, h;
    WindowRect want;
  };
  // An oversized window is cut to 1278x695 before it is placed. A bottom edge too low moves up:
  // 720 - 5 - 360 = 355.
  const Case cases[] = {
      {"already on the display", 100, 50, 640, 360, {100, 50, 640, 360}},
      {"the title bar above the top edge", 100, 0, 640, 360, {100, 20, 640, 360}},
      {"the bottom edge below the display", 100, 700, 640, 360, {100, 355, 640, 360}},
      {"wider and taller than the display", -50, -50, 4000, 4000, {1, 20, 1278, 695}},
      {"at the int limits", INT_MAX, INT_MIN, INT_MAX, INT_MAX, {1, 20, 1278, 695}},
      {"just under the int limit", INT_MAX - 100, INT_MAX - 100, 640, 360, {639, 355, 640, 360}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitOnDisplay(c.x, c.y, c.w, c.h, usable, kTitleBar), c.want) << c.what;
  EXPECT_FALSE(CentreOnArea(INT_MAX - 100, 0, 640, 360, usable));
  // Accepted though the corner is off the area, as the centre is at -300 + 320 = 20 and -100 + 180
  // = 80.
  EXPECT_TRUE(CentreOnArea(-300, -100, 640, 360, usable));
}

}  // namespace
}  // namespace wl::test
