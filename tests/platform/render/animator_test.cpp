// Animators: states chosen by an integer parameter, restarts, and the humanoid IK pass.
#include "RenderTest.h"

namespace wl::test {

// Moves its object every frame after the updates, as a vehicle carrying the targets would.
class LateMover : public Behaviour {
  WL_COMPONENT(LateMover, Behaviour)
 public:
  // World units per frame, not per second: it is applied unscaled in each LateUpdate.
  Vector3 step;
  void LateUpdate() override { transform()->Translate(step, Space::World); }
};
// Registration lets the scene text below create the component by its type name and set step as a
// field.
WL_REGISTER(LateMover) { r.Field("step", &LateMover::step); }

namespace {

using AnimatorTest = RenderTest;

// The tolerance holds for each axis separately, so the points may lie up to about 1.7 times tol
// apart.
void ExpectNear(const Vector3& a, const Vector3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(AnimatorTest, IntegerParameterChoosesTheStateAndPlayRestartsIt) {
  // motion: 1 Pulse, 2 Bob, 4 Spin
  ASSERT_TRUE(LoadObjects(R"({"name": "Model", "position": [0, 2, 0], "components": [{"type": "Animator", "fields": {
      "states": [{"name": "Idle"},
                 {"name": "Cheer", "parameter": "value", "value": 1, "motion": 2, "amount": [0, 1, 0], "duration": 1},
                 {"name": "Sad", "parameter": "value", "value": 5, "motion": 4, "amount": [0, 90, 0]}]}}]},
    {"name": "Count", "components": [{"type": "Animator", "fields": {
      "states": [{"name": "Pop", "motion": 1, "amount": [1, 0, 0], "duration": 0.5, "loop": false}]}}]})"));
  auto* anim = Get<Animator>("Model");
  Transform* t = anim->transform();
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  anim->SetInteger("value", 1);
  // At 60 frames a second this is 0.25 s of a 1 s cycle, the top of the wave, so y is 2 + 1 = 3.
  // The tolerance of 0.02 leaves room for being one frame off the peak.
  Frames(15);
  EXPECT_EQ(anim->currentStateName(), "Cheer");
  EXPECT_NEAR(t->position().y, 2.0f + 1.0f, 0.02f);  // a quarter of the bob
  // No frame runs between this call and the checks, so Play has to reset the time and also apply
  // the starting pose at once.
  anim->Play();
  EXPECT_FLOAT_EQ(anim->stateTime(), 0.0f);
  EXPECT_NEAR(t->position().y, 2.0f, 1e-4f);
  anim->SetInteger("value", 5);
  // One second of spin at 90 degrees per second. A single frame turns 1.5 degrees, which the
  // tolerance of 2 covers.
  Frames(60);
  EXPECT_EQ(anim->currentStateName(), "Sad");
  EXPECT_NEAR(t->position().y, 2.0f, 1e-4f);  // the bob gave its channel back
  EXPECT_NEAR(t->eulerAngles().y, 90.0f, 2.0f);
  anim->SetInteger("value", 7);  // matches nothing: the default state
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_NEAR(Quaternion::Angle(t->rotation(), Quaternion::identity()), 0.0f, 0.01f);

  // A one-shot pop: big half way, back to rest at the end, again after a restart.
  auto* count = Get<Animator>("Count");
  // The clip lasts 0.5 s without looping, and 77 frames, about 1.3 s, have run since loading.
  EXPECT_NEAR(count->transform()->localScale().x, 1.0f, 1e-4f);  // long over
  count->Restart();
  // Half of the 0.5 s clip, where the scale is at its peak: 1 + 1 = 2. The 30 frames after it pass
  // the end of the clip.
  Frames(15);  // a quarter second
  EXPECT_NEAR(count->transform()->localScale().x, 2.0f, 0.02f);
  Frames(30);
  EXPECT_NEAR(count->transform()->localScale().x, 1.0f, 1e-4f);
  count->Restart();
  Frames(15);
  EXPECT_NEAR(count->transform()->localScale().x, 2.0f, 0.02f);
}

class RiderIk : public AnimatorTest {
 protected:
  // The text in layers is pasted into the scene as JSON, so it must be a complete array. Rider,
  // grips and pegs are all children of Bike, which starts at the origin with a step of zero, so
  // their local positions are also world positions until a test moves something.
  void Load(const std::string& layers, float weight = 1.0f) {
    ASSERT_TRUE(LoadObjects(R"({"id": "bike", "name": "Bike", "position": [0, 0, 0], "components": [
        {"type": "LateMover", "fields": {"step": [0, 0, 0]}}], "children": [
        {"id": "lh", "name": "GripL", "position": [-0.25, 1.2, 0.35], "rotation": [0, 0, 30]},
        {"id": "rh", "name": "GripR", "position": [0.25, 1.2, 0.35]},
        {"id": "lf", "name": "PegL", "position": [-0.15, 0.35, 0.3]},
        {"id": "rf", "name": "PegR", "position": [0.15, 0.35, 0.3]},
        {"name": "Rider", "position": [0, 1, 0], "components": [
          {"type": "TestSkeleton"},
          {"type": "Animator", "fields": {"layers": )" +
                            layers + R"(}},
          {"type": "IkProbe", "fields": {"leftHand": {"ref": "lh"}, "rightHand": {"ref": "rh"},
                                        "leftFoot": {"ref": "lf"}, "rightFoot": {"ref": "rf"},
                                        "weight": )" +
                            std::to_string(weight) + "}}]}]}"));
    anim = GameObject::Find("Bike/Rider")->GetComponent<Animator>();
    probe = anim->GetComponent<IkProbe>();
  }
  // The bone is used without a null check, so ask only for bones that the skeleton has.
  Vector3 Bone(HumanBodyBones b) { return anim->GetBoneTransform(b)->position(); }
  Animator* anim = nullptr;
  IkProbe* probe = nullptr;
};

TEST_F(RiderIk, LimbsReachTheirTargetsInTheSameFrameTheTargetsMove) {
  Load(R"([{"name": "Base", "iKPass": true}])");
  ASSERT_TRUE(anim->isHuman());
  Frames(1);
  ExpectNear(Bone(HumanBodyBones::LeftHand), {-0.25f, 1.2f, 0.35f}, 1e-3f);
  ExpectNear(Bone(HumanBodyBones::RightHand), {0.25f, 1.2f, 0.35f}, 1e-3f);
  ExpectNear(Bone(HumanBodyBones::LeftFoot), {-0.15f, 0.35f, 0.3f}, 1e-3f);
  ExpectNear(Bone(HumanBodyBones::RightFoot), {0.15f, 0.35f, 0.3f}, 1e-3f);
  // GripL is turned 30 degrees about z, so the hand must take on the rotation of its target as
  // well as the position.
  EXPECT_LT(
      Quaternion::Angle(anim->GetBoneTransform(HumanBodyBones::LeftHand)->rotation(), Quaternion::Euler(0, 0, 30)),
      0.1f);
  // The bike moves after the updates; the rider rides along and the hands stay on the grips.
  GameObject::Find("Bike")->GetComponent<LateMover>()->step = {0.02f, 0.01f, 0.5f};
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    ExpectNear(Bone(HumanBodyBones::LeftHand), GameObject::Find("Bike/GripL")->transform()->position(), 1e-3f);
    ExpectNear(Bone(HumanBodyBones::RightFoot), GameObject::Find("Bike/PegR")->transform()->position(), 1e-3f);
  }
  // Moving one target moves only its limb.
  Vector3 rightHand = Bone(HumanBodyBones::RightHand);
  // The shift of 0.05 on two axes is 50 times the tolerance, so a hand left at its old place would
  // fail.
  GameObject::Find("Bike/GripL")->transform()->Translate({0, 0.05f, -0.05f}, Space::World);
  Frames(1);
  ExpectNear(Bone(HumanBodyBones::LeftHand), GameObject::Find("Bike/GripL")->transform()->position(), 1e-3f);
  // The bike still moves by its step during this frame, so an undisturbed right hand ends exactly
  // one step further on.
  ExpectNear(Bone(HumanBodyBones::RightHand), rightHand + Vector3(0.02f, 0.01f, 0.5f), 1e-3f);
}

TEST_F(RiderIk, PassRunsOncePerLayerThatAsksForIt) {
  Load(R"([{"name": "Base", "iKPass": true}, {"name": "Face"}, {"name": "Arms", "iKPass": true}])");
  Frames(2);
  // Layer 1 does not ask for the pass, and layer 2 keeps its own index instead of being
  // renumbered. Two frames give 0, 2 twice, which also shows that loading alone triggers no call.
  EXPECT_EQ(probe->layers, (std::vector<int>{0, 2, 0, 2}));
}

TEST_F(RiderIk, ZeroWeightLeavesTheRestPoseAndFarTargetsStraightenTheLimb) {
  Load(R"([{"iKPass": true}])", 0.0f);
  // Sampled before any frame has run, so this is the pose the skeleton was built in, and both
  // later comparisons rest on it.
  Vector3 restHand = Bone(HumanBodyBones::LeftHand);
  Frames(3);
  ExpectNear(Bone(HumanBodyBones::LeftHand), restHand, 1e-4f);

  probe->weight = 1.0f;
  Transform* grip = GameObject::Find("Bike/GripL")->transform();
  // Far beyond the length of the arm, so the hand cannot arrive and the limb can only point at the
  // target.
  grip->SetPosition({-3, 1.5f, 2});
  Frames(1);
  Vector3 shoulder = Bone(HumanBodyBones::LeftUpperArm), elbow = Bone(HumanBodyBones::LeftLowerArm),
          hand = Bone(HumanBodyBones::LeftHand);
  float reach = (elbow - shoulder).magnitude() + (hand - elbow).magnitude();
  // The distance from shoulder to hand equals the sum of both segments only when the elbow is
  // straight; any bend makes it shorter. The angle check below adds that the straight arm points
  // at the grip.
  EXPECT_NEAR((hand - shoulder).magnitude(), reach, 2e-3f);
  EXPECT_LT(Vector3::Angle(hand - shoulder, grip->position() - shoulder), 0.5f);

  // Back within reach the next frame: no pose is carried over from the stretched one.
  probe->weight = 0.0f;
  // At zero weight the pass no longer places the hand, so this fails if the stretched bones are
  // not returned to rest first.
  Frames(1);
  ExpectNear(Bone(HumanBodyBones::LeftHand), restHand, 1e-4f);
}

// A layer asks for the pass and a probe is there to record it, so the lack of a skeleton is what
// has to keep the list empty.
TEST_F(AnimatorTest, NoIkPassWithoutAHumanoid) {
  ASSERT_TRUE(
      LoadObjects(R"({"name": "Box", "components": [{"type": "Animator", "fields": {"layers": [{"iKPass": true}]}},
                                                           {"type": "IkProbe"}]})"));
  Frames(2);
  EXPECT_FALSE(Get<Animator>("Box")->isHuman());
  EXPECT_TRUE(Get<IkProbe>("Box")->layers.empty());
}

}  // namespace
}  // namespace wl::test
