// Smashing a floating barrel mid-race allocates nothing: the hit that swaps it for its hidden
// broken copy, the break two seconds later that switches the chunks' bodies on, and the clean-up
// that destroys the copy. (The counter is defined once in this binary, by water_alloc_test.cpp.)
#include <gtest/gtest.h>

#include "game/rendering/scenery/Destruction.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "support/AllocCount.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

class DestructionAllocTest : public EngineTest {};

TEST_F(DestructionAllocTest, SmashingABarrelAllocatesNothingFromTheHitToTheCleanUp) {
  // The broken barrel: a look hidden at the break and three chunks with bodies, off until then.
  WriteAsset("prefabs/barrel_broken.json", R"({"root": {"name": "Broken", "components": [
    {"type": "destruction", "fields": {"Chunks": [{"ref": "c0"}, {"ref": "c1"}, {"ref": "c2"}],
      "HidingObjs": [{"ref": "look"}]}}],
    "children": [
      {"id": "look", "name": "Look", "components": [{"type": "MeshFilter", "fields": {"mesh": "box"}},
        {"type": "MeshRenderer", "fields": {"sharedMaterial": "Lit #a0522d"}}]},
      {"id": "c0", "name": "Chunk0", "active": false, "position": [0, 0.3, 0], "components": [
        {"type": "Rigidbody"}, {"type": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3]}},
        {"type": "MeshFilter", "fields": {"mesh": "box"}}, {"type": "MeshRenderer"}]},
      {"id": "c1", "name": "Chunk1", "active": false, "position": [0, 0.7, 0], "rotation": [0, 90, 0],
        "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "fields": {"radius": 0.2}}]},
      {"id": "c2", "name": "Chunk2", "active": false, "position": [0, 1.1, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 2}}, {"type": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3]}}]}]}})");
  std::string error;
  ASSERT_TRUE(LoadScene(R"({"name": "test", "objects": [
    {"name": "Ground", "position": [0, -1, 0], "scale": [60, 1, 60], "components": [{"type": "BoxCollider"}]},
    {"name": "Barrel", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider"},
      {"type": "MeshFilter", "fields": {"mesh": "box"}}, {"type": "MeshRenderer"},
      {"type": "DestructableObject", "fields": {"destructableObject": "prefabs/barrel_broken.json",
        "spareParent": {"ref": "spare"}}}], "children": [{"id": "spare", "name": "Spare", "active": false}]},
    {"name": "Bike", "tag": "Player", "position": [-6, 0, 0], "components": [{"type": "Rigidbody"},
      {"type": "SphereCollider", "fields": {"radius": 0.5}}]}]})",
                        &error))
      << error;
  auto* bike = GameObject::Find("Bike")->GetComponent<Rigidbody>();
  ASSERT_TRUE(bike);
  Frames(60);  // settled on the ground: the steady state the race is in before the hit

  long long allocations = 0;  // in the frames only, not in the test's own look-ups
  bike->SetVelocity({12, 0, 0});
  int hitFrame = -1, breakFrame = -1, goneFrame = -1;
  float chunkSpeed = 0.0f;
  destruction* d = nullptr;
  for (int f = 0; f < 60 * 7 && goneFrame < 0; ++f) {
    const long long before = wl::alloc::count.load();
    Frames(1);
    allocations += wl::alloc::count.load() - before;
    if (hitFrame < 0 && !GameObject::Find("Barrel")) {
      hitFrame = f;
      GameObject* broken = GameObject::Find("Broken");
      ASSERT_TRUE(broken && broken->activeInHierarchy());
      d = broken->GetComponent<destruction>();
    }
    if (d && breakFrame < 0 && d->broken) breakFrame = f;
    if (breakFrame >= 0 && f == breakFrame + 5) {
      // The chunks' bodies are in the world and thrown.
      auto* chunk = d->transform()->Find("Chunk2")->gameObject()->GetComponent<Rigidbody>();
      chunkSpeed = chunk->velocity().magnitude();
    }
    if (hitFrame >= 0 && !GameObject::Find("Broken")) goneFrame = f;
  }
  ASSERT_GE(hitFrame, 0) << "the bike never reached the barrel";
  ASSERT_GE(breakFrame, 0);
  ASSERT_GE(goneFrame, 0);
  // The break two seconds after the copy appears, the copy gone five seconds after the hit.
  EXPECT_NEAR(breakFrame - hitFrame, 120, 2);
  EXPECT_NEAR(goneFrame - hitFrame, 300, 2);
  EXPECT_GT(chunkSpeed, 0.5f);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace wl::test
