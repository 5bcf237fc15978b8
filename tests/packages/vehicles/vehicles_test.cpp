// The water, floating hulls and the vehicle package: speeds, handling, limits, reset and respawn,
// jumps, cameras and shattering.
#include <cmath>
#include <string_view>
#include <vector>

#include "packages/fracture/MeshFracture.h"
#include "packages/vehicles/VehicleCameras.h"
#include "packages/vehicles/VehicleControl.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/physics/PhysicsTest.h"
#include "platform/physics/Waves.h"

namespace wl::test {
namespace {

// Counts calls; the target of splash reports.
class Counter : public Behaviour {
  WL_COMPONENT(Counter, Behaviour)
 public:
  int count = 0;
  void Add() { ++count; }
};
WL_REGISTER(Counter) { r.Method("Add", &Counter::Add); }

// Shatters whatever tagged "Props" it runs into.
class Smasher : public Behaviour {
  WL_COMPONENT(Smasher, Behaviour)
 public:
  int pieces = 0;
  void OnTriggerEnter(Collider* other) override {
    if (other->CompareTag("Props")) pieces += MeshFracture::Shatter(other->gameObject());
  }
};
WL_REGISTER(Smasher) {}

const char* kWater = R"({"id": "water", "name": "Water", "components": [{"type": "Water"}, {"type": "Counter"}]})";

// A jet ski hull at (x, 0.3, z) heading along +z, with optional tuning fields.
std::string Ski(const std::string& name, float x, float z, const std::string& tuning = "",
                const std::string& controller = "VehiclePhysicsController", const std::string& more = "") {
  char buf[1024];
  std::snprintf(buf, sizeof buf, R"({"id": "%s", "name": "%s", "position": [%g, 0.3, %g], "components": [
      {"type": "BoxCollider", "fields": {"size": [2.4, 1.2, 6]}},
      {"type": "Rigidbody", "fields": {"mass": 200, "angularDrag": 0.5}},
      {"type": "%s", "fields": {"tuning": {%s}%s}}]})",
                name.c_str(), name.c_str(), x, z, controller.c_str(), tuning.c_str(), more.c_str());
  return buf;
}

std::string Scene(const std::vector<std::string>& objects) {
  std::string s = R"({"name": "test", "objects": [)";
  for (size_t i = 0; i < objects.size(); ++i) s += (i ? "," : "") + objects[i];
  return s + "]}";
}

float Yaw(Transform* t) { return std::atan2(t->forward().x, t->forward().z) * Mathf::Rad2Deg; }

class VehicleTest : public PhysicsTest {
 protected:
  VehiclePhysicsController* Ctl(const std::string& name) { return Get<VehiclePhysicsController>(name); }
};

TEST_F(VehicleTest, WaterFloatsBodiesAtTheirDepthAndReportsSplashes) {
  Load(Scene(
      {R"({"id": "water", "name": "Water", "position": [0, 2, 0], "components": [{"type": "Water", "fields": {"level": 1}}, {"type": "Counter"}]})",
       R"({"name": "Crate", "position": [0, 9, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"},
                  {"type": "Buoyancy", "fields": {"draft": 1, "buoyancy": 2,
                   "onSplash": {"target": {"ref": "water"}, "component": "Counter", "method": "Add"}}}]})",
       R"({"name": "Float", "position": [5, 2.5, 0], "components": [{"type": "SphereCollider"}, {"type": "Rigidbody"},
                  {"type": "Buoyancy", "fields": {"draft": 1, "buoyancy": 4}}]})"}));
  float level = 0;
  ASSERT_TRUE(Physics::WaterLevel(level));
  EXPECT_EQ(level, 3.0f);  // the object's height plus its level
  Steps(300);
  // Full lift at a depth of 1 and twice the weight: it rests half a unit down, and stays put.
  EXPECT_NEAR(Find("Crate")->transform()->position().y, 2.5f, 0.03f);
  EXPECT_LT(Get<Rigidbody>("Crate")->velocity().magnitude(), 0.05f);
  EXPECT_NEAR(Find("Float")->transform()->position().y, 2.75f, 0.03f);
  EXPECT_EQ(Get<Counter>("Water")->count, 1);  // the drop splashed once; the bobbing never again
  EXPECT_EQ(Get<Buoyancy>("Crate")->splashCount, 1);
  EXPECT_EQ(Get<Buoyancy>("Float")->splashCount, 0);  // set down gently

  // Without water nothing floats.
  Find("Water")->SetActive(false);
  Steps(30);
  EXPECT_FALSE(Physics::WaterLevel(level));
  EXPECT_LT(Find("Crate")->transform()->position().y, 0.0f);
}

TEST_F(VehicleTest, FullThrottleSettlesAtTheTunedTopSpeed) {
  Load(Scene({kWater, Ski("slow", 0, 0, R"("topSpeed": 60, "acceleration": 15)"), Ski("fast", 200, 0),
              Ski("nitro", 400, 0), Ski("back", 600, 0)}));
  for (const char* n : {"slow", "fast", "nitro"}) Ctl(n)->throttleInput = 1;
  Ctl("back")->throttleInput = -1;
  float slowAt50 = -1, fastAt50 = -1;
  for (int i = 0; i < 750; ++i) {
    // The nitro's push: 10 units per second squared along the hull.
    Get<Rigidbody>("nitro")->AddRelativeForce({0, 0, 10}, ForceMode::Acceleration);
    Steps(1);
    if (slowAt50 < 0 && Ctl("slow")->speed >= 50) slowAt50 = i * 0.02f;
    if (fastAt50 < 0 && Ctl("fast")->speed >= 50) fastAt50 = i * 0.02f;
  }
  EXPECT_NEAR(Ctl("slow")->speed, 60.0f, 1.2f);
  EXPECT_NEAR(Ctl("fast")->speed, 85.0f, 1.7f);
  EXPECT_GT(Ctl("nitro")->speed, 95.0f);  // the props volume stretches between 90 and 120
  EXPECT_LT(Ctl("nitro")->speed, 115.0f);
  EXPECT_NEAR(Ctl("back")->speed, -21.0f, 1.0f);  // about a quarter of the top speed
  EXPECT_GT(fastAt50, 0.0f);
  EXPECT_LT(fastAt50, slowAt50 * 0.6f);  // more acceleration gets there much sooner
  // Still on course, level and afloat.
  Transform* t = Find("fast")->transform();
  EXPECT_NEAR(t->position().x, 200.0f, 1.0f);
  EXPECT_NEAR(t->position().y, 0.3f, 0.4f);
  EXPECT_GT(t->up().y, 0.98f);
  EXPECT_TRUE(Ctl("fast")->inWater);
}

TEST_F(VehicleTest, SteeringLeansIntoTheTurnTheHandbrakeCarvesAndBrakesDiffer) {
  Load(Scene({kWater, Ski("turn", 0, 0), Ski("carve", 300, 0), Ski("soft", 600, 0, R"("brakeDeceleration": 20)"),
              Ski("hard", 900, 0, R"("brakeDeceleration": 60)")}));
  for (const char* n : {"turn", "carve", "soft", "hard"}) Ctl(n)->throttleInput = 1;
  Steps(200);
  const float yaw0 = Yaw(Find("turn")->transform()), yawCarve0 = Yaw(Find("carve")->transform());
  Ctl("turn")->steerInput = 1;
  Ctl("carve")->steerInput = 1;
  Ctl("carve")->handbrakeInput = 1;
  for (const char* n : {"soft", "hard"}) {
    Ctl(n)->throttleInput = 0;
    Ctl(n)->brakeInput = 1;
  }
  const Vector3 soft0 = Find("soft")->transform()->position(), hard0 = Find("hard")->transform()->position();
  Steps(40);
  const float turned = Mathf::DeltaAngle(yaw0, Yaw(Find("turn")->transform()));
  const float carved = Mathf::DeltaAngle(yawCarve0, Yaw(Find("carve")->transform()));
  EXPECT_GT(turned, 30.0f);                                                            // to the right
  EXPECT_GT(carved, turned * 1.4f);                                                    // sharper with the handbrake
  EXPECT_LT(Ctl("carve")->speed, Ctl("turn")->speed);                                  // and it bleeds speed
  EXPECT_LT(Find("turn")->transform()->right().y, -std::sin(10.0f * Mathf::Deg2Rad));  // right side down
  Steps(200);
  EXPECT_NEAR(Ctl("soft")->speed, 0.0f, 0.5f);
  EXPECT_NEAR(Ctl("hard")->speed, 0.0f, 0.5f);
  const float softRun = (Find("soft")->transform()->position() - soft0).magnitude();
  const float hardRun = (Find("hard")->transform()->position() - hard0).magnitude();
  EXPECT_LT(hardRun, softRun * 0.6f);
}

TEST_F(VehicleTest, ResetPutsItUprightWhereItIsAndRespawnReturnsToTheLastCheckpoint) {
  Load(Scene(
      {kWater, Ski("ski", 0, -40),
       R"({"name": "Gate", "tag": "Waypoint", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [20, 4, 2]}}]})",
       R"({"name": "Ring", "tag": "Coin", "position": [0, 1, 60], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [20, 4, 2]}}]})"}));
  auto* ctl = Ctl("ski");
  Transform* t = Find("ski")->transform();
  auto* rb = Get<Rigidbody>("ski");
  const float rest = hull::RestHeight(*Get<Buoyancy>("ski"));

  // Before any checkpoint the respawn is the start.
  Steps(5);
  t->SetPositionAndRotation({30, 2, 30}, Quaternion::Euler(0, 45, 70));
  ctl->Respawn();
  Steps(1);
  EXPECT_NEAR(t->position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(t->position().z, -40.0f, 1e-3f);
  EXPECT_NEAR(Yaw(t), 0.0f, 0.5f);

  // Through the gate heading slightly right of +z, then on through a ring that is no checkpoint.
  t->SetRotation(Quaternion::Euler(0, 10, 0));
  ctl->throttleInput = 1;
  Steps(250);
  ASSERT_TRUE(ctl->hasRespawnPoint());
  EXPECT_GT(t->position().z, 70.0f);

  // Capsized and drifting: reset rights it on the spot, keeping its heading.
  const float heading = Yaw(t);
  t->SetRotation(Quaternion::Euler(0, heading, 100));
  Steps(1);
  const Vector3 here = t->position();
  ctl->ResetVehicle();
  EXPECT_NEAR(t->position().x, here.x, 1e-3f);
  EXPECT_NEAR(t->position().z, here.z, 1e-3f);
  EXPECT_NEAR(t->position().y, rest, 1e-4f);
  EXPECT_GT(t->up().y, 0.9999f);
  EXPECT_NEAR(Mathf::DeltaAngle(heading, Yaw(t)), 0.0f, 0.5f);
  EXPECT_EQ(rb->velocity(), Vector3::zero());

  // Respawn: at the gate, facing the way it went through, still and afloat.
  ctl->throttleInput = 0;
  ctl->Respawn();
  EXPECT_NEAR(t->position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(t->position().z, 0.0f, 1e-3f);
  EXPECT_NEAR(t->position().y, rest, 1e-4f);
  EXPECT_NEAR(Yaw(t), 10.0f, 2.0f);
  EXPECT_EQ(rb->angularVelocity(), Vector3::zero());
  Steps(50);
  EXPECT_NEAR(t->position().y, rest, 0.05f);  // it was put down at its floating height
  EXPECT_LT(rb->velocity().magnitude(), 0.2f);
}

TEST_F(VehicleTest, VehicleControlReadsTheDriverCapsItsReadingAndEasesTouchSteering) {
  Load(Scene({kWater, Ski("ai", 0, 0, "", "VehicleControl", R"(, "carSetting": {"LimitForwardSpeed": 60})"),
              Ski("cruise", 300, 0, "", "VehicleControl"),
              Ski("touch", 600, 0, "", "VehicleControl", R"(, "vehicleMode": 1, "controlMode": 1)")}));
  for (const char* n : {"ai", "cruise"}) Find(n)->AddComponent<VehicleAIInput>();
  auto* ai = Get<VehicleControl>("ai");
  auto* touch = Get<VehicleControl>("touch");
  ASSERT_EQ(touch->vehicleMode, VehicleMode::Player);
  ASSERT_EQ(ai->carSetting.LimitForwardSpeed, 60.0f);
  Get<VehicleAIInput>("ai")->AIAccel = 1;
  Get<VehicleAIInput>("cruise")->AIAccel = 0.2f;  // the driver's cruising throttle

  float highest = 0;
  for (int i = 0; i < 400; ++i) {
    const float before = Get<Rigidbody>("ai")->velocity().magnitude();
    Steps(1);
    EXPECT_FLOAT_EQ(ai->speed, before * 2.7f);  // the reading of this step
    highest = std::max(highest, ai->speed);
  }
  EXPECT_GT(ai->speed, 59.0f);
  EXPECT_LT(highest, 60.2f);  // no drive at or above the limit
  EXPECT_GT(Get<VehicleControl>("cruise")->speed, 20.0f);
  EXPECT_LT(Get<VehicleControl>("cruise")->speed, 250.0f);

  // Positive steering turns right; a brake request stops it.
  Get<VehicleAIInput>("ai")->AISteer = 65.0f / 60.0f;
  Steps(50);
  EXPECT_EQ(ai->steer, 1.0f);
  EXPECT_GT(Yaw(Find("ai")->transform()), 20.0f);
  Get<VehicleAIInput>("ai")->AIBrake = true;
  Get<VehicleAIInput>("ai")->AIAccel = 0;
  Steps(150);
  EXPECT_LT(ai->speed, 3.0f);

  // Touch control: the steering moves 0.07 a step towards the request.
  touch->steerAmount = 1;
  Steps(1);
  EXPECT_FLOAT_EQ(touch->steer, 0.07f);
  Steps(4);
  EXPECT_FLOAT_EQ(touch->steer, 0.35f);
  touch->steerAmount = -1;
  Steps(2);
  EXPECT_FLOAT_EQ(touch->steer, 0.21f);
  Steps(30);
  EXPECT_EQ(touch->steer, -1.0f);
  // Reverse request while still: backwards; forward request wins when both are held.
  touch->steerAmount = 0;
  touch->accelBack = -1;
  Steps(100);
  EXPECT_LT(hull::ForwardSpeed(*Get<Rigidbody>("touch")), -5.0f);
  touch->accelFwd = 1;
  Steps(150);
  EXPECT_GT(hull::ForwardSpeed(*Get<Rigidbody>("touch")), 20.0f);

  // Disabled, it no longer drives (and still floats).
  touch->SetEnabled(false);
  Get<Rigidbody>("touch")->drag = 5;
  Steps(150);
  EXPECT_LT(Get<Rigidbody>("touch")->velocity().magnitude(), 0.4f);
  EXPECT_GT(Find("touch")->transform()->position().y, -0.5f);
}

TEST_F(VehicleTest, RampJumpLandsBackOnTheWaterWithASplash) {
  Load(Scene(
      {kWater, Ski("ski", 0, -100),
       R"({"name": "Ramp", "position": [0, 0.3, 40], "rotation": [-15, 0, 0], "components": [{"type": "BoxCollider", "fields": {"size": [12, 1, 16]}}]})"}));
  Get<Buoyancy>("ski")->onSplash.target = Get<Counter>("Water");
  Get<Buoyancy>("ski")->onSplash.method = TypeOf<Counter>().FindMethod("Add");
  Ctl("ski")->throttleInput = 1;
  Transform* t = Find("ski")->transform();
  float peak = 0, landedAt = -1;
  for (int i = 0; i < 500; ++i) {
    Steps(1);
    peak = std::max(peak, t->position().y);
    if (landedAt < 0 && Get<Counter>("Water")->count > 0) landedAt = t->position().z;
  }
  EXPECT_GT(peak, 4.0f);
  EXPECT_GT(landedAt, 60.0f);  // well beyond the ramp
  EXPECT_EQ(Get<Counter>("Water")->count, 1);
  EXPECT_TRUE(Ctl("ski")->inWater);
  EXPECT_NEAR(t->position().y, 0.3f, 0.4f);
  EXPECT_GT(t->up().y, 0.97f);
  EXPECT_GT(Ctl("ski")->speed, 60.0f);
}

// On a swell a floating hull rides the same surface the water draws: its float points sample the
// wave function where they are, so it rises and falls with the surface under them (bridging the
// short ripples) and its nose follows the slope along it. A calm sea (swell 0) is the flat plane.
TEST_F(VehicleTest, AHullRidesTheSwellOfTheSharedWaveFunction) {
  for (float swell : {0.0f, 2.0f}) {
    SCOPED_TRACE(swell);
    Load(Scene({kWater, Ski("ski", 3, 7)}));
    Get<Water>("Water")->swell = swell;
    Transform* t = Find("ski")->transform();
    Steps(100);
    float lo = 1e9f, hi = -1e9f, sLo = 1e9f, sHi = -1e9f, dLo = 1e9f, dHi = -1e9f, pitchAgree = 0, pitchSteps = 0;
    for (int i = 0; i < 300; ++i) {
      Steps(1);
      const Vector3 p = t->position();
      // What it floats on: the surface under its float points, on average.
      float surface = 0.0f;
      const auto& points = Get<Buoyancy>("ski")->floatPoints;
      for (const Vector3& fp : points) {
        const Vector3 at = t->TransformPoint(fp);
        surface += Get<Water>("Water")->SurfaceHeightAt(at.x, at.z, WaveClock(Time::time())) / points.size();
      }
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
      sLo = std::min(sLo, surface);
      sHi = std::max(sHi, surface);
      dLo = std::min(dLo, p.y - surface);
      dHi = std::max(dHi, p.y - surface);
      const Vector3 f = t->forward();
      const Vector2 g = WaveSlope(p.x, p.z, WaveClock(Time::time()));
      const float uphill = (g.x * f.x + g.y * f.z) * swell;  // the surface's rise along the hull
      if (std::fabs(uphill) > 0.3f) {
        pitchSteps += 1;
        pitchAgree += (f.y > 0) == (uphill > 0) ? 1 : 0;
      }
    }
    if (swell == 0.0f) {
      EXPECT_LT(hi - lo, 0.05f) << "a flat calm";
    } else {
      EXPECT_GT(hi - lo, 0.7f * (sHi - sLo)) << "lifted and lowered with the surface under it";
      EXPECT_LT(dHi - dLo, 0.5f * (sHi - sLo)) << "never far from it";
      ASSERT_GT(pitchSteps, 20);
      EXPECT_GT(pitchAgree / pitchSteps, 0.75f) << "nose up where the surface rises ahead";
    }
  }
}

// A hull floats on exactly the wave function: every float point's sampled surface is the mean
// surface plus the swell times the shared sum of waves (stretched by the sea state's length) at
// that point, at the clock the step read, on calm, moderate and choppy seas alike.
TEST_F(VehicleTest, EachFloatPointSamplesTheWaveFunctionWhereItIs) {
  struct Sea {
    float swell, length;
  };
  for (const Sea& sea : {Sea{0.0f, 1.0f}, Sea{1.5f, 2.0f}, Sea{3.0f, 4.5f}}) {
    SCOPED_TRACE(::testing::Message() << "swell " << sea.swell << " length " << sea.length);
    Load(Scene({kWater, Ski("ski", 3, 7)}));
    Water* water = Get<Water>("Water");
    water->swell = sea.swell;
    water->length = sea.length;
    water->level = 0.25f;
    const Buoyancy* b = Get<Buoyancy>("ski");
    Ctl("ski")->throttleInput = 1.0f;  // under way, so the points cross the waves too
    float spread = 0.0f;
    for (int i = 0; i < 120; ++i) {
      Steps(1);
      ASSERT_EQ(b->sampleCount(), 4);
      float lo = 1e9f, hi = -1e9f;
      for (int k = 0; k < b->sampleCount(); ++k) {
        const Buoyancy::Sample& at = b->sample(k);
        const float want = 0.25f +
                           sea.swell * WaveHeight(at.point.x, at.point.z, b->sampledClock(), kWaveCount, sea.length);
        ASSERT_NEAR(at.surface, want, 1e-5f) << "point " << k << " step " << i;
        lo = std::min(lo, at.surface);
        hi = std::max(hi, at.surface);
      }
      spread = std::max(spread, hi - lo);
    }
    if (sea.swell == 0.0f)
      EXPECT_EQ(spread, 0.0f) << "a calm is one flat plane";
    else
      EXPECT_GT(spread, 0.2f) << "the bow and the stern sit on different parts of a wave";
  }
}

// A bike at speed leaves a wake that rocks another bike crossing it, on a calm sea too: the one
// floating beside the line heaves and rolls once the other has passed, and not at all when it
// passed far off. A hull's own wake never lifts it (a lone bike at speed runs level).
TEST_F(VehicleTest, AnotherBikesWakeRocksABikeThatLiesAcrossIt) {
  for (float off : {6.0f, 80.0f}) {
    SCOPED_TRACE(off);
    Load(Scene({kWater, Ski("runner", off, -60), Ski("floater", 0, 40)}));
    Transform* floater = Find("floater")->transform();
    Steps(50);  // both settled
    const float rest = floater->position().y;
    Ctl("runner")->throttleInput = 1.0f;
    float heave = 0.0f, roll = 0.0f, runnerPitch = 0.0f;
    for (int i = 0; i < 250; ++i) {
      Steps(1);
      heave = std::max(heave, std::fabs(floater->position().y - rest));
      roll = std::max(roll, std::fabs(floater->right().y));
      if (Ctl("runner")->speed > 40.0f)
        runnerPitch = std::max(runnerPitch, std::fabs(Find("runner")->transform()->forward().y));
    }
    if (off < 10.0f) {
      EXPECT_GT(heave, 0.04f) << "lifted by the wake";
      EXPECT_GT(roll, 0.01f) << "and rolled";
    } else {
      EXPECT_LT(heave, 0.01f) << "a wake far off does nothing";
      EXPECT_LT(roll, 0.005f);
    }
    EXPECT_LT(runnerPitch, 0.05f) << "its own wake never lifts the bike that leaves it";
  }
}

// On a swell worth riding (free ride's: 1.2 m crest to trough, 36 m long) a bike at full throttle
// leaves the water off the crests and comes down again beyond them; one idling on it never does.
TEST_F(VehicleTest, AtSpeedABikeTakesAirOffACrestAndLandsAgain) {
  for (float throttle : {1.0f, 0.0f}) {
    SCOPED_TRACE(throttle);
    Load(Scene({kWater, Ski("ski", 0, 0)}));
    Water* water = Get<Water>("Water");
    water->swell = SwellForHeight(1.2f / kMetresPerUnit);
    water->length = SwellLengthFor(36.0f / kMetresPerUnit);
    Steps(50);
    Ctl("ski")->throttleInput = throttle;
    const Buoyancy* b = Get<Buoyancy>("ski");
    float air = 0.0f, longest = 0.0f;
    int landings = 0;
    for (int i = 0; i < 600; ++i) {  // twelve seconds
      const bool wasIn = b->inWater;
      Steps(1);
      air = b->inWater ? 0.0f : air + 0.02f;
      longest = std::max(longest, air);
      if (b->inWater && !wasIn && i > 0) ++landings;
    }
    if (throttle > 0.0f) {
      EXPECT_GE(longest, 0.2f) << "a flight off a crest";
      EXPECT_GE(landings, 2) << "and down again, crest after crest";
      EXPECT_TRUE(b->inWater || air < 1.0f) << "never flying on";
    } else {
      EXPECT_EQ(longest, 0.0f) << "a bike at rest rides the swell";
    }
  }
}

// A level's sea state, in metres, becomes the surface's factors: the long swell rises and falls
// by its height crest to trough, the first wave repeats at its length; calm (or figures that do
// not read) is the flat plane; switched off, the surface gets back what it had.
TEST_F(VehicleTest, ASeaStateGivesTheSurfaceItsHeightAndLengthAndGivesThemBack) {
  struct Case {
    const char* fields;
    float height, length;  // metres expected; 0 height: a flat calm
  };
  for (const Case& c : {Case{R"("state": "calm", "height": 0, "length": 0)", 0.0f, 0.0f},
                        Case{R"("state": "moderate", "height": 0.8, "length": 24)", 0.8f, 24.0f},
                        Case{R"("state": "choppy", "height": 1.6, "length": 30)", 1.6f, 30.0f},
                        Case{R"("height": -2, "length": -5)", 0.0f, 0.0f}}) {
    SCOPED_TRACE(c.fields);
    Load(Scene({kWater, std::string(R"({"name": "Sea", "components": [{"type": "SeaState", "fields": {)") + c.fields +
                            "}}]}"}));
    Water* water = Get<Water>("Water");
    Steps(1);
    if (c.height == 0.0f) {
      EXPECT_EQ(water->swell, 0.0f);
      EXPECT_EQ(water->SurfaceHeightAt(13, -40, 7.5f), water->SurfaceHeight());
    } else {
      float lo = 1e9f, hi = -1e9f;
      for (float x = -300; x <= 300; x += 1.5f)
        for (float z = -300; z <= 300; z += 1.5f) {
          const float h = water->swell * WaveHeight(x, z, 3.0f, kSwellWaves, water->length);
          lo = std::min(lo, h);
          hi = std::max(hi, h);
        }
      EXPECT_NEAR((hi - lo) * kMetresPerUnit, c.height, 0.03f * c.height) << "crest to trough";
      const Wave& w = kWaves[0];
      const float length = c.length / kMetresPerUnit;
      for (float s : {0.0f, 3.7f, 11.0f})
        EXPECT_NEAR(WaveHeight(s * w.dirX, s * w.dirZ, 2.0f, 1, water->length),
                    WaveHeight((s + length) * w.dirX, (s + length) * w.dirZ, 2.0f, 1, water->length), 1e-3f)
            << "one wavelength on";
    }
    Find("Sea")->SetActive(false);
    EXPECT_EQ(water->swell, 0.0f) << "the calm it had before";
    EXPECT_EQ(water->length, 1.0f);
  }
}

// Coming down from a jump costs speed, more the further off level the hull lands; bobbing on the
// water or a ski that never left it costs nothing.
TEST_F(VehicleTest, ALandingCostsSpeedByHowFarOffLevelItComesDown) {
  struct Case {
    float height, pitch;  // dropped from this high (0: riding on the water), nose down this much
    float keepMin, keepMax;
  };
  for (const Case& c : {Case{0.0f, 0, 0.99f, 1.01f}, Case{3.0f, 0, 0.88f, 0.95f}, Case{3.0f, 40, 0.5f, 0.85f}}) {
    SCOPED_TRACE(::testing::Message() << "from " << c.height << " at " << c.pitch << " degrees");
    Load(Scene({kWater, Ski("ski", 0, 0)}));
    Steps(25);
    Rigidbody* rb = Get<Rigidbody>("ski");
    rb->transform()->SetPositionAndRotation({0, 0.3f + c.height, 0}, Quaternion::Euler(c.pitch, 0, 0));
    rb->SetVelocity({0, 0, 40});
    float before = 40.0f, after = 40.0f;
    bool wasIn = Ctl("ski")->inWater;
    for (int i = 0; i < 60; ++i) {
      const float v = Vector3(rb->velocity().x, 0, rb->velocity().z).magnitude();
      Steps(1);
      const bool in = Ctl("ski")->inWater;
      if (in && !wasIn) {
        before = v;
        after = Vector3(rb->velocity().x, 0, rb->velocity().z).magnitude();
      }
      wasIn = in;
    }
    EXPECT_GE(after / before, c.keepMin);
    EXPECT_LE(after / before, c.keepMax);
  }
}

TEST_F(VehicleTest, CamerasSettleBehindAndAboveTheirTargetAndStopWhenDisabled) {
  Load(Scene(
      {kWater, Ski("ski", 0, 0),
       R"({"name": "Chase", "position": [50, 50, 50], "components": [{"type": "VehicleCameraController", "fields": {"target": {"ref": "ski"}}}]})",
       R"({"name": "Follow", "position": [-50, 50, 50], "components": [{"type": "VehicleCamera", "fields": {"target": {"ref": "ski"}}}]})"}));
  Ctl("ski")->throttleInput = 1;
  Ctl("ski")->steerInput = 0.3f;
  Frames(240);
  Ctl("ski")->steerInput = 0;
  Frames(120);
  Transform* ski = Find("ski")->transform();
  struct Case {
    const char* name;
    float distance, height;
  };
  for (const Case& c : {Case{"Chase", 12, 5}, Case{"Follow", 9, 3.5f}}) {
    Transform* cam = Find(c.name)->transform();
    const Vector3 offset = cam->position() - ski->position();
    EXPECT_NEAR(Vector3::Dot(offset, ski->forward()), -c.distance, 0.1f * c.distance) << c.name;
    EXPECT_NEAR(offset.y, c.height, 1.0f) << c.name;
    EXPECT_GT(Vector3::Dot(cam->forward(), ski->forward()), 0.9f) << c.name;  // looking the same way
  }
  Get<VehicleCamera>("Follow")->SetEnabled(false);
  const Vector3 still = Find("Follow")->transform()->position();
  Frames(30);
  EXPECT_EQ(Find("Follow")->transform()->position(), still);
}

// A target bobbing on the swell (half a metre up and down, once a second): the cameras bob and pitch
// with it; with reduced motion they hold a steady height and view, and still follow it along.
TEST_F(VehicleTest, ReducedMotionKeepsTheCamerasStillWhileTheTargetBobs) {
  struct Range {
    float lo = 1e9f, hi = -1e9f;
    void Add(float v) { lo = std::min(lo, v), hi = std::max(hi, v); }
    float span() const { return hi - lo; }
  };
  struct Swing {
    Range height, pitch;
  };
  auto ride = [&](bool reduced) {
    VehicleCameraMotion::reduced = reduced;
    Load(Scene(
        {R"({"name": "Target", "id": "target"})",
         R"({"name": "Chase", "components": [{"type": "VehicleCameraController", "fields": {"target": {"ref": "target"}}}]})",
         R"({"name": "Follow", "components": [{"type": "VehicleCamera", "fields": {"target": {"ref": "target"}}}]})"}));
    Transform* target = Find("Target")->transform();
    Swing swings[2];
    for (int i = 0; i < 360; ++i) {
      const float t = static_cast<float>(i) / 60.0f;
      target->SetPosition({0.0f, 0.5f * std::sin(2.0f * Mathf::PI * t), 3.0f * t});
      Frames(1);
      if (i < 180) continue;  // settled
      for (int c = 0; c < 2; ++c) {
        Transform* cam = Find(c == 0 ? "Chase" : "Follow")->transform();
        swings[c].height.Add(cam->position().y);
        swings[c].pitch.Add(cam->forward().y);
      }
    }
    const float behind = target->position().z - Find("Follow")->transform()->position().z;
    EXPECT_NEAR(behind, 9.0f, 2.0f) << "the follow camera keeps up along the course";
    VehicleCameraMotion::reduced = false;
    return std::vector<Swing>{swings[0], swings[1]};
  };
  const std::vector<Swing> normal = ride(false), steady = ride(true);
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c == 0 ? "Chase" : "Follow");
    EXPECT_GT(normal[c].height.span(), 0.3f) << "the test's bob reaches the cameras";
    EXPECT_LT(steady[c].height.span(), 0.25f * normal[c].height.span());
    EXPECT_LE(steady[c].pitch.span(), 0.25f * normal[c].pitch.span() + 1e-4f);  // the follow camera bobs level
  }
}

// A wall just behind the ski (a ramp's high end, an island) and a low camera setting: the cameras
// stand in front of the wall and above the water, every frame, never inside or under either.
TEST_F(VehicleTest, CamerasPullInFrontOfWallsAndStayAboveTheWater) {
  Load(Scene(
      {kWater, Ski("ski", 0, 0),
       R"({"name": "Wall", "position": [0, 0, -6], "components": [{"type": "BoxCollider", "fields": {"size": [40, 30, 1]}}]})",
       R"({"name": "Chase", "components": [{"type": "VehicleCameraController", "fields": {"target": {"ref": "ski"}, "height": -3}}]})",
       R"({"name": "Follow", "components": [{"type": "VehicleCamera", "fields": {"target": {"ref": "ski"}}}]})"}));
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    for (const char* c : {"Chase", "Follow"}) {
      const Vector3 p = Find(c)->transform()->position();
      ASSERT_GT(p.z, -5.5f) << c << " went into the wall at frame " << i;
      ASSERT_GT(p.y, 0.5f) << c << " went under the water at frame " << i;
    }
  }
}

TEST_F(VehicleTest, ShatteringHidesTheObjectAndItsPiecesFlyApartThenVanish) {
  WriteAsset("templates/shard.json",
             R"({"root": {"name": "Shard", "components": [{"type": "Counter"}, {"type": "BoxCollider"}]}})");
  Load(Scene(
      {R"({"name": "Crate", "tag": "Props", "position": [0, 1, 10], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}}]})",
       R"({"name": "Barrel", "tag": "Props", "position": [0, 1, 30], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}},
                  {"type": "MeshFracture", "fields": {"piecesPerSide": 3, "pieceTemplate": "templates/shard.json", "lifetime": 1}}]})",
       R"({"name": "Ram", "position": [0, 1, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"useGravity": false, "mass": 1000}}, {"type": "Smasher"}]})"}));
  auto roots = [](std::string_view name, bool activeOnly) {
    std::vector<GameObject*> out;
    for (GameObject* g : SceneManager::GetActiveScene()->rootObjects())
      if (g->name() == name && (!activeOnly || g->activeSelf())) out.push_back(g);
    return out;
  };
  // The barrel's pieces wait hidden from the start; the crate (no settings) gets its own on the spot.
  EXPECT_EQ(roots("Barrel piece", false).size(), 27u);
  EXPECT_TRUE(roots("Barrel piece", true).empty());
  GameObject* crate = Find("Crate");
  Get<Rigidbody>("Ram")->SetVelocity({0, 0, 10});
  Steps(60);  // through the crate (at 1 s) only
  EXPECT_FALSE(crate->activeSelf());
  EXPECT_EQ(Get<Smasher>("Ram")->pieces, 8);
  std::vector<GameObject*> pieces = roots("Crate piece", true);
  ASSERT_EQ(pieces.size(), 8u);
  for (GameObject* p : pieces) {
    EXPECT_GT((p->transform()->position() - Vector3{0, 1, 10}).magnitude(), 2.0f);
    EXPECT_NE(p->GetComponent<FracturePiece>(), nullptr);
  }
  const Vector3 ramVelocity = Get<Rigidbody>("Ram")->velocity();
  Steps(100);  // through the barrel too, with its own settings; pieces are seen, never felt
  EXPECT_EQ(Get<Smasher>("Ram")->pieces, 8 + 27);
  EXPECT_EQ(roots("Barrel piece", true).size(), 27u);
  for (GameObject* p : roots("Barrel piece", true)) EXPECT_FALSE(p->GetComponent<BoxCollider>()->isActiveAndEnabled());
  EXPECT_NEAR((Get<Rigidbody>("Ram")->velocity() - ramVelocity).magnitude(), 0.0f, 1e-3f);
  Steps(100);  // the crate's pieces last 3 seconds, the barrel's 1
  EXPECT_TRUE(roots("Crate piece", false).empty());
  EXPECT_TRUE(roots("Barrel piece", true).empty());
  EXPECT_EQ(roots("Barrel piece", false).size(), 27u);  // kept for another time
  EXPECT_EQ(MeshFracture::Shatter(crate), 0);           // already gone
}

}  // namespace
}  // namespace wl::test
