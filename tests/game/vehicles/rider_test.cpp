// The rider: a humanoid built once under its object, sized by its scale, drawn with its materials,
// that an Animator recognises and its IK pass can pose.
#include <string>

#include "game/vehicles/RiderRig.h"
#include "platform/render/Animator.h"
#include "platform/render/Renderers.h"
#include "support/EngineTest.h"

namespace wl::test {

// Pins the left hand to a target in the IK pass, as the rider-pose components do.
class HandPin : public Behaviour {
  WL_COMPONENT(HandPin, Behaviour)
 public:
  Ref<Transform> target;
  void OnAnimatorIK(int) override {
    auto* a = GetComponent<Animator>();
    a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1.0f);
    a->SetIKPosition(AvatarIKGoal::LeftHand, target->position());
  }
};
WL_REGISTER(HandPin) { r.Field("target", &HandPin::target); }

namespace {

class RiderTest : public EngineTest {
 protected:
  GameObject* LoadRider(const std::string& rigFields) {
    std::string error;
    EXPECT_TRUE(LoadScene(R"({"objects": [
      {"id": "grip", "name": "Grip", "position": [-0.2, 1.1, 0.15]},
      {"name": "Rider", "layer": 3, "position": [0, 1, 0], "components": [
        {"type": "RiderRig", "fields": {)" +
                              rigFields + R"(}},
        {"type": "Animator", "fields": {"layers": [{"iKPass": true}]}},
        {"type": "HandPin", "fields": {"target": {"ref": "grip"}}}]}]})",
                          &error))
        << error;
    return GameObject::Find("Rider");
  }
  static int Count(Transform* t, const std::string& name) {
    int n = t->gameObject()->name() == name ? 1 : 0;
    for (Transform* c : t->children()) n += Count(c, name);
    return n;
  }
};

TEST_F(RiderTest, BuildsOneScaledHumanoidThatIkPoses) {
  GameObject* rider = LoadRider(R"("bodyMaterial": "Lit #ff0000", "skinMaterial": "Lit #e0ac69", "scale": 0.5)");
  ASSERT_TRUE(rider);
  auto* anim = rider->GetComponent<Animator>();
  ASSERT_TRUE(anim->isHuman());
  for (int b = 0; b < static_cast<int>(HumanBodyBones::Count); ++b) {
    SCOPED_TRACE(HumanBoneName(static_cast<HumanBodyBones>(b)));
    EXPECT_EQ(Count(rider->transform(), HumanBoneName(static_cast<HumanBodyBones>(b))), 1);
    EXPECT_EQ(anim->GetBoneTransform(static_cast<HumanBodyBones>(b))->gameObject()->layer(), 3);
  }
  // Half size: the forearm is half of 0.28.
  EXPECT_NEAR(anim->GetBoneTransform(HumanBodyBones::LeftLowerArm)->localPosition().magnitude(),
              0.5f * Vector3(0, -0.28f, -0.03f).magnitude(), 1e-5f);
  // The head is drawn in skin, the limbs in the body colour.
  auto* head = GameObject::Find("Rider/Hips/Spine/Chest/Neck/Head/Visual");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->GetComponent<MeshRenderer>()->sharedMaterial->name(), "Lit #e0ac69");
  auto* arm = GameObject::Find("Rider/Hips/Spine/Chest/LeftUpperArm/Visual");
  ASSERT_TRUE(arm);
  EXPECT_EQ(arm->GetComponent<MeshRenderer>()->sharedMaterial->name(), "Lit #ff0000");

  // A second rig on the same object finds the bones and builds nothing more.
  rider->AddComponent<RiderRig>();
  EXPECT_EQ(Count(rider->transform(), "Hips"), 1);
  EXPECT_EQ(Count(rider->transform(), "Visual"), 12);  // 11 capsules along the chains and the head

  Frames(1);
  // The grip is within the half-size arm's reach: the hand gets there.
  Vector3 hand = anim->GetBoneTransform(HumanBodyBones::LeftHand)->position();
  EXPECT_LT((hand - Vector3(-0.2f, 1.1f, 0.15f)).magnitude(), 1e-3f);
}

}  // namespace
}  // namespace wl::test
