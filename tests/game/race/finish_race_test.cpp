// A race of the real game scene to its finish, the autopilot riding: at the line the banner shows
// and the race screen goes, the race end camera looks at the bike, the slow motion is over before
// the result panel, and the panel comes within 1.5 s of play.
#include <cmath>

#include "game/race/GameManager.h"
#include "game/ui/MenuSession.h"
#include "platform/core/Time.h"

namespace wl::test {
namespace {

class FinishRaceTest : public MenuSession {};

TEST_F(FinishRaceTest, TheFirstCheckpointLevelEndsWithItsFinishMoment) {
  // The store first, from a short menu run; then the race.
  Start(
      R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1, "Mode": 1, "CurrentLevel": 0}}, {"frame": 2, "quit": true}])");
  Frames(4);
  autopilot = true;
  Start("[]", "game");
  int frames = 0;
  while (!Active("Canvas/FinishBanner") && frames < 60 * 90 && Frames(1)) ++frames;
  ASSERT_TRUE(Active("Canvas/FinishBanner")) << "no finish within 90 s";
  EXPECT_GT(frames, 60 * 8) << "the countdown and a ride come first";
  EXPECT_FALSE(Active("Canvas/Gameplay")) << "the race screen goes at the line";
  EXPECT_LT(Time::timeScale(), 1.0f) << "the crossing is slowed";
  EXPECT_TRUE(Active("FinishFireworks"));

  GameManager* gm = GameManager::instance.get();
  ASSERT_TRUE(gm && gm->vehicleTransform);
  Transform* rig = Obj("VehicleCamera")->transform();
  int after = 0, restoredAt = -1;
  while (!Active("Canvas/CompletePanel") && after < 180 && Frames(1)) {
    ++after;
    if (restoredAt < 0 && Time::timeScale() == 1.0f) restoredAt = after;
    if (!Active("Canvas/CompletePanel")) {
      const Vector3 toBike = gm->vehicleTransform->position() - rig->position();
      EXPECT_GT(Vector3::Dot(rig->forward(), toBike.normalized()), 0.95f) << "frame " << after << ": the bike in view";
      EXPECT_LT(toBike.magnitude(), 12.0f) << "frame " << after;
    }
  }
  ASSERT_TRUE(Active("Canvas/CompletePanel"));
  EXPECT_LE(after, 90) << "the panel within 1.5 s of the line";
  ASSERT_GT(restoredAt, 0);
  EXPECT_LT(restoredAt, after) << "normal speed before the panel";
  Frames(1);
  EXPECT_FALSE(Active("Canvas/FinishBanner"));
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace wl::test
