// The physics seam: trigger and collision reports, kinematic bodies, activation, layers, the step.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "platform/physics/PhysicsTest.h"

namespace wl::test {
namespace {

using ::testing::ElementsAre;

// A floor whose top is at y = 0.
const char* kFloor = R"({"id": "floor", "name": "Floor", "tag": "Ground", "position": [0, -0.5, 0],
  "components": [{"type": "BoxCollider", "fields": {"size": [60, 1, 60]}}, {"type": "Recorder", "fields": {"label": "floor"}}]})";

std::string Ball(const std::string& name, Vector3 p, const std::string& extra = "", const std::string& body = "") {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                R"({"name": "%s", "position": [%g, %g, %g], "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.5}},
      {"type": "Rigidbody", "fields": {%s}},
      {"type": "Recorder", "fields": {"label": "%s"}}%s]})",
                name.c_str(), p.x, p.y, p.z, body.c_str(), name.c_str(), extra.c_str());
  return buf;
}

std::string Scene(const std::vector<std::string>& objects) {
  std::string s = R"({"name": "test", "objects": [)";
  for (size_t i = 0; i < objects.size(); ++i) s += (i ? "," : "") + objects[i];
  return s + "]}";
}

const char* kCoin = R"({"name": "Coin", "tag": "Coin", "position": [0, 1, 0], "components": [
  {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}}, {"type": "Recorder", "fields": {"label": "coin"}}]})";

TEST_F(PhysicsTest, TriggerReportsOneEntryAndOneExitPerPassAndNothingForANearMiss) {
  // One ball rolls straight through the coin; the other passes its corner 0.1 short of touching
  // (their boxes overlap, the shapes never do).
  Load(Scene({kFloor, kCoin, Ball("through", {-8, 0.5f, 0}), Ball("miss", {1.45f - 6, 0.5f, 1.45f + 6})}));
  Get<Rigidbody>("through")->SetVelocity({6, 0, 0});
  Get<Rigidbody>("miss")->SetVelocity({3, 0, -3});
  Steps(250);
  EXPECT_GT(Find("through")->transform()->position().x, 4.0f);  // it went all the way through
  EXPECT_LT(Find("miss")->transform()->position().z, -1.5f);
  EXPECT_EQ(Count("through enter Coin"), 1);
  EXPECT_EQ(Count("through exit Coin"), 1);
  EXPECT_EQ(Count("coin enter through"), 1);
  EXPECT_EQ(Count("coin exit through"), 1);
  for (const std::string& l : Recorder::Log()) EXPECT_EQ(l.find("miss enter"), std::string::npos) << l;
  for (const std::string& l : Recorder::Log()) EXPECT_EQ(l.find("coin enter miss"), std::string::npos) << l;
  // Rolling along the floor is one contact for the whole way, not one per bump.
  EXPECT_EQ(Count("through hit Floor"), 1);
  EXPECT_EQ(Count("floor hit through"), 1);
}

TEST_F(PhysicsTest, CollisionReportCarriesContactPointsNormalsAndTheOtherTag) {
  Load(Scene({kFloor, Ball("ball", {2, 3, 1})}));
  Steps(150);
  ASSERT_EQ(Count("ball hit Floor"), 1);
  ASSERT_EQ(Count("floor hit ball"), 1);
  ASSERT_EQ(Recorder::Hits().size(), 2u);
  const Collision& fromBall = Recorder::Hits()[0].collider->gameObject()->name() == "Floor" ? Recorder::Hits()[0]
                                                                                            : Recorder::Hits()[1];
  const Collision& fromFloor = &fromBall == &Recorder::Hits()[0] ? Recorder::Hits()[1] : Recorder::Hits()[0];
  EXPECT_EQ(fromBall.tag(), "Ground");
  EXPECT_EQ(fromBall.rigidbody, nullptr);
  EXPECT_EQ(fromFloor.rigidbody, Get<Rigidbody>("ball"));
  ASSERT_GE(fromBall.contacts.size(), 1);
  const ContactPoint& c = fromBall.contacts[0];
  EXPECT_NEAR(c.point.x, 2.0f, 0.05f);
  EXPECT_NEAR(c.point.y, 0.0f, 0.1f);
  EXPECT_NEAR(c.point.z, 1.0f, 0.05f);
  EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f);  // pointing out of the floor, towards the ball
  EXPECT_NEAR(fromFloor.contacts[0].normal.y, -1.0f, 1e-3f);
  EXPECT_EQ(c.thisCollider, Get<SphereCollider>("ball"));
  EXPECT_LT(fromBall.relativeVelocity.y, -5.0f);  // it was falling when it hit
  EXPECT_GT(fromBall.impulse.y, 0.0f);
  // At rest on the floor afterwards.
  EXPECT_NEAR(Find("ball")->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformRaisesTriggersAndSwitchesCleanly) {
  Load(Scene({kCoin, R"({"name": "Crate", "position": [-5, 1, 0], "components": [
      {"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"isKinematic": true}},
      {"type": "Recorder", "fields": {"label": "crate"}}]})"}));
  Transform* t = Find("Crate")->transform();
  auto* rb = Get<Rigidbody>("Crate");
  for (int i = 0; i < 100; ++i) {
    t->SetPosition(t->position() + Vector3{0.1f, 0, 0});
    Steps(1);
  }
  EXPECT_NEAR(t->position().x, 5.0f, 1e-4f);
  EXPECT_NEAR(t->position().y, 1.0f, 1e-6f);  // gravity does not touch it
  EXPECT_EQ(Count("crate enter Coin"), 1);
  EXPECT_EQ(Count("crate exit Coin"), 1);

  rb->isKinematic = false;  // falls from now on
  Steps(25);
  EXPECT_LT(t->position().y, 1.0f - 0.5f * 19.0f * 0.25f);
  EXPECT_LT(rb->velocity().y, -5.0f);

  rb->isKinematic = true;  // stops where it is and takes its transform again
  Steps(1);
  const float y = t->position().y;
  Steps(10);
  EXPECT_EQ(t->position().y, y);
  EXPECT_EQ(rb->velocity(), Vector3::zero());
  t->SetPosition({0, 1, 0});  // into the coin again
  Steps(2);
  EXPECT_EQ(Count("crate enter Coin"), 2);
  // A coin switched off and on around a crate that stands still in it is entered once more.
  GameObject* coin = Find("Coin");
  coin->SetActive(false);
  Steps(3);
  coin->SetActive(true);
  Steps(3);
  EXPECT_EQ(Count("crate enter Coin"), 3);
  EXPECT_EQ(Count("crate exit Coin"), 1);  // switching off is no exit
}

TEST_F(PhysicsTest, DeactivationRemovesBodiesAndVelocityCanBeRestored) {
  Load(Scene(
      {Ball("ball", {0, 5, 0}, "", R"("useGravity": false)"),
       R"({"name": "Shelf", "position": [20, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [4, 1, 4]}}]})",
       Ball("rest", {20, 0.5f, 0})}));
  auto* rb = Get<Rigidbody>("ball");
  rb->SetVelocity({5, 0, 0});
  rb->SetAngularVelocity({0, 3, 0});
  Steps(10);
  const Vector3 saved = rb->velocity();
  EXPECT_NEAR(saved.x, 5.0f, 0.05f);

  // The pause menu: save, deactivate, wait, activate, restore.
  GameObject* ball = Find("ball");
  ball->SetActive(false);
  const Vector3 where = ball->transform()->position();
  Steps(20);
  EXPECT_EQ(ball->transform()->position(), where);
  ball->SetActive(true);
  EXPECT_EQ(rb->velocity(), Vector3::zero());  // coming back still...
  rb->SetVelocity(saved);                      // ...unless someone restores it
  Steps(10);
  EXPECT_NEAR(ball->transform()->position().x, where.x + 1.0f, 0.02f);
  EXPECT_NEAR(rb->velocity().x, saved.x, 1e-3f);
  EXPECT_EQ(rb->angularVelocity(), Vector3::zero());  // spin is not restored

  // A ball asleep on a shelf falls once the shelf is deactivated, and again once destroyed.
  Steps(150);
  EXPECT_NEAR(Find("rest")->transform()->position().y, 0.5f, 0.05f);
  EXPECT_TRUE(Get<Rigidbody>("rest")->IsSleeping());
  GameObject* shelf = Find("Shelf");
  shelf->SetActive(false);
  Steps(20);
  EXPECT_LT(Find("rest")->transform()->position().y, 0.0f);
  shelf->SetActive(true);
  Find("rest")->transform()->SetPosition({20, 0.5f, 0});
  Get<Rigidbody>("rest")->SetVelocity({});
  Steps(150);
  EXPECT_NEAR(Find("rest")->transform()->position().y, 0.5f, 0.05f);
  EXPECT_TRUE(Get<Rigidbody>("rest")->IsSleeping());
  Destroy(shelf);
  Steps(20);
  EXPECT_LT(Find("rest")->transform()->position().y, 0.0f);
}

TEST_F(PhysicsTest, CollidersJoinAndLeaveALiveBody) {
  Load(Scene({kFloor, Ball("ball", {0, 0.5f, 0})}));
  Steps(20);
  GameObject* ball = Find("ball");
  auto* rb = Get<Rigidbody>("ball");
  // Without its only collider the ball drops through the floor.
  Destroy(ball->GetComponent<SphereCollider>());
  Steps(30);
  EXPECT_LT(ball->transform()->position().y, -1.0f);
  // A new part below it, added to the live body, lands it on the floor again.
  ball->transform()->SetPosition({0, 4, 0});
  rb->SetVelocity({});
  GameObject* foot = GameObject::Create("Foot", ball->transform());
  foot->transform()->SetLocalPosition({0, -1, 0});
  foot->AddComponent<SphereCollider>()->radius = 0.5f;
  Steps(80);
  EXPECT_NEAR(ball->transform()->position().y, 1.5f, 0.05f);
  EXPECT_EQ(foot->GetComponent<SphereCollider>()->attachedRigidbody(), rb);
  // Its rigid body gone, the part is static where it stands.
  Destroy(rb);
  Steps(1);
  const Vector3 still = ball->transform()->position();
  Steps(20);
  EXPECT_EQ(ball->transform()->position(), still);
  EXPECT_EQ(foot->GetComponent<SphereCollider>()->attachedRigidbody(), nullptr);
}

// On entering a trigger: hides it and spawns a new static box there.
class Picker : public Behaviour {
  WL_COMPONENT(Picker, Behaviour)
 public:
  int picked = 0;
  void OnTriggerEnter(Collider* other) override {
    if (!other->CompareTag("Coin")) return;
    ++picked;
    other->gameObject()->SetActive(false);
    GameObject* g = GameObject::Create("Spawned");
    g->transform()->SetPosition({0, 0, 30});
    g->AddComponent<BoxCollider>();
    g->AddComponent<Recorder>()->label = "spawned";
  }
};
WL_REGISTER(Picker) {}

TEST_F(PhysicsTest, HandlersMayChangeTheWorldAndAHiddenTriggerReportsNoMore) {
  // A body with a solid hull and a long trigger child: both reach the coin in the same step.
  Load(Scene({kCoin, R"({"name": "Boat", "position": [-6, 1, 0], "components": [
      {"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "Picker"},
      {"type": "Recorder", "fields": {"label": "boat"}}],
      "children": [{"name": "Nose", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 1, 1]}}]}]})",
              Ball("falling", {0, 20, 30})}));
  Get<Rigidbody>("Boat")->SetVelocity({5, 0, 0});
  Steps(100);
  EXPECT_EQ(Get<Picker>("Boat")->picked, 1);
  EXPECT_EQ(Count("boat enter Coin"), 1);
  // Hull and nose touched the coin in the same step; the first report hid it, so it reports once.
  EXPECT_EQ(Count("coin enter Boat") + Count("coin enter Nose"), 1);
  // The box spawned inside the call-back is solid from the next step on.
  EXPECT_NEAR(Find("falling")->transform()->position().y, 1.0f, 0.05f);
  EXPECT_EQ(Count("falling hit Spawned"), 1);
}

TEST_F(PhysicsTest, ATriggerHiddenFromTheStartReportsOnceShownOverABodyInsideIt) {
  // A checkpoint waiting its turn: made hidden, shown while the ball is already in it.
  std::string hidden = kCoin;
  hidden.replace(hidden.find(R"("tag")"), 5, R"("active": false, "tag")");
  Load(Scene({kFloor, hidden, Ball("ball", {-8, 0.5f, 0})}));
  Get<Rigidbody>("ball")->SetVelocity({6, 0, 0});
  for (int i = 0; i < 200 && Find("ball")->transform()->position().x < 0; ++i) Steps(1);
  ASSERT_NEAR(Find("ball")->transform()->position().x, 0.0f, 0.2f);  // under the coin now
  EXPECT_EQ(Count("ball enter Coin"), 0);
  GameObject* coin = SceneManager::GetActiveScene()->rootObjects()[1];
  ASSERT_EQ(coin->name(), "Coin");
  coin->SetActive(true);
  Steps(2);
  EXPECT_EQ(Count("ball enter Coin"), 1);
  EXPECT_EQ(Count("coin enter ball"), 1);
  Steps(60);
  EXPECT_EQ(Count("ball exit Coin"), 1);
}

TEST_F(PhysicsTest, StepIsFixedStopsAtTimeScaleZeroAndRepeatsExactly) {
  auto run = [&]() {
    Load(Scene({kFloor, Ball("a", {0, 4, 0}), Ball("b", {0.3f, 6, 0.2f}), Ball("c", {-0.2f, 8, 0.1f}),
                R"({"name": "Box", "position": [0.5, 10, 0], "rotation": [10, 20, 30], "components": [
                   {"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"mass": 3}}]})"}));
    Get<Rigidbody>("a")->SetVelocity({1, 0, 0.5f});
    Frames(90);
    std::vector<Vector3> out;
    for (const char* n : {"a", "b", "c", "Box"}) out.push_back(Find(n)->transform()->position());
    out.push_back(Find("Box")->transform()->eulerAngles());
    return out;
  };
  const std::vector<Vector3> first = run();
  Engine::Get().Init(EngineConfig{});
  Recorder::Log().clear();
  EXPECT_EQ(run(), first);  // bit for bit

  // 60 frames at 60 fps are 50 steps; none while the time scale is 0.
  const Vector3 before = Find("c")->transform()->position();
  Time::SetTimeScale(0.0f);
  Frames(30);
  EXPECT_EQ(Find("c")->transform()->position(), before);
  EXPECT_EQ(Time::fixedTime(), 1.5f);
}

TEST_F(PhysicsTest, IgnoredLayersNeitherTouchNorReport) {
  Physics::IgnoreLayerCollision(8, 9);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  Load(Scene(
      {R"({"name": "Wall", "layer": 9, "position": [0, 0, 0], "components": [{"type": "BoxCollider", "fields": {"size": [1, 4, 4]}}]})",
       R"({"name": "Gate", "layer": 9, "position": [4, 0, 0], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 4, 4]}}]})",
       R"({"name": "ghost", "layer": 8, "position": [-3, 0, 0], "components": [{"type": "SphereCollider"},
                  {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "Recorder", "fields": {"label": "ghost"}}]})",
       R"({"name": "solid", "layer": 0, "position": [-3, 0, 1.5], "components": [{"type": "SphereCollider"},
                  {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "Recorder", "fields": {"label": "solid"}}]})"}));
  Get<Rigidbody>("ghost")->SetVelocity({5, 0, 0});
  Get<Rigidbody>("solid")->SetVelocity({5, 0, 0});
  Steps(100);
  EXPECT_GT(Find("ghost")->transform()->position().x, 6.0f);  // straight through the wall
  EXPECT_LT(Find("solid")->transform()->position().x, 0.0f);  // stopped by it
  EXPECT_THAT(Recorder::Log(), ElementsAre("solid hit Wall"));

  // Changed mid-run, the matrix applies at once and moving bodies keep their motion.
  Physics::IgnoreLayerCollision(8, 9, false);
  Get<Rigidbody>("ghost")->SetVelocity({-5, 0, 0});
  Steps(100);
  EXPECT_GT(Find("ghost")->transform()->position().x, 0.9f);  // stopped by the wall this time
  EXPECT_EQ(Count("ghost enter Gate"), 1);
  EXPECT_EQ(Count("ghost hit Wall"), 1);
}

TEST_F(PhysicsTest, MeshShoresCapsulesAndRaycasts) {
  // A square of two triangles, scaled by its transform; a capsule comes to rest on it.
  Load(Scene(
      {R"({"name": "Shore", "position": [0, 1, 0], "scale": [10, 1, 10], "components": [{"type": "MeshCollider", "fields": {
        "vertices": [[-1, 0, -1], [1, 0, -1], [1, 0, 1], [-1, 0, 1]], "triangles": [0, 2, 1, 0, 3, 2]}}]})",
       R"({"name": "Pole", "position": [3, 4, 3], "components": [{"type": "CapsuleCollider", "fields": {"radius": 0.5, "height": 3, "direction": 1}},
                  {"type": "Rigidbody", "fields": {"freezeRotation": true}}]})",
       R"({"name": "Sensor", "position": [-3, 2, -3], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]})",
       R"({"name": "Broken", "components": [{"type": "MeshCollider", "fields": {"vertices": [[0, 0, 0], [1, 0, 0]], "triangles": [0, 1, 5]}}]})"}));
  Steps(100);
  EXPECT_NEAR(Find("Pole")->transform()->position().y, 1.0f + 1.5f, 0.06f);
  EXPECT_TRUE(LogContains("MeshCollider on Broken"));

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-3, 10, -3}, Vector3::down(), hit));  // through the trigger to the shore
  EXPECT_EQ(hit.collider, Get<MeshCollider>("Shore"));
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({-3, 10, -3}, Vector3::down(), hit, 100, Physics::kAllLayers, true));
  EXPECT_EQ(hit.collider, Get<BoxCollider>("Sensor"));
  ASSERT_TRUE(Physics::Raycast({3, 10, 3}, Vector3::down(), hit));
  EXPECT_EQ(hit.rigidbody, Get<Rigidbody>("Pole"));
  EXPECT_FALSE(Physics::Raycast({30, 10, 3}, Vector3::down(), hit));
}

TEST_F(PhysicsTest, BadNumbersAreRefusedWithOneErrorAndTheRestCarriesOn) {
  Load(Scene(
      {kFloor, Ball("ball", {0, 0.5f, 0}), Ball("heavy", {5, 0.5f, 0}, "", R"("mass": -3)"),
       R"({"name": "Odd", "position": [10, 3, 0], "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
                  {"type": "Rigidbody"}]})"}));
  Steps(1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto* rb = Get<Rigidbody>("ball");
  rb->SetVelocity({nan, 0, 0});
  rb->AddForce({0, nan, 0});
  rb->SetVelocity({2, 0, 0});
  Get<BoxCollider>("Odd")->size = {nan, 1, 1};
  Find("Odd")->transform()->SetPosition({nan, 0, 0});
  Steps(50);
  EXPECT_GT(rb->velocity().x, 1.0f);                                   // the good call still counted (rolling now)
  EXPECT_NEAR(Find("heavy")->transform()->position().y, 0.5f, 0.05f);  // a usable mass stood in
  EXPECT_TRUE(std::isfinite(Get<Rigidbody>("Odd")->velocity().y));
  int errors = 0;
  for (const std::string& l : logs) errors += l.rfind("error: ", 0) == 0;
  EXPECT_EQ(errors, 4) << ::testing::PrintToString(logs);  // velocity, mass, size, pose: once each
  EXPECT_TRUE(LogContains("Rigidbody on ball: ignored a velocity that is not a finite number"));
  EXPECT_TRUE(LogContains("BoxCollider on Odd: size, centre or scale is not a finite number"));
}

}  // namespace
}  // namespace wl::test
