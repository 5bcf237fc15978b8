// The drive assists' blend of the player's request with the autopilot's advice.
#include <gtest/gtest.h>

#include "game/vehicles/DriveAssist.h"

namespace wl {
namespace {

TEST(DriveAssistTest, BlendsSteeringByItsShareAndThrottlesOnlyWhileNoPedalIsPressed) {
  const Autopilot::Advice advice{true, 1.0f, 0.0f, 1.0f, 1.0f};  // full right, braking and handbraking for a bend
  struct Case {
    const char* what;
    bool autoThrottle;
    int steering;
    DriveRequest player;
    DriveRequest want;
  };
  const Case cases[] = {
      {"no assist", false, 0, {-0.5f, 1.0f, 0.0f}, {-0.5f, 1.0f, 0.0f}},
      // Without the handbrake the autopilot's tight turns ran wide and a hands-off run lost whole gates.
      {"steering alone leaves the handbrake", false, 100, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}},
      {"half the steering", false, 50, {-1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
      {"all the steering", false, 100, {-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
      {"auto-throttle, no pedal", true, 0, {0.2f, 0.0f, 0.0f}, {0.2f, 0.0f, 1.0f, 1.0f}},
      {"auto-throttle, the player's throttle wins", true, 0, {0.2f, 0.6f, 0.0f}, {0.2f, 0.6f, 0.0f}},
      {"auto-throttle, the player's brake wins", true, 100, {0.0f, 0.0f, 0.3f}, {1.0f, 0.0f, 0.3f}},
  };
  for (const Case& c : cases) {
    RaceAssists a;
    a.autoThrottle = c.autoThrottle;
    a.steeringAssist = c.steering;
    const DriveRequest got = BlendAssists(a, advice, c.player);
    EXPECT_FLOAT_EQ(got.steer, c.want.steer) << c.what;
    EXPECT_FLOAT_EQ(got.forward, c.want.forward) << c.what;
    EXPECT_FLOAT_EQ(got.reverse, c.want.reverse) << c.what;
    EXPECT_FLOAT_EQ(got.hand, c.want.hand) << c.what;
  }
}

TEST(DriveAssistTest, AdviceThatIsNotFreshLeavesThePlayerAlone) {
  RaceAssists a = RaceAssists::OneButton({});
  const DriveRequest player{-0.4f, 0.0f, 0.0f};
  const DriveRequest got = BlendAssists(a, Autopilot::Advice{false, 1.0f, 1.0f, 0.0f}, player);
  EXPECT_EQ(got.steer, player.steer);
  EXPECT_EQ(got.forward, 0.0f);
}

}  // namespace
}  // namespace wl
