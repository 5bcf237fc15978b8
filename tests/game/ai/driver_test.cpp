#include <cmath>
#include <string>

#include "game/ai/AIPath.h"
#include "game/ai/AIVehicle.h"
#include "game/race/GameManager.h"
#include "platform/physics/Rigidbody.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

// An opponent at the origin heading +z, its driver disabled as in the templates, and a short
// path: node 1 at the nose, 2 ahead, 3 off to the right, "self" linked to itself, and a braking
// node, and a race controller with no store (it only publishes itself). A position checkpoint stands at (40, 0, 0)
// facing -x, the finish at (-40, 0, 0).
const char* kScene = R"({"name": "drive", "objects": [
  {"name": "Water", "components": [{"type": "Water"}]},
  {"name": "Race", "components": [{"type": "GameManager"}]},
  {"id": "car", "name": "Opponent", "position": [0, 0.3, 0], "components": [
    {"type": "BoxCollider", "fields": {"size": [2.4, 1.2, 6]}},
    {"type": "Rigidbody", "fields": {"mass": 200}},
    {"type": "VehicleControl"},
    {"type": "AIVehicle", "enabled": false, "fields": {"frontPoint": {"ref": "front"}}}],
   "children": [{"id": "front", "name": "Front", "position": [0, 0, 3]}]},
  {"id": "path", "name": "Path", "components": [{"type": "AIPath", "fields": {"firstNode": {"ref": "n1"}}}], "children": [
    {"id": "n1", "name": "1", "position": [0, 0, 4], "components": [{"type": "AINode", "fields": {"nextNode": {"ref": "n2"}}}]},
    {"id": "n2", "name": "2", "position": [0, 0, 60], "components": [{"type": "AINode", "fields": {"nextNode": {"ref": "n3"}}}]},
    {"id": "n3", "name": "3", "position": [60, 0, 60], "components": [{"type": "AINode"}]}]},
  {"id": "self", "name": "Self", "position": [0, 0, 4], "components": [{"type": "AINode", "fields": {"nextNode": {"ref": "self"}}}]},
  {"id": "brake", "name": "Brake", "position": [0, 0, 500], "components": [{"type": "AINode", "fields": {"brakeing": true, "nextNode": {"ref": "n2"}}}]},
  {"id": "cp", "name": "CP", "tag": "CPPosition", "position": [40, 0.3, 0], "rotation": [0, -90, 0], "components": [
    {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [10, 8, 10]}}]},
  {"id": "end", "name": "Finish", "tag": "EndPoint", "position": [-40, 0.3, 0], "components": [
    {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [10, 8, 10]}}]}
]})";

float Yaw(const Transform* t) { return std::atan2(t->forward().x, t->forward().z) * Mathf::Rad2Deg; }

class DriverTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::string error;
    ASSERT_TRUE(LoadScene(kScene, &error)) << error;
    car = GameObject::Find("Opponent");
    driver = car->GetComponent<AIVehicle>();
    vc = car->GetComponent<VehicleControl>();
    Frames(1);
  }
  // Releases the driver toward the path's first node, the way the race set-up does.
  void Release(const char* first = "Path/1") {
    driver->nextNode = GameObject::Find(first)->transform();
    driver->SetEnabled(true);
  }
  // Holds the speed reading fixed: the physics component stops refreshing it.
  void HoldSpeed(float s) {
    vc->SetEnabled(false);
    vc->speed = s;
  }
  Transform* T(const char* name) { return GameObject::Find(name)->transform(); }

  GameObject* car = nullptr;
  AIVehicle* driver = nullptr;
  VehicleControl* vc = nullptr;
};

TEST_F(DriverTest, FirstStepHeadsForTheSecondNodeAndAdvancesInsideTheReach) {
  Release();
  EXPECT_EQ(driver->vehicleControl.get(), vc);
  EXPECT_EQ(driver->lastSavedPos.get(), car->transform());
  Frames(1);
  EXPECT_EQ(driver->currentNode.get(), T("Path/1"));
  EXPECT_EQ(driver->nextNode.get(), T("Path/2"));
  EXPECT_FLOAT_EQ(driver->AIAccel, 0.2f);

  // Player mode: it steers for node 2 but never takes it, even standing on it.
  vc->vehicleMode = VehicleMode::Player;
  car->transform()->SetPosition({0, 0.3f, 58});
  Frames(3);
  EXPECT_EQ(driver->nextNode.get(), T("Path/2"));

  vc->vehicleMode = VehicleMode::AICar;
  Frames(2);
  EXPECT_EQ(driver->currentNode.get(), T("Path/2"));
  EXPECT_EQ(driver->nextNode.get(), T("Path/3"));
  EXPECT_GT(driver->AISteer, 0.0f);  // node 3 lies to the right

  // Node 3 ends the path: once reached, the steering keeps its last value.
  car->transform()->SetPosition({58, 0.3f, 60});
  Frames(2);
  EXPECT_EQ(driver->currentNode.get(), T("Path/3"));
  EXPECT_FALSE(driver->nextNode);
  const float steer = driver->AISteer;
  Frames(3);
  EXPECT_EQ(driver->AISteer, steer);
}

TEST_F(DriverTest, SelfLinkedNodeIsNeverLeft) {
  Release("Self");
  HoldSpeed(10);
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    EXPECT_EQ(driver->currentNode.get(), T("Self"));
    EXPECT_EQ(driver->nextNode.get(), T("Self"));
  }
}

TEST_F(DriverTest, ThrottleRuleAfterABrakingNode) {
  Release();
  Frames(1);
  struct Case {
    const char* node;
    float steer, speed, accel;
  };
  const Case cases[] = {
      {"Brake", 0.5f, 25, -0.5f}, {"Brake", -0.5f, 25, -0.5f}, {"Brake", 0.5f, 20, 0.2f},
      {"Brake", 0.0f, 25, 0.2f},  {"Path/2", 0.5f, 25, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " steer " + std::to_string(c.steer) + " speed " + std::to_string(c.speed));
    HoldSpeed(c.speed);
    driver->currentNode = T(c.node);
    driver->nextNode = nullptr;  // no steering step, so AISteer stays as set
    driver->goNextNode = false;
    driver->AISteer = c.steer;
    driver->AICarControl();
    EXPECT_FLOAT_EQ(driver->AIAccel, c.accel);
  }
}

TEST_F(DriverTest, SteeringSmoothsTowardTheClampedBearing) {
  Release();
  Frames(1);
  HoldSpeed(10);
  // A node straight behind: bearing 180, clamped to 65, target 65/60.
  driver->currentNode = T("Path/3");
  driver->nextNode = GameObject::Create("Behind")->transform();
  driver->nextNode->SetPosition({0.001f, 0.3f, -50});
  driver->AISteer = 0;
  driver->AICarControl();
  EXPECT_FLOAT_EQ(driver->targetAngle, 65.0f);
  EXPECT_NEAR(driver->AISteer, 65.0f / 60.0f * 7.0f / 27.0f, 1e-5f);
  for (int i = 0; i < 60; ++i) driver->AICarControl();
  EXPECT_NEAR(driver->AISteer, 65.0f / 60.0f, 1e-4f);

  // A quick steerer jumps straight to a node 30 degrees to the left.
  driver->steerSpeed = 3;
  driver->nextNode->SetPosition({-std::tan(30 * Mathf::Deg2Rad) * 50, 0.3f, 50});
  driver->AICarControl();
  EXPECT_NEAR(driver->targetAngle, -30.0f, 1e-3f);
  EXPECT_NEAR(driver->AISteer, -0.5f, 1e-4f);
}

TEST_F(DriverTest, SlowTimeAddsUpOverSeparateStretchesThenRespawns) {
  Release();
  Frames(1);
  const Vector3 start = car->transform()->position();
  const float yaw = Yaw(car->transform());
  auto run = [&](float speed, int frames) {
    HoldSpeed(speed);
    driver->nextNode = nullptr;  // hold still: no steering toward a node
    Frames(frames);
  };
  run(0, 120);   // 2 s slow
  run(10, 180);  // fast time does not reset the count
  run(2.9f, 170);
  EXPECT_EQ(driver->respawnCount(), 0);
  EXPECT_NEAR(driver->idleTimer, 4.85f, 0.03f);
  run(0, 10);
  EXPECT_EQ(driver->respawnCount(), 1);
  EXPECT_LT(driver->idleTimer, 0.2f);
  // Before any position checkpoint the saved pose is its own: turning it about would send it back
  // down the course, so it stays on the spot and faces its next node (here it has none: unturned).
  EXPECT_NEAR((car->transform()->position() - start).magnitude(), 0.0f, 0.5f);
  EXPECT_NEAR(Mathf::DeltaAngle(yaw, Yaw(car->transform())), 0.0f, 1.0f);
  driver->nextNode = T("CP");
  driver->InvokePlayer();
  const Vector3 to = T("CP")->position() - car->transform()->position();
  EXPECT_NEAR(Mathf::DeltaAngle(std::atan2(to.x, to.z) * Mathf::Rad2Deg, Yaw(car->transform())), 0.0f, 1.0f);
  EXPECT_NEAR((car->transform()->position() - start).magnitude(), 0.0f, 0.5f);
  EXPECT_EQ(driver->respawnCount(), 2);
}

TEST_F(DriverTest, CheckpointBecomesTheRespawnMarkAndTheFinishStopsTheVehicle) {
  Release();
  Frames(1);
  car->transform()->SetPosition({40, 0.3f, 0});
  Frames(3);
  EXPECT_EQ(driver->lastSavedPos.get(), T("CP"));
  driver->InvokePlayer();
  EXPECT_NEAR((car->transform()->position() - T("CP")->position()).magnitude(), 0.0f, 1e-3f);
  EXPECT_NEAR(Yaw(car->transform()), 90.0f, 0.5f);  // opposite to the checkpoint, which faces -x

  driver->AISteer = 0.4f;
  vc->accelFwd = 1;
  car->transform()->SetPosition({-40, 0.3f, 0});
  Frames(3);
  EXPECT_FALSE(driver->enabled());
  EXPECT_FALSE(vc->enabled());
  EXPECT_EQ(driver->AIAccel, 0.0f);
  EXPECT_EQ(driver->AISteer, 0.0f);
  EXPECT_FALSE(driver->AIBrake);
  EXPECT_EQ(vc->accelFwd, 0.0f);
  EXPECT_FLOAT_EQ(car->GetComponent<Rigidbody>()->drag, 5.0f);
  EXPECT_EQ(GameManager::instance->racing().finishCounter, 1);
  Frames(5);  // still in the finish trigger: counted once
  EXPECT_EQ(GameManager::instance->racing().finishCounter, 1);
}

}  // namespace
}  // namespace wl::test
