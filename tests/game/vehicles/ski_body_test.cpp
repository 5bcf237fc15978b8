// The ski's own look: one hull mesh with a pointed bow and its decals in the template's colours,
// a bar that turns with the steering, and numbers a template got wrong still make a ski.
#include <cmath>
#include <string>

#include "game/vehicles/JetSkiBody.h"
#include "platform/render/Renderers.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

class SkiBodyTest : public EngineTest {
 protected:
  JetSkiBody* Load(const std::string& fields) {
    std::string error;
    EXPECT_TRUE(LoadScene(R"({"objects": [{"name": "Ski", "components": [
      {"type": "VehiclePhysicsController", "enabled": false}], "children": [
      {"name": "Model", "components": [{"type": "JetSkiBody", "fields": {"handlebar": {"ref": "bar"},
        "rideWaves": false)" + fields +
                              R"(}}],
       "children": [{"id": "bar", "name": "Handlebar", "position": [0, 0.95, 0.3]}]}]}]})",
                          &error))
        << error;
    return FindObjectOfType<JetSkiBody>();
  }
  static Mesh* HullOf(JetSkiBody* b) {
    Transform* made = b->transform()->Find("HullMesh");
    return made ? made->gameObject()->GetComponent<MeshFilter>()->mesh.get() : nullptr;
  }
};

TEST_F(SkiBodyTest, OneColouredHullWithAPointedBowAndABarThatSteers) {
  JetSkiBody* body = Load(R"(, "length": 2.8, "hullColor": [1, 0, 0], "trimColor": [0, 0, 1])");
  ASSERT_TRUE(body);
  Mesh* hull = HullOf(body);
  ASSERT_TRUE(hull);
  EXPECT_EQ(hull->colors.size(), hull->vertices.size());
  // The bow: the hull's front reaches its length's half at the centre line only.
  float front = -1e9f, frontHalfWidth = 0;
  for (const Vector3& v : hull->vertices) front = std::max(front, v.z);
  for (const Vector3& v : hull->vertices)
    if (v.z > front - 0.05f) frontHalfWidth = std::max(frontHalfWidth, std::fabs(v.x));
  EXPECT_NEAR(front, 1.4f, 0.01f);
  EXPECT_LT(frontHalfWidth, 0.12f);
  // Both colours are on it (the sides and the default side stripe).
  bool red = false, blue = false;
  for (const Color& c : hull->colors) {
    red |= c.r > 0.99f && c.g < 0.01f && c.b < 0.01f;
    blue |= c.b > 0.99f && c.r < 0.01f && c.g < 0.01f;
  }
  EXPECT_TRUE(red && blue);
  EXPECT_LT(hull->triangleCount(), 1500);

  auto* pc = GameObject::Find("Ski")->GetComponent<VehiclePhysicsController>();
  Transform* bar = body->handlebar.get();
  ASSERT_TRUE(bar->Find("BarMesh"));
  for (float steer : {1.0f, -0.5f, 0.0f}) {
    pc->steerInput = steer;
    Frames(1);
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, bar->localRotation().eulerAngles().y), steer * body->steerAngle, 0.01f);
  }
}

TEST_F(SkiBodyTest, NumbersATemplateGotWrongStillMakeAFiniteSki) {
  const char* cases[] = {
      R"(, "length": 0, "width": -1)",
      R"(, "gunwaleY": -5, "seatTop": -3, "seatFront": -9, "seatBack": 9)",
      R"(, "bow": 0, "hood": 50, "deadrise": -2, "footwellDepth": 4, "barWidth": 0)",
  };
  for (const char* fields : cases) {
    SCOPED_TRACE(fields);
    JetSkiBody* body = Load(fields);
    ASSERT_TRUE(body);
    Mesh* hull = HullOf(body);
    ASSERT_TRUE(hull);
    EXPECT_GT(hull->triangleCount(), 100);
    for (const Vector3& v : hull->vertices) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_LT(hull->boundsExtents.magnitude(), 10.0f);
  }
}

}  // namespace
}  // namespace wl::test
