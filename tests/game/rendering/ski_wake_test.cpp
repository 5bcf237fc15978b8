// Life on the water behind a ski: the trail lies on the surface behind it and spreads, the spray
// follows the speed, both die away when it stops, a jump ends in a splash, and riding allocates
// nothing once under way.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "game/vehicles/SkiWake.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Water.h"
#include "platform/physics/Waves.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderers.h"
#include "support/AllocCount.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

class SkiWakeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Debug::SetEcho(false);
    Application::SetAssetsPath(std::string(WL_SOURCE_DIR) + "/assets");
    Prefab::ClearCache();
  }
  void TearDown() override {
    EngineTest::TearDown();
    RenderSystem::Get().StopGL();
  }
  // The first vehicle on open water, with a camera behind it.
  void Ride() {
    std::ofstream(dir_ / "sea.json") << R"({"objects": [{"name": "Sea", "components": [{"type": "Water"}]},
      {"name": "Cam", "position": [0, 4, -12], "rotation": [12, 0, 0], "components": [{"type": "Camera"}]}]})";
    std::string error;
    ASSERT_TRUE(SceneManager::LoadSceneFile((dir_ / "sea.json").string(), "test", 0, &error)) << error;
    GameObject* ski =
        Instantiate(Prefab::Load("prefabs/vehicles/vehicle_0.json"), Vector3(0, 0.3f, 0), Quaternion::identity());
    ASSERT_TRUE(ski);
    wake = ski->GetComponent<SkiWake>();
    pc = ski->GetComponent<VehiclePhysicsController>();
    ASSERT_TRUE(wake && pc && wake->wake && wake->leftArm && wake->rightArm && wake->spray && wake->splash);
  }
  SkiWake* wake = nullptr;
  VehiclePhysicsController* pc = nullptr;
};

TEST_F(SkiWakeTest, TrailAndSprayFollowTheSkiAndDieAwayWhenItStops) {
  Ride();
  pc->throttleInput = 1.0f;
  Frames(60 * 4);
  const Transform* ski = wake->transform();
  const auto& trail = wake->wake->positions;
  ASSERT_GE(trail.size(), 6u);
  EXPECT_EQ(static_cast<int>(trail.size()), wake->pointCount());
  // From the stern backwards, on the surface, the newest first.
  const Vector3 local0 = ski->InverseTransformPoint(trail.front());
  EXPECT_NEAR(local0.z, wake->sternZ, 0.3f);
  for (size_t i = 1; i < trail.size(); ++i) {
    EXPECT_LT(ski->InverseTransformPoint(trail[i]).z, ski->InverseTransformPoint(trail[i - 1]).z);
    EXPECT_NEAR(trail[i].y, 0.04f, 1e-3f);
  }
  // The arms of the V spread wider the older the point.
  const auto& l = wake->leftArm->positions;
  const auto& r = wake->rightArm->positions;
  ASSERT_EQ(l.size(), trail.size());
  const float nearGap = (r[1] - l[1]).magnitude(), farGap = (r[l.size() - 1] - l[l.size() - 1]).magnitude();
  EXPECT_GT(farGap, nearGap + 1.0f);
  EXPECT_GT(wake->wake->startColor.a, 0.2f);
  EXPECT_GT(wake->spray->rateOverTime, 0.5f * wake->sprayRate);
  EXPECT_GT(wake->spray->particleCount(), 5);

  pc->throttleInput = 0.0f;
  pc->brakeInput = 1.0f;
  Frames(60 * 8);
  EXPECT_EQ(wake->pointCount(), 0);
  EXPECT_TRUE(wake->wake->positions.empty());
  EXPECT_EQ(wake->spray->rateOverTime, 0.0f);
  EXPECT_EQ(wake->splashes, 0);
}

// The trail is a path on the water: on a swell each of its points lies on the surface where it is
// now, and a reset far away drops the old trail instead of drawing it across the sea.
TEST_F(SkiWakeTest, TheTrailLiesOnTheMovingSurfaceAndAResetStartsItAgain) {
  Ride();
  Water* sea = GameObject::Find("Sea")->GetComponent<Water>();
  sea->swell = 2.0f;
  sea->length = 3.0f;
  RenderSystem::Get().SetListUnseenFrames(true);  // the frames are looked at
  pc->throttleInput = 1.0f;
  Frames(60 * 3);
  const auto& trail = wake->wake->positions;
  ASSERT_GE(trail.size(), 6u);
  for (size_t i = 0; i < trail.size(); ++i)
    EXPECT_NEAR(trail[i].y, sea->SurfaceHeightAt(trail[i].x, trail[i].z, WaveClock(Time::time())) + 0.04f, 1e-3f)
        << "point " << i << " on the surface as it is now";

  // Reset far off: the trail starts again there.
  Rigidbody* rb = pc->GetComponent<Rigidbody>();
  rb->transform()->SetPosition({400.0f, 0.3f, 400.0f});
  Frames(2);
  for (const Vector3& p : wake->wake->positions)
    EXPECT_LT((Vector3(p.x, 0, p.z) - Vector3(400.0f, 0, 400.0f)).magnitude(), 30.0f)
        << "nothing left of the old trail";
}

TEST_F(SkiWakeTest, ComingDownFromAJumpSplashesOnce) {
  Ride();
  Frames(30);
  auto* body = wake->GetComponent<Rigidbody>();
  body->MovePosition(Vector3(0, 5, 0));
  Frames(5);
  EXPECT_GT(wake->airTime, 0.0f);
  for (int f = 0; f < 180 && wake->splashes == 0; ++f) Frames(1);
  EXPECT_EQ(wake->splashes, 1);
  EXPECT_GT(wake->splash->particleCount(), 10);
  EXPECT_NEAR(wake->splash->transform()->position().y, 0.1f, 1e-3f);
  Frames(120);  // bobbing on the water afterwards is no second landing
  EXPECT_EQ(wake->splashes, 1);
}

// Straight into a wall: the knock throws spray from the bow.
TEST_F(SkiWakeTest, AKnockThrowsSprayFromTheBow) {
  Ride();
  auto* wall = GameObject::Find("Sea")->AddComponent<BoxCollider>();
  wall->center = Vector3(0, 0, 40);
  wall->size = Vector3(40, 10, 2);
  pc->throttleInput = 1.0f;
  for (int f = 0; f < 600 && pc->impacts == 0; ++f) Frames(1);
  ASSERT_EQ(pc->impacts, 1);
  Frames(1);
  EXPECT_EQ(wake->knockSprays, 1);
  EXPECT_GT(wake->splash->particleCount(), 5);
  EXPECT_GT(wake->splash->transform()->position().z, wake->transform()->position().z);  // at the bow
  EXPECT_EQ(wake->splashes, 0);                                                         // no landing
}

TEST_F(SkiWakeTest, RidingAllocatesNothingOnceUnderWayHeadlessAndDrawn) {
  for (bool gl : {false, true}) {
    SCOPED_TRACE(gl ? "OpenGL" : "null backend");
    if (gl) {
      std::string error;
      ASSERT_TRUE(RenderSystem::Get().StartOffscreen(true, error)) << error;
    }
    Ride();
    pc->throttleInput = 1.0f;
    pc->steerInput = 0.4f;
    Frames(60 * 3);
    const long long before = wl::alloc::count.load();
    Frames(120);
    EXPECT_EQ(wl::alloc::count.load() - before, 0);
    EXPECT_GE(wake->pointCount(), 6);
  }
}

}  // namespace
}  // namespace wl::test
