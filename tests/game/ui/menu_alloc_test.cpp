// Steady-state frames of the menu scene allocate nothing: the showroom with its turning vehicles,
// gliding camera and rating labels, and the main menu with the free-gift countdown.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "game/ui/MenuSession.h"

#include "support/AllocCounter.h"

namespace wl::test {
namespace {

class MenuAllocTest : public MenuSession {
 protected:
  long long AllocationsOver(int frames) {
    const long long before = wl::alloc::count.load();
    EXPECT_TRUE(Frames(frames));
    return wl::alloc::count.load() - before;
  }
};

TEST_F(MenuAllocTest, ShowroomAndMenuFramesAllocateNothing) {
  withTrace = false;
  Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1, "TimedRewardsTime": "1772452000"}},
            {"frame": 2, "click": "DailyRewards.Close"},
            {"frame": 3, "click_path": "Canvas/MainPanel/Gift"},
            {"frame": 200, "click_path": "Canvas/GiftPanel/Close"},
            {"frame": 201, "click": "MainMenu.Play"},
            {"frame": 202, "click": "ModeSelection.OnClickFreeMode"},
            {"frame": 203, "click": "VehicleSelection.Next"}])");
  ASSERT_TRUE(Frames(80));
  EXPECT_TRUE(Active("Canvas/GiftPanel"));
  EXPECT_EQ(AllocationsOver(100), 0);  // the menu and the free-gift countdown
  EXPECT_NE(TextOf("Canvas/GiftPanel/Timer").find("Next gift in"), std::string::npos);
  ASSERT_TRUE(Frames(300));  // the showroom's bars settle
  EXPECT_TRUE(Active("Canvas/ShowroomPanel"));
  EXPECT_EQ(AllocationsOver(120), 0);
}

}  // namespace
}  // namespace wl::test
