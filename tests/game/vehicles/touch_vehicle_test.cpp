// The touch vehicle controller on a vehicle driven by the wheeled physics component (collision
// spray, spin-out, bobbing, the steering keys, the relay of the race's inputs), the choice of
// on-screen steering, the pad's rumble, and the two cameras.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/camera/CamRotate.h"
#include "game/camera/CamerFollow.h"
#include "game/vehicles/M_VehicleController.h"
#include "game/vehicles/TouchControls.h"
#include "game/vehicles/VehicleStandardInput.h"
#include "packages/vehicles/VehicleControl.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/Time.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

class TouchVehicleTest : public EngineTest {
 protected:
  void TearDown() override {
    Input::FeedGamepad(false, {}, {});
    EngineTest::TearDown();
  }
  void LoadVehicle() {
    const std::string scene = R"({"objects": [
      {"id": "bike", "name": "Bike", "position": [0, 0, 0], "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "BoxCollider"},
        {"type": "VehiclePhysicsController", "fields": {"drivesHull": false}},
        {"type": "VehicleControl", "fields": {"vehicleMode": 1, "controlMode": 1}},
        {"type": "M_VehicleController", "fields": {"psCollision": {"ref": "spray"},
          "coinParticle": {"ref": "coins"}, "hitMovePos": {"ref": "hit"}}}],
       "children": [{"name": "Hull", "scale": [1, 2, 1]},
         {"id": "spray", "name": "Spray", "components": [{"type": "ParticleSystem", "fields": {
           "loop": false, "playOnAwake": false, "rateOverTime": 0, "bursts": [{"time": 0, "count": 10}]}}]},
         {"id": "coins", "name": "Coins"}, {"id": "hit", "name": "HitMovePos", "position": [0, 0, 10]}]},
      {"id": "other", "name": "Other", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]}]})";
    std::string error;
    ASSERT_TRUE(LoadScene(scene, &error)) << error;
    mvc = FindObjectOfType<M_VehicleController>();
    vc = FindObjectOfType<VehicleControl>();
    pc = FindObjectOfType<VehiclePhysicsController>();
    other = GameObject::Find("Other");
    ASSERT_TRUE(mvc && vc && pc && other);
    Frames(1);
    hull = mvc->body.get();
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->gameObject()->name(), "Hull");
  }
  // A collision report from `other` under this tag at this speed reading.
  void Hit(const std::string& tag, float speed, Vector3 point = {1, 2, 3}) {
    other->SetTag(tag);
    Collision c;
    c.collider = other->GetComponent<Collider>();
    c.gameObject = other;
    c.transform = other->transform();
    ContactPoint p;
    p.point = point;
    c.contacts.push_back(p);
    vc->speed = speed;
    mvc->OnCollisionEnter(c);
  }
  M_VehicleController* mvc = nullptr;
  VehicleControl* vc = nullptr;
  VehiclePhysicsController* pc = nullptr;
  GameObject* other = nullptr;
  Transform* hull = nullptr;
};

TEST_F(TouchVehicleTest, GroundTagsThrowNoSprayAndOnlyAHurdleHitAtSpeedSpinsOut) {
  struct Case {
    const char* tag;
    float speed;
    bool spray, spin;
  };
  const Case cases[] = {
      {"Road", 80, false, false},       {"Grass", 80, false, false},     {"Sand", 80, false, false},
      {"Snow", 80, false, false},       {"Props", 80, true, false},      {"Untagged", 10, true, false},
      {"RightHurdle", 50, true, false}, {"LeftHurdle", 40, true, false}, {"LeftHurdle", 80, true, true},
      {"RightHurdle", 51, true, true},
  };
  LoadVehicle();
  auto* spray = mvc->psCollision.get();
  EXPECT_FALSE(GameObject::Find("Bike/Coins"));  // hidden when the component starts
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.speed));
    spray->Stop();
    spray->Clear();
    Hit(c.tag, c.speed, {4, 1, 2});
    EXPECT_EQ(spray->isPlaying(), c.spray);
    if (c.spray) {
      EXPECT_EQ(spray->transform()->position(), (Vector3{4, 1, 2}));
    }
    EXPECT_EQ(mvc->spinning(), c.spin);
    Frames(60);  // any spin-out is over
    EXPECT_FALSE(mvc->spinning());
  }
}

TEST_F(TouchVehicleTest, ASpinOutSlidesAwayFromTheHurdleTurnsTheHullRoundAndIgnoresThrottle) {
  LoadVehicle();
  Rigidbody* rb = vc->myRigidbody.get();
  const float yaw0 = hull->eulerAngles().y;
  Hit("RightHurdle", 90);
  ASSERT_TRUE(mvc->spinning());
  EXPECT_TRUE(rb->isKinematic);
  mvc->CarAccelForward(1.0f);
  mvc->CarAccelBack(-1.0f);
  EXPECT_FLOAT_EQ(vc->accelFwd, 0.0f);  // stored as 0 while spinning
  EXPECT_FLOAT_EQ(vc->accelBack, 0.0f);
  Frames(6);  // two steps of 0.01 s wait a frame each at 60 frames per second
  EXPECT_NEAR(Mathf::DeltaAngle(yaw0, hull->eulerAngles().y), 6 * 12.0f, 0.5f);
  EXPECT_EQ(mvc->hitMovePos->parent(), nullptr);  // left behind at its world position
  Frames(30);
  EXPECT_FALSE(mvc->spinning());
  EXPECT_FALSE(rb->isKinematic);
  EXPECT_NEAR(Mathf::DeltaAngle(yaw0, hull->eulerAngles().y), 0.0f, 0.5f);  // a whole turn
  // Slid to the point 10 to the left and 10 ahead (a right-hand hurdle pushes left).
  EXPECT_NEAR(mvc->transform()->position().x, -10.0f, 0.05f);
  EXPECT_NEAR(mvc->transform()->position().z, 10.0f, 0.05f);
  EXPECT_EQ(mvc->hitMovePos->parent(), mvc->transform());
  EXPECT_FLOAT_EQ(vc->accelFwd, 0.0f);  // still 0 until the next press
  mvc->CarAccelForward(1.0f);
  EXPECT_FLOAT_EQ(vc->accelFwd, 1.0f);
}

TEST_F(TouchVehicleTest, ASpinOutCutShortByAPauseLeavesNothingFrozen) {
  LoadVehicle();
  Hit("LeftHurdle", 90);
  Frames(5);
  mvc->gameObject()->SetActive(false);
  EXPECT_FALSE(mvc->spinning());
  EXPECT_FALSE(vc->myRigidbody->isKinematic);
  EXPECT_EQ(mvc->hitMovePos->parent(), mvc->transform());
  mvc->gameObject()->SetActive(true);
  const int cycles = mvc->bobCycles();
  Frames(40);
  EXPECT_GT(mvc->bobCycles(), cycles);  // the bobbing starts again
}

TEST_F(TouchVehicleTest, TheHullBobsThreeStepsUpSixDownThreeUp) {
  LoadVehicle();
  std::vector<float> seen;
  float last = hull->localScale().y;
  for (int i = 0; i < 60 && mvc->bobCycles() < 1; ++i) {
    Frames(1);
    const float y = hull->localScale().y;
    if (y != last) seen.push_back(std::round((y - 2.0f) * 1000.0f));
    last = y;
    EXPECT_FLOAT_EQ(hull->localScale().x, 1.0f);
  }
  EXPECT_EQ(seen, (std::vector<float>{5, 10, 15, 10, 5, 0, -5, -10, -15, -10, -5, 0}));
}

TEST_F(TouchVehicleTest, SteeringKeysAndTheRaceControllersInputsReachThePhysicsComponent) {
  LoadVehicle();
  // Left and right in the same frame: the right press is tested last and wins; a release clears.
  Input::FeedKey(KeyCode::A, true);
  Input::FeedKey(KeyCode::D, true);
  Frames(1);
  EXPECT_FLOAT_EQ(vc->steerAmount, 0.5f);
  Input::FeedKey(KeyCode::A, false);
  Frames(1);
  EXPECT_FLOAT_EQ(vc->steerAmount, 0.0f);
  Input::FeedKey(KeyCode::D, false);
  // The race's input component writes the vehicle controller; this vehicle relays it on.
  pc->throttleInput = 1.0f;
  pc->steerInput = -1.0f;
  Frames(2);
  EXPECT_FLOAT_EQ(vc->accelFwd, 1.0f);
  EXPECT_FLOAT_EQ(vc->steerAmount, -0.5f);
  pc->throttleInput = 0.0f;
  pc->brakeInput = 1.0f;
  Frames(2);
  EXPECT_FLOAT_EQ(vc->accelFwd, 0.0f);
  EXPECT_FLOAT_EQ(vc->accelBack, -1.0f);
}

TEST_F(TouchVehicleTest, TheSteeringKeysRuleHoldsThroughThePhysicsStepsOfARace) {
  // In a race the player's input component relays the axis every physics step; the physics
  // component's applied steering shows what the relay left.
  LoadVehicle();
  ASSERT_NE(mvc->gameObject()->AddComponent<VehicleStandardInput>(), nullptr);
  struct Case {
    const char* what;
    std::vector<KeyCode> down, up;  // pressed together, then released together a frame later
    float steer;
  };
  const Case cases[] = {
      {"left and right together", {KeyCode::A, KeyCode::D}, {}, 0.5f},
      {"left alone", {KeyCode::A}, {}, -0.5f},
      {"right arrow alone", {KeyCode::RightArrow}, {}, 0.5f},
      {"both, then left let go", {KeyCode::A, KeyCode::D}, {KeyCode::A}, 0.0f},
  };
  for (const Case& c : cases) {
    for (KeyCode k : c.down) Input::FeedKey(k, true);
    Frames(1);
    for (KeyCode k : c.up) Input::FeedKey(k, false);
    Frames(40);  // long past the easing of 0.07 per step
    EXPECT_NEAR(vc->steer, c.steer, 1e-4f) << c.what;
    for (KeyCode k : {KeyCode::A, KeyCode::D, KeyCode::RightArrow}) Input::FeedKey(k, false);
    Frames(40);
    EXPECT_NEAR(vc->steer, 0.0f, 1e-4f) << c.what << ", all let go";
  }
  // With no key held the relay drives again (an on-screen steering press).
  mvc->GetComponent<VehicleStandardInput>()->SteerInput(-1.0f);
  Frames(40);
  EXPECT_NEAR(vc->steer, -0.5f, 1e-4f);
}

TEST(TouchControlsRules, TheStoredChoiceAndTheTilt) {
  using T = TouchControls::Type;
  struct Choice {
    int stored;
    bool accelerometer;
    T want;
  };
  for (const Choice& c :
       {Choice{0, true, T::Buttons}, Choice{1, true, T::Tilt}, Choice{1, false, T::Buttons}, Choice{2, false, T::Wheel},
        // out of range: the wheel, as Settings marks it
        Choice{7, true, T::Wheel}, Choice{-1, false, T::Wheel}})
    EXPECT_EQ(TouchControls::Effective(c.stored, c.accelerometer), c.want) << c.stored << " " << c.accelerometer;
  struct Tilt {
    float degrees, want;
  };
  for (const Tilt& t : {Tilt{0, 0}, Tilt{15, 0.5f}, Tilt{-15, -0.5f}, Tilt{30, 1}, Tilt{90, 1}, Tilt{-60, -1}}) {
    const float a = t.degrees * Mathf::Deg2Rad;
    EXPECT_NEAR(TouchControls::TiltSteer({-std::sin(a), std::cos(a), 0.0f}, 30.0f), t.want, 1e-4f) << t.degrees;
  }
  EXPECT_FLOAT_EQ(TouchControls::TiltSteer({0, 0, 1}, 30.0f), 0.0f);  // lying flat
}

TEST_F(TouchVehicleTest, AKnockRumblesAConnectedPadOnce) {
  LoadVehicle();
  auto* rumble = mvc->gameObject()->AddComponent<CollisionRumble>();
  // A knock into a wall, and the same speed onto a ramp's deck (driven over, no knock).
  Collision c, deck;
  c.contacts.push_back({{}, {0, 0.1f, -1}});
  c.relativeVelocity = {0, 0, 40};
  deck.contacts.push_back({{}, {0, 0.97f, -0.2f}});
  deck.relativeVelocity = {0, 0, 40};
  rumble->OnCollisionEnter(c);
  EXPECT_EQ(Input::rumbleCount(), 0);  // no pad
  float axes[static_cast<int>(GamepadAxis::Count)] = {};
  bool buttons[static_cast<int>(GamepadButton::Count)] = {};
  Input::FeedGamepad(true, axes, buttons);
  Frames(30);
  rumble->OnCollisionEnter(deck);
  EXPECT_EQ(Input::rumbleCount(), 0);
  rumble->OnCollisionEnter(c);
  rumble->OnCollisionEnter(c);  // the same knock's other contacts
  EXPECT_EQ(Input::rumbleCount(), 1);
  Frames(30);
  rumble->OnCollisionEnter(c);
  EXPECT_EQ(Input::rumbleCount(), 2);
}

class FollowCameraTest : public EngineTest {
 protected:
  void Load(const std::string& followFields) {
    const std::string scene = R"({"objects": [
      {"id": "t", "name": "Target", "position": [0, 0, 0]},
      {"name": "Cam", "position": [0, 5, -10], "components": [{"type": "CamerFollow", "fields": {)" +
                              followFields + R"(}}]},
      {"id": "rig", "name": "Rig"},
      {"id": "pivot", "name": "Pivot", "components": [{"type": "CamRotate", "fields": {
        "camObj": {"ref": "rig"}, "target": {"ref": "pivot"}, "speed": 30}}]}]})";
    std::string error;
    ASSERT_TRUE(LoadScene(scene, &error)) << error;
    follow = FindObjectOfType<CamerFollow>();
    turntable = FindObjectOfType<CamRotate>();
    target = GameObject::Find("Target")->transform();
  }
  CamerFollow* follow = nullptr;
  CamRotate* turntable = nullptr;
  Transform* target = nullptr;
};

TEST_F(FollowCameraTest, TheKeyCyclesChaseAndOrbitAndLeavesFixedForGood) {
  Load(R"("mode": 0, "target": {"ref": "t"})");
  std::vector<CamerFollow::Mode> seen;
  for (int i = 0; i < 3; ++i) {
    Input::FeedKeyPress(KeyCode::C);
    Frames(1);
    seen.push_back(follow->mode);
  }
  using M = CamerFollow::Mode;
  EXPECT_EQ(seen, (std::vector<M>{M::SmoothFollow, M::MouseOrbit, M::SmoothFollow}));
  follow->CameraButtonClicked();
  EXPECT_EQ(follow->mode, M::MouseOrbit);
}

TEST_F(FollowCameraTest, WithoutATargetTheCameraStaysPutInEveryMode) {
  Load(R"("mode": 1)");
  const Vector3 p = follow->transform()->position();
  for (int m = 0; m < 3; ++m) {
    follow->mode = static_cast<CamerFollow::Mode>(m);
    Input::FeedMouseDelta({30, 30});
    Frames(10);
    EXPECT_EQ(follow->transform()->position(), p) << m;
  }
}

TEST_F(FollowCameraTest, TheChaseKeepsItsHeadingForAStillTargetAndSwingsRoundWhenItReverses) {
  Load(R"("mode": 1, "target": {"ref": "t"})");
  for (int i = 0; i < 120; ++i) {
    target->SetPosition(target->position() + Vector3{0, 0, 0.3f});  // 18 units a second along +z
    Frames(1);
  }
  EXPECT_NEAR(follow->m_smoothTargetAngle, 0.0f, 0.5f);
  EXPECT_LT(follow->transform()->position().z, target->position().z - 8.0f);  // behind it
  Frames(120);                                                                // standing still: the heading stays
  EXPECT_NEAR(follow->m_smoothTargetAngle, 0.0f, 0.5f);
  for (int i = 0; i < 240; ++i) {
    target->SetPosition(target->position() - Vector3{0, 0, 0.3f});
    Frames(1);
  }
  EXPECT_NEAR(std::fabs(follow->m_smoothTargetAngle), 180.0f, 1.0f);
  EXPECT_GT(follow->transform()->position().z, target->position().z + 8.0f);  // behind it again
}

TEST_F(FollowCameraTest, TheOrbitClampsItsDistanceAndPitch) {
  Load(R"("mode": 2, "target": {"ref": "t"})");
  Input::FeedScroll(-20.0f);            // far out
  Input::FeedMouseDelta({0, -500.0f});  // pitch far up
  Frames(1);
  EXPECT_FLOAT_EQ(follow->orbitSettings.distance, 50.0f);
  EXPECT_FLOAT_EQ(follow->m_orbitY, 80.0f);
  Input::FeedScroll(20.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(follow->orbitSettings.distance, 5.0f);
  Frames(240);
  EXPECT_NEAR((follow->transform()->position() - target->position()).magnitude(), 5.0f, 0.05f);
}

TEST_F(FollowCameraTest, TheTurntableSpinsSlowlyAndByDragsThatNeverJump) {
  Load(R"("mode": 0)");
  Transform* pivot = turntable->transform();
  Frames(60);
  EXPECT_NEAR(Mathf::DeltaAngle(0.0f, pivot->eulerAngles().y), 30.0f, 0.6f);
  // The rig follows the pivot's turn smoothly, trailing by speed / 10 degrees.
  EXPECT_NEAR(Mathf::DeltaAngle(turntable->camObj->eulerAngles().y, pivot->eulerAngles().y), 3.0f, 0.3f);
  Input::FeedPointer(0, {900, 300}, false);  // the pointer rests far away
  Frames(1);
  const float before = pivot->eulerAngles().y;
  Input::FeedPointer(0, {100, 300}, true);  // the frame it goes down spins nothing
  Frames(1);
  EXPECT_NEAR(Mathf::DeltaAngle(before, pivot->eulerAngles().y), 0.0f, 1e-3f);
  Input::FeedPointer(0, {150, 300}, true);  // 50 pixels: 10 degrees
  Frames(1);
  EXPECT_NEAR(Mathf::DeltaAngle(before, pivot->eulerAngles().y), 10.0f, 1e-2f);
  Input::FeedPointer(0, {150, 300}, false);
}

}  // namespace
}  // namespace wl::test
