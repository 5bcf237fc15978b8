/*
 * Lets render and animation tests act from inside the engine's own call-backs and supplies a body
 * for them to pose. The registration blocks name the fields that scene JSON may set; members left
 * out, such as the journal, are set by the test after loading. The render call-backs work in pairs
 * around a camera's pass and share the global culling switch, so what the first turns on the
 * second turns off.
 */
#include "RenderTest.h"

namespace wl::test {

WL_REGISTER(RenderProbe) {
  r.Field("invertWhileRendering", &RenderProbe::invertWhileRendering);
  r.Field("targetAfterRender", &RenderProbe::targetAfterRender);
}

void RenderProbe::OnPreRender() {
  ++pre;
  if (journal) journal->push_back("pre " + gameObject()->name());
  if (invertWhileRendering) GL::invertCulling = true;
}

void RenderProbe::OnPostRender() {
  ++post;
  if (journal) journal->push_back("post " + gameObject()->name());
  // Runs after this camera's pass, so the new target first counts in the next frame. The probe
  // must sit on the object that has the Camera.
  if (auto* rt = targetAfterRender.get()) GetComponent<Camera>()->targetTexture = rt;
  if (invertWhileRendering) GL::invertCulling = false;
}

// Covers a probe that is destroyed between its two render call-backs; otherwise the global switch
// would stay on for other cameras.
void RenderProbe::OnDestroy() {
  if (invertWhileRendering) GL::invertCulling = false;
}

WL_REGISTER(IkProbe) {
  r.Field("leftHand", &IkProbe::leftHand);
  r.Field("rightHand", &IkProbe::rightHand);
  r.Field("leftFoot", &IkProbe::leftFoot);
  r.Field("rightFoot", &IkProbe::rightFoot);
  r.Field("weight", &IkProbe::weight);
}

void IkProbe::OnAnimatorIK(int layer) {
  layers.push_back(layer);
  auto* a = GetComponent<Animator>();
  const std::pair<AvatarIKGoal, Transform*> goals[] = {{AvatarIKGoal::LeftHand, leftHand.get()},
                                                       {AvatarIKGoal::RightHand, rightHand.get()},
                                                       {AvatarIKGoal::LeftFoot, leftFoot.get()},
                                                       {AvatarIKGoal::RightFoot, rightFoot.get()}};
  for (auto [goal, t] : goals) {
    // A goal without a target is skipped, which leaves its weights as they were instead of setting
    // them to 0.
    if (!t) continue;
    a->SetIKPositionWeight(goal, weight);
    a->SetIKRotationWeight(goal, weight);
    a->SetIKPosition(goal, t->position());
    a->SetIKRotation(goal, t->rotation());
  }
}

WL_REGISTER(TestSkeleton) {}

void TestSkeleton::Awake() {
  // A direct child named Hips means a skeleton is already in place, and a second one is not built
  // over it.
  for (Transform* c : transform()->children())
    if (c->gameObject()->name() == "Hips") return;
  using B = HumanBodyBones;
  // Offsets are relative to the parent bone, so heights add up along a chain: Head lies 0.18 + 0.2
  // + 0.22 + 0.1 = 0.7 above Hips.
  const struct {
    B bone, parent;  // Count: this object
    Vector3 offset;
  } bones[] = {
      {B::Hips, B::Count, {0, 0, 0}},
      {B::Spine, B::Hips, {0, 0.18f, 0}},
      {B::Chest, B::Spine, {0, 0.2f, 0}},
      {B::Neck, B::Chest, {0, 0.22f, 0}},
      {B::Head, B::Neck, {0, 0.1f, 0}},
      {B::LeftUpperArm, B::Chest, {-0.2f, 0.18f, 0}},
      {B::LeftLowerArm, B::LeftUpperArm, {0, -0.28f, -0.03f}},
      {B::LeftHand, B::LeftLowerArm, {0, -0.25f, 0.03f}},
      {B::RightUpperArm, B::Chest, {0.2f, 0.18f, 0}},
      {B::RightLowerArm, B::RightUpperArm, {0, -0.28f, -0.03f}},
      {B::RightHand, B::RightLowerArm, {0, -0.25f, 0.03f}},
      {B::LeftUpperLeg, B::Hips, {-0.1f, -0.05f, 0}},
      {B::LeftLowerLeg, B::LeftUpperLeg, {0, -0.42f, 0.04f}},
      {B::LeftFoot, B::LeftLowerLeg, {0, -0.42f, -0.04f}},
      {B::RightUpperLeg, B::Hips, {0.1f, -0.05f, 0}},
      {B::RightLowerLeg, B::RightUpperLeg, {0, -0.42f, 0.04f}},
      {B::RightFoot, B::RightLowerLeg, {0, -0.42f, -0.04f}},
  };
  Transform* made[static_cast<int>(B::Count)] = {};
  for (const auto& b : bones) {
    // Parents must come before their children in the table, as this lookup would otherwise yield
    // null.
    Transform* parent = b.parent == B::Count ? transform() : made[static_cast<int>(b.parent)];
    GameObject* go = GameObject::Create(HumanBoneName(b.bone), parent);
    go->transform()->SetLocalPosition(b.offset);
    made[static_cast<int>(b.bone)] = go->transform();
  }
}

}  // namespace wl::test
