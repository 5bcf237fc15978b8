/*
 * Test components that record engine callbacks and act from inside them. One counts and journals
 * the calls around a render, and can invert culling between them or redirect its camera
 * afterwards. The other pulls an animator's hands and feet towards target transforms.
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
  // Set only after the render has ended, so the new target serves later renders; an empty
  // reference leaves the camera's target alone.
  if (auto* rt = targetAfterRender.get()) GetComponent<Camera>()->targetTexture = rt;
  if (invertWhileRendering) GL::invertCulling = false;
}

void RenderProbe::OnDestroy() {
  // The culling flag is static, so it would outlive a probe destroyed between the two render
  // calls.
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
    // A goal without a target is skipped entirely, so its weights are not reset to zero here.
    if (!t) continue;
    a->SetIKPositionWeight(goal, weight);
    a->SetIKRotationWeight(goal, weight);
    a->SetIKPosition(goal, t->position());
    a->SetIKRotation(goal, t->rotation());
  }
}

}  // namespace wl::test
