// The ways a bike meets the course, one table: the free ride's first ramp from its low end and
// from its high end, a shore straight on and at 30 degrees, a rock head-on and glancing, a buoy
// and a rival's side. The ramp and its placing are the shipped ones (the generated template and
// free-ride level); each row rides the fastest showroom bike at full throttle and states what
// must hold.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "packages/vehicles/VehicleControl.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/physics/PhysicsTest.h"

namespace wl::test {
namespace {

using nlohmann::json;

json ReadShipped(const std::string& rel) {
  std::ifstream in(std::string(WL_SOURCE_DIR) + "/assets/" + rel);
  return json::parse(in, nullptr, false);
}

// The last showroom bike's handling (tools/wl_content/vehicles.py), heading `yaw` at (x, z).
std::string Bike(const std::string& name, float x, float z, float yaw) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, R"({"name": "%s", "position": [%g, 0.3, %g], "rotation": [0, %g, 0], "components": [
      {"type": "BoxCollider", "fields": {"size": [2.4, 1.2, 6]}},
      {"type": "Rigidbody", "fields": {"mass": 200, "angularDrag": 0.5, "collisionDetectionMode": 1}},
      {"type": "VehiclePhysicsController", "fields": {"tuning": {"topSpeed": 108, "reverseSpeed": 27,
        "acceleration": 34, "brakeDeceleration": 52, "turnRate": 112, "grip": 5.8}}}]})",
                name.c_str(), x, z, yaw);
  return buf;
}

enum class Expect { Jump, Deflect, Beach, Bounce };

struct Approach {
  const char* what;
  // The bike starts at (x, z) heading yaw, already at top speed; `thing` is what it meets.
  float x, z, yaw;
  std::string thing;
  Expect expect;
  float keepAtLeast;   // Deflect and Bounce: of the speed right after the knock, as a fraction of before
  float speed = 1.0f;  // of the top speed (small things are met at racing speed)
};

float Level(Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

class ApproachTest : public PhysicsTest {
 protected:
  // The shipped ramp, without its look (drawn by the game, not by this test's modules).
  std::string Ramp() {
    json ramp = ReadShipped("prefabs/race/ramp.json");
    json kids = json::array();
    for (auto& c : ramp["root"]["children"])
      if (c["name"] == "Deck") kids.push_back(c);
    ramp["root"]["children"] = kids;
    WriteAsset("prefabs/ramp.json", ramp.dump());
    const json level = ReadShipped("prefabs/levels/freeride.json");
    for (auto& c : level["root"]["children"])
      if (c["name"] == "Ramps") {
        json r = c["children"][0];
        r["prefab"] = "prefabs/ramp.json";
        return r.dump();
      }
    return "{}";
  }
};

TEST_F(ApproachTest, EveryWayOfMeetingTheCourseEndsRidingOnTheWater) {
  const std::string ramp = Ramp();
  ASSERT_NE(ramp, "{}");
  // A beach as the generators build one: a wall of sand a little way up from the waterline.
  const std::string shore =
      R"({"name": "Bank", "tag": "Sand", "position": [0, 2, 160], "components": [{"type": "BoxCollider", "fields": {"size": [400, 8, 20]}}]})";
  const std::string rock =
      R"({"name": "Rock", "position": [0, 0, 160], "components": [{"type": "CapsuleCollider", "fields": {"radius": 8, "height": 30, "direction": 1}}]})";
  const std::string buoy =
      R"({"name": "Buoy", "position": [1.5, 0, 160], "components": [{"type": "CapsuleCollider", "fields": {"radius": 1.5, "height": 5, "direction": 1}}]})";
  const float glance = 20.0f;  // degrees off the rock's tangent
  const Approach table[] = {
      {"ramp from its low end", 0, 0, 0, ramp, Expect::Jump, 0},
      {"ramp from its high end", 0, 340, 180, ramp, Expect::Deflect, 0.3f},
      {"shore straight on", 0, 0, 0, shore, Expect::Beach, 0},
      {"shore at 30 degrees", -80, 0, 30, shore, Expect::Beach, 0},
      {"rock head-on", 0, 0, 0, rock, Expect::Bounce, 0.25f},
      // Aimed to graze the rock's side at `glance` degrees to its surface.
      {"rock glancing", -8.0f * std::cos(glance * Mathf::Deg2Rad) - 160.0f * std::tan(glance * Mathf::Deg2Rad), 0,
       glance, rock, Expect::Deflect, 0.7f},
      {"buoy", 0, 0, 0, buoy, Expect::Deflect, 0.3f},
      // A rival takes half the knock and is shoved along: the two part, neither climbs the other.
      {"rival's side", 0, 0, 0, Bike("Rival", 0, 160, 90), Expect::Deflect, 0.2f, 0.5f},
  };
  for (const Approach& a : table) {
    SCOPED_TRACE(a.what);
    Load(R"({"name": "test", "objects": [{"name": "Water", "components": [{"type": "Water"}]}, )" +
         Bike("Bike", a.x, a.z, a.yaw) + ", " + a.thing + "]}");
    auto* bike = Get<VehiclePhysicsController>("Bike");
    Rigidbody* rb = bike->GetComponent<Rigidbody>();
    const Vector3 heading = Quaternion::Euler(0, a.yaw, 0) * Vector3::forward();
    const float top = bike->tuning.topSpeed;
    Steps(5);  // settled on the water, then launched at top speed
    rb->SetVelocity(heading * (top * a.speed));
    bike->throttleInput = 1;
    float before = 0, after = -1, peak = 0, air = 0, worstDrop = 1, minSpeed = 1e9f;
    float touched = -1, pinnedFor = 0, longestPinned = 0;
    Vector3 at;
    // Where the thing stands: a bike that gets past it before touching it went through it.
    const json where = json::parse(a.thing)["position"];
    const Vector3 thing{where[0].get<float>(), 0.0f, where[2].get<float>()};
    bool passedThrough = false;
    for (int i = 0; i < 300; ++i) {  // six seconds
      const float was = Level(rb->velocity());
      const int impacts = bike->impacts;
      const bool beached = bike->onBeach();
      Steps(1);
      const float now = Level(rb->velocity());
      const float t = i * 0.02f;
      const Vector3 p = rb->position();
      peak = std::max(peak, p.y);
      if (p.y > 1.5f) air += 0.02f;
      if (touched < 0 && (bike->impacts != impacts || (bike->onBeach() && !beached))) {
        touched = t;
        before = was;
        after = now;
        at = p;
      }
      if (touched >= 0) minSpeed = std::min(minSpeed, now);
      if (touched < 0 && Vector3::Dot(Vector3(p.x, 0, p.z) - thing, heading) > 0.0f) passedThrough = true;
      if (was > 0.2f * top) worstDrop = std::min(worstDrop, now / was);
      pinnedFor = touched >= 0 && now < 2.0f ? pinnedFor + 0.02f : 0.0f;
      longestPinned = std::max(longestPinned, pinnedFor);
      if (a.expect == Expect::Beach && touched >= 0 && t - touched <= 2.0f && t - touched > 1.9f) {
        EXPECT_LT(now, 0.4f * before) << "slowed hard within 2 s of the first sand";
      }
    }
    const Vector3 end = rb->position();
    if (std::getenv("WL_HANDLING_REPORT"))
      std::printf("%-24s touched %.2f s  before %.0f after %.0f  peak %.1f  air %.2f s  end speed %.0f\n", a.what,
                  touched, before, after, peak, air, Level(rb->velocity()));
    EXPECT_GT(worstDrop, 0.15f) << "never stopped dead in one step";
    EXPECT_LT(longestPinned, 1.0f) << "never held against what it met";
    EXPECT_GT(bike->transform()->up().y, 0.9f) << "upright at the end";
    if (a.expect != Expect::Jump) {
      EXPECT_LT(peak, 1.5f) << "knocked along the water, never thrown up or onto what it met";
    }
    EXPECT_LT(std::fabs(end.y - 0.3f), 1.0f) << "on the water at the end";
    switch (a.expect) {
      case Expect::Jump:
        EXPECT_LT(touched, 0.0f) << "the deck is driven over, not knocked against";
        EXPECT_GE(peak, 4.0f) << "two metres up";
        EXPECT_GE(air, 0.6f);
        EXPECT_GT(end.z, 250.0f) << "landed well beyond the ramp";
        EXPECT_GT(Level(rb->velocity()), 0.6f * top) << "and rides on at most of its speed";
        break;
      case Expect::Deflect:
      case Expect::Bounce:
        ASSERT_GE(touched, 0.0f) << "it met the thing";
        EXPECT_FALSE(passedThrough) << "before it got past it, never through it";
        EXPECT_GT(before, 0.7f * top * a.speed) << "at the speed it came in with (a sweep that stops it is a hit)";
        EXPECT_GT(after, a.keepAtLeast * before) << "speed kept in proportion to how glancing";
        if (a.expect == Expect::Bounce) {
          EXPECT_LT(Vector3::Dot(end - at, heading), 0.0f) << "thrown back the way it came";
        }
        break;
      case Expect::Beach:
        ASSERT_GE(touched, 0.0f) << "it reached the sand";
        EXPECT_LT(end.z, at.z) << "pushed back towards the water";
        break;
    }
  }
}

// The rivals meet the course as the player does: a rock head-on throws a rival back the way it
// came, a shore slows it hard and pushes it back to the water, a buoy at full speed deflects it;
// never stopped dead, never held.
TEST_F(ApproachTest, ARivalIsKnockedAndBeachedAsThePlayerIs) {
  struct Row {
    const char* what;
    std::string thing;
    Expect expect;
  };
  const Row rows[] = {
      {"rock head-on",
       R"({"name": "Rock", "position": [0, 0, 160], "components": [{"type": "CapsuleCollider", "fields": {"radius": 8, "height": 30, "direction": 1}}]})",
       Expect::Bounce},
      {"shore straight on",
       R"({"name": "Bank", "tag": "Sand", "position": [0, 2, 160], "components": [{"type": "BoxCollider", "fields": {"size": [400, 8, 20]}}]})",
       Expect::Beach},
      {"buoy",
       R"({"name": "Buoy", "position": [1.5, 0, 160], "components": [{"type": "CapsuleCollider", "fields": {"radius": 1.5, "height": 5, "direction": 1}}]})",
       Expect::Deflect},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Load(R"({"name": "test", "objects": [{"name": "Water", "components": [{"type": "Water"}]},
      {"name": "Rival", "position": [0, 0.3, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [2.4, 1.2, 6]}},
        {"type": "Rigidbody", "fields": {"mass": 200, "angularDrag": 0.5, "collisionDetectionMode": 1}},
        {"type": "VehicleAIInput"},
        {"type": "VehicleControl", "fields": {"vehicleMode": 0, "tuning": {"topSpeed": 108, "acceleration": 34}}}]}, )" +
         row.thing + "]}");
    auto* rival = Get<VehicleControl>("Rival");
    Rigidbody* rb = rival->GetComponent<Rigidbody>();
    Steps(5);
    rb->SetVelocity(Vector3::forward() * 108.0f);
    Get<VehicleAIInput>("Rival")->AIAccel = 1.0f;
    float before = 0, after = -1, touched = -1, worstDrop = 1, sandAt = -1;
    Vector3 at;
    for (int i = 0; i < 300; ++i) {
      const float was = Level(rb->velocity());
      const int impacts = rival->impacts;
      Steps(1);
      const float now = Level(rb->velocity());
      const float t = i * 0.02f;
      if (touched < 0 && rival->impacts != impacts) {
        touched = t;
        before = was;
        after = now;
        at = rb->position();
      }
      if (was > 20.0f) worstDrop = std::min(worstDrop, now / was);
      if (row.expect == Expect::Beach && touched >= 0 && t - touched > 1.9f && t - touched <= 2.0f) sandAt = now;
    }
    ASSERT_GE(touched, 0.0f) << "it was knocked";
    EXPECT_GT(before, 0.7f * 108.0f) << "at the speed it came in with";
    EXPECT_GT(worstDrop, 0.15f) << "never stopped dead in one step";
    EXPECT_LT(at.z, 160.0f) << "met before it got past it, never through it";
    switch (row.expect) {
      case Expect::Bounce: EXPECT_LT(rb->position().z, at.z) << "thrown back the way it came"; break;
      case Expect::Beach:
        EXPECT_LT(sandAt, 0.4f * before) << "slowed hard within 2 s of the first sand";
        EXPECT_LT(rb->position().z, at.z) << "pushed back towards the water";
        break;
      default: EXPECT_GT(after, 0.3f * before) << "glanced off, keeping speed"; break;
    }
  }
}

}  // namespace
}  // namespace wl::test
