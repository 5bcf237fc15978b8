// How the player's hull handles with the game's own tunings: braking from top speed, reverse,
// the handbrake's carve, and knocks against islands.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/physics/PhysicsTest.h"

namespace wl::test {
namespace {

// Speeds are in world units per second. There is no field for reverse: Bike() derives it as a
// quarter of `top`, so 72 gives 18 and 108 gives 27.
struct Tuning {
  const char* name;
  float top, accel, brake, turn, grip;
};
// The first, a grip-biased middle one and the last of the showroom's bikes (tools/wl_content/vehicles.py).
const Tuning kBikes[] = {{"first", 72, 20, 36, 88, 4.2f},
                         {"grippy", 86.45f, 25.09f, 41.82f, 110.9f, 5.76f},
                         {"last", 108, 34, 52, 112, 5.8f}};

// The name is also the key the tests look the bike up by, so it must be unique in a scene. The
// text has to fit in 1024 bytes, as snprintf cuts off the rest and leaves broken JSON.
std::string Bike(const Tuning& t, float x, float z, float yaw = 0.0f) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, R"({"name": "%s", "position": [%g, 0.3, %g], "rotation": [0, %g, 0], "components": [
      {"type": "BoxCollider", "fields": {"size": [2.4, 1.2, 6]}},
      {"type": "Rigidbody", "fields": {"mass": 200, "angularDrag": 0.5, "collisionDetectionMode": 1}},
      {"type": "VehiclePhysicsController", "fields": {"tuning": {"topSpeed": %g, "reverseSpeed": %g,
        "acceleration": %g, "brakeDeceleration": %g, "turnRate": %g, "grip": %g}}}]})",
                t.name, x, z, yaw, t.top, 0.25f * t.top, t.accel, t.brake, t.turn, t.grip);
  return buf;
}

// Water comes first, so each object can simply be preceded by a comma and an empty list still
// gives valid JSON.
std::string Scene(const std::vector<std::string>& objects) {
  std::string s = R"({"name": "test", "objects": [{"name": "Water", "components": [{"type": "Water"}]})";
  for (const std::string& o : objects) s += "," + o;
  return s + "]}";
}

// Degrees from +z towards +x, wrapping at 180, so two headings must be compared through DeltaAngle
// and not subtracted.
float Yaw(Transform* t) { return std::atan2(t->forward().x, t->forward().z) * Mathf::Rad2Deg; }

class HandlingTest : public PhysicsTest {
 protected:
  VehiclePhysicsController* Ctl(const std::string& n) { return Get<VehiclePhysicsController>(n); }
  // Full throttle until the bike is at its top speed.
  void UpToSpeed(const std::string& n) {
    Ctl(n)->throttleInput = 1;
    // Gives up after 1500 steps (30 s) without failing, so a caller that depends on the speed must
    // check it. The throttle stays at 1 on return.
    for (int i = 0; i < 1500 && Ctl(n)->speed < 0.97f * Get<VehiclePhysicsController>(n)->tuning.topSpeed; ++i)
      Steps(1);
  }
};

TEST_F(HandlingTest, BrakingReverseAndTheHandbrakeCarve) {
  for (const Tuning& t : kBikes) {
    SCOPED_TRACE(t.name);
    Load(Scene({Bike(t, 0, 0)}));
    UpToSpeed(t.name);
    VehiclePhysicsController* c = Ctl(t.name);
    ASSERT_GT(c->speed, 0.95f * t.top);
    // Braking from top speed to a stop: neither a wall nor a drift.
    c->throttleInput = 0;
    c->brakeInput = 1;
    int steps = 0;
    while (c->speed > 1.0f && steps < 1000) Steps(1), ++steps;
    // At a constant brake deceleration the three bikes would need about 2 s each (72 / 36, 86.45 /
    // 41.82, 108 / 52). Running into the 1000-step cap gives 20 s and fails the upper bound.
    const float seconds = steps * 0.02f;
    EXPECT_GT(seconds, 1.5f);
    EXPECT_LT(seconds, 3.5f);
    // Reverse tops out at about a quarter of the forward top speed.
    c->brakeInput = 0;
    c->throttleInput = -1;
    Steps(600);
    // `speed` is signed along the hull, hence the minus. The first bike must reach 18, give or
    // take 2.16.
    EXPECT_NEAR(-c->speed, 0.25f * t.top, 0.03f * t.top);
  }
}

TEST_F(HandlingTest, TheHandbrakeCarvesATightSlideInsteadOfStopping) {
  for (const Tuning& t : kBikes) {
    SCOPED_TRACE(t.name);
    // "steer" is the yardstick: the same tuning and steering without the handbrake, 400 units to
    // the side so that the two runs stay apart.
    Load(Scene({Bike(t, 0, 0), Bike({"steer", t.top, t.accel, t.brake, t.turn, t.grip}, 400, 0)}));
    UpToSpeed(t.name);
    UpToSpeed("steer");
    for (const char* n : {t.name, "steer"}) Ctl(n)->steerInput = 1;
    Ctl(t.name)->handbrakeInput = 1;
    const float yaw0 = Yaw(Find(t.name)->transform()), steerYaw0 = Yaw(Find("steer")->transform());
    float slip = 0.0f;
    for (int i = 0; i < 50; ++i) {  // one second
      Steps(1);
      Vector3 v = Get<Rigidbody>(t.name)->velocity();
      v.y = 0;
      Vector3 f = Find(t.name)->transform()->forward();
      f.y = 0;
      // The widest angle between where the bike travels and where its nose points, with heights
      // dropped so that bobbing does not count as slip.
      slip = std::max(slip, Vector3::Angle(v, f));
    }
    // DeltaAngle takes the short way round, so a turn past 180 degrees would read as less: 200
    // would come out as 160.
    const float carved = std::fabs(Mathf::DeltaAngle(yaw0, Yaw(Find(t.name)->transform())));
    const float steered = std::fabs(Mathf::DeltaAngle(steerYaw0, Yaw(Find("steer")->transform())));
    EXPECT_GT(carved, steered * 1.4f) << "a tighter turn";
    EXPECT_GT(slip, 12.0f) << "the tail slides";
    const float still = Get<Rigidbody>(t.name)->velocity().magnitude();
    if (std::getenv("WL_HANDLING_REPORT"))
      std::printf("%s: carved %.0f, steered %.0f, slip %.0f, speed %.1f of %.0f, forward %.1f\n", t.name, carved,
                  steered, slip, still, t.top, Ctl(t.name)->speed);
    EXPECT_GT(still, 0.55f * t.top) << "still going, not stopped";
    EXPECT_GT(Ctl(t.name)->speed, 0.3f * t.top) << "and forwards, not spun round";
  }
}

TEST_F(HandlingTest, AnIslandPushesTheBikeBackUprightOnTheWater) {
  // Straight at a sloping island at full throttle, and at a glancing angle.
  for (float yaw : {0.0f, 35.0f}) {
    SCOPED_TRACE(yaw);
    // Aimed at a point 14 units to the side of the island's axis when coming in at an angle.
    const float x = yaw == 0.0f ? 0.0f : 14.0f - 160.0f * std::tan(yaw * Mathf::Deg2Rad);
    // At 35 degrees x is about -98, and the line of travel passes some 11.5 units from the axis,
    // well inside the radius of 20.
    Load(Scene({Bike(kBikes[2], x, 0, yaw), R"({"name": "Island", "position": [0, 0, 160], "components": [
        {"type": "CapsuleCollider", "fields": {"radius": 20, "height": 80, "direction": 1}}]})"}));
    VehiclePhysicsController* c = Ctl("last");
    c->throttleInput = 1;
    float worstUp = 1.0f;
    int stuckSteps = 0, maxStuck = 0;
    float closest = 1e9f;
    for (int i = 0; i < 500; ++i) {  // ten seconds
      Steps(1);
      Transform* tr = Find("last")->transform();
      // The first 151 steps, about three seconds, are left out of the tilt check.
      if (i > 150) worstUp = std::min(worstUp, tr->up().y);
      Vector3 d = tr->position() - Vector3(0, 0, 160);
      d.y = 0;
      closest = std::min(closest, d.magnitude());
      // Counts consecutive slow steps only, so a brief pass through zero while bouncing back adds
      // little. The first steps are skipped because the bike starts from rest.
      stuckSteps = std::fabs(c->speed) < 2.0f && i > 100 ? stuckSteps + 1 : 0;
      maxStuck = std::max(maxStuck, stuckSteps);
    }
    Transform* tr = Find("last")->transform();
    // Distances are from the bike's centre to the axis. The hull is 6 long, so touching nose first
    // leaves the centre about 23 away, and side-on about 21.
    EXPECT_LT(closest, 24.0f) << "it reached the shore";
    EXPECT_GT(closest, 17.0f) << "and did not climb into the island";
    if (std::getenv("WL_HANDLING_REPORT"))
      std::printf("island at %.0f: closest %.1f, worst up %.2f, longest stuck %.2f s, %d recoveries\n", yaw, closest,
                  worstUp, maxStuck * 0.02f, c->recoveries());
    EXPECT_GT(tr->up().y, 0.9f) << "upright";
    // 0.3 is the height Bike() places the hull at.
    EXPECT_LT(std::fabs(tr->position().y - 0.3f), 1.0f) << "on the water";
    EXPECT_LT(maxStuck * 0.02f, 2.0f) << "never held against the island for long";
    EXPECT_GT(worstUp, 0.2f) << "never on its tail";
  }
}

}  // namespace
}  // namespace wl::test
