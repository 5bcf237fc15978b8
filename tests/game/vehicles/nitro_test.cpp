// Nitro on both input paths, driven frame by frame: what the bar, the view and the afterburners
// show, and how the vehicle is pushed.
#include <gtest/gtest.h>

#include "game/vehicles/VehiclesFixture.h"

namespace wl::test {
namespace {

class NitroTest : public VehiclesTest {};

TEST_F(NitroTest, CreationAsksForThreeHundredFramesPerSecond) {
  Time::SetTargetFrameRate(60);
  LoadRig();
  EXPECT_EQ(Time::targetFrameRate(), 300);
}

TEST_F(NitroTest, PhoneButtonHeldOnAFullBarBoostsForFourSecondsThenStops) {
  Application::SetPlatform(RuntimePlatform::Android);
  LoadRig();
  Frames(2);
  input->NitroDown();
  ASSERT_TRUE(VehicleNitro1::NitroClicked);

  float maxFov = cam->fieldOfView;
  bool fovAtQuarterChecked = false;
  const double t0 = Time::ToSeconds(Time::gameTicks());
  const double took = RunUntil(
      [&] {
        maxFov = std::max(maxFov, cam->fieldOfView);
        if (!fovAtQuarterChecked && Time::ToSeconds(Time::gameTicks()) - t0 >= 0.2) {
          // 40 degrees per second from 60: about 68 after 0.2 s.
          EXPECT_NEAR(cam->fieldOfView, 68.0f, 1.0f);
          EXPECT_TRUE(BurnersShown());
          fovAtQuarterChecked = true;
        }
        return !VehicleNitro1::NitroClicked;
      },
      6.0);
  EXPECT_NEAR(took, 4.0, 0.06);
  EXPECT_LE(bar->fillAmount, 0.01f);
  EXPECT_GE(bar->fillAmount, 0.0f);
  EXPECT_FLOAT_EQ(maxFov, 75.0f);
  // 10 units/s^2 along the vehicle's forward axis for 4 s, whatever its mass.
  EXPECT_NEAR(body->velocity().z, 40.0f, 1.0f);
  EXPECT_NEAR(body->velocity().x, 0.0f, 1e-3f);

  // Let go: the view narrows at 60 degrees per second to its rest and no further; burners out.
  Frames(2);  // the relax step runs on the next physics step
  EXPECT_FALSE(BurnersShown());
  const double back = RunUntil([&] { return cam->fieldOfView <= 60.0f; }, 2.0);
  EXPECT_NEAR(back, 0.25, 0.04);
  RunSeconds(0.5);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f);
}

TEST_F(NitroTest, PhoneBarRestsThreeSecondsAfterTheLastBoostThenRefillsAtATenthPerSecond) {
  Application::SetPlatform(RuntimePlatform::Android);
  LoadRig();
  bar->fillAmount = 0.5f;
  Frames(1);
  // Two seconds of rest, then a short boost: the wait starts over from the last boost step.
  RunSeconds(2.0);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);
  input->NitroDown();
  Frames(6);
  input->NitroUp();
  const float afterBoost = bar->fillAmount;
  EXPECT_LT(afterBoost, 0.5f);
  EXPECT_GT(afterBoost, 0.47f);

  RunSeconds(2.9);
  EXPECT_FLOAT_EQ(bar->fillAmount, afterBoost);
  RunSeconds(0.2);
  EXPECT_GT(bar->fillAmount, afterBoost);
  RunSeconds(1.0);
  EXPECT_NEAR(bar->fillAmount, afterBoost + 0.11f, 0.015f);
  EXPECT_GT(nitro->nitroresttime, 3.0f);

  // Full after about 5.2 more seconds; then the bar stays at 1 and the rest timer is back to 0.
  const double full = RunUntil([&] { return bar->fillAmount >= 1.0f; }, 10.0);
  EXPECT_NEAR(full, (1.0f - afterBoost) / 0.1f - 1.1f, 0.1);
  Frames(3);
  EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
  EXPECT_FLOAT_EQ(nitro->nitroresttime, 0.0f);
}

TEST_F(NitroTest, PhonePressOnAnEmptyBarGivesNoLastingBoost) {
  Application::SetPlatform(RuntimePlatform::Android);
  LoadRig();
  bar->fillAmount = 0.005f;
  Frames(1);
  input->NitroDown();
  Frames(2);
  EXPECT_FALSE(VehicleNitro1::NitroClicked);
  RunSeconds(1.0);
  EXPECT_FALSE(BurnersShown());
  EXPECT_LT(body->velocity().magnitude(), 0.25f);
}

TEST_F(NitroTest, PhoneImpulseModeKicksEveryFrameWithoutDrainingTheBar) {
  Application::SetPlatform(RuntimePlatform::Android);
  LoadRig(R"("mode": 1, "value": 2)");
  Frames(1);
  input->NitroDown();
  Frames(30);
  EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
  EXPECT_NEAR(body->velocity().z, 60.0f, 0.5f);  // 2 units/s per frame, 30 frames
  input->NitroUp();
  Frames(10);
  EXPECT_NEAR(body->velocity().z, 60.0f, 0.5f);
}

TEST_F(NitroTest, KeyboardHoldingNDrainsStopsWhenEmptyAndRefillsAsOnPhones) {
  Application::SetPlatform(RuntimePlatform::Linux);
  LoadRig();
  Frames(1);
  Input::FeedKey(KeyCode::N, true);
  RunSeconds(2.0);
  EXPECT_NEAR(bar->fillAmount, 1.0f - 0.175f * 2.0f, 0.01f);
  EXPECT_TRUE(nitro->isNitro);
  EXPECT_TRUE(BurnersShown());
  EXPECT_FLOAT_EQ(cam->fieldOfView, 75.0f);

  // Empty after about 5.7 s: the boost stops though N is still held.
  const double empty = RunUntil([&] { return !nitro->isNitro; }, 6.0);
  EXPECT_NEAR(empty, 1.0 / 0.175 - 2.0, 0.1);
  EXPECT_LE(bar->fillAmount, 0.01f);
  EXPECT_FALSE(BurnersShown());
  // Three seconds after the last boost the bar refills at a tenth per second; while N stays held
  // the refilled bar does not boost until N is pressed again.
  const float v = body->velocity().z;
  RunSeconds(2.5);
  EXPECT_LE(bar->fillAmount, 0.01f);
  RunSeconds(1.5);
  EXPECT_NEAR(bar->fillAmount, 0.1f, 0.02f);
  EXPECT_FALSE(nitro->isNitro);
  EXPECT_LT(body->velocity().z - v, 0.5f);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f);
  Input::FeedKey(KeyCode::N, false);
  Frames(1);
  Input::FeedKey(KeyCode::N, true);
  RunSeconds(0.2);
  EXPECT_TRUE(nitro->isNitro);
}

TEST_F(NitroTest, KeyboardPlatformsBoostWhileTheOnScreenButtonIsHeld) {
  Application::SetPlatform(RuntimePlatform::Linux);
  LoadRig();
  Frames(1);
  input->NitroDown();  // a click on the on-screen button, as a key press would
  RunSeconds(1.0);
  EXPECT_LT(bar->fillAmount, 1.0f);
  EXPECT_TRUE(nitro->isNitro);
  EXPECT_GT(body->velocity().magnitude(), 1.0f);
  input->NitroUp();
  Frames(2);
  EXPECT_FALSE(nitro->isNitro);
  EXPECT_FALSE(BurnersShown());
}

}  // namespace
}  // namespace wl::test
