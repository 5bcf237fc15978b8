#include "game/vehicles/RiderPose.h"

#include "platform/render/Animator.h"

namespace wl {

WL_REGISTER(AnimatorIK) {
  WL_FIELD(leftHandPos);
  WL_FIELD(rightHandPos);
  WL_FIELD(leftFootPos);
  WL_FIELD(rightFootPos);
  WL_FIELD(animator);
}

WL_REGISTER(Biker) {
  WL_FIELD(leftHandkIK);
  WL_FIELD(rightHandkIK);
  WL_FIELD(leftFootIK);
  WL_FIELD(rightFootIK);
  WL_FIELD(animator);
  WL_FIELD(isCrashed);
}

namespace {

// Full weight on each goal, at the target's world position and rotation. A missing target
// leaves its limb to the animation.
void Pin(Animator* a, AvatarIKGoal goal, Transform* target) {
  if (!target) return;
  a->SetIKPositionWeight(goal, 1.0f);
  a->SetIKRotationWeight(goal, 1.0f);
  a->SetIKPosition(goal, target->position());
  a->SetIKRotation(goal, target->rotation());
}

void PinAll(Animator* a, Transform* leftHand, Transform* rightHand, Transform* leftFoot, Transform* rightFoot) {
  if (!a) return;
  Pin(a, AvatarIKGoal::LeftHand, leftHand);
  Pin(a, AvatarIKGoal::RightHand, rightHand);
  Pin(a, AvatarIKGoal::LeftFoot, leftFoot);
  Pin(a, AvatarIKGoal::RightFoot, rightFoot);
}

}  // namespace

void AnimatorIK::Start() { animator = GetComponent<Animator>(); }

void AnimatorIK::OnAnimatorIK(int) {
  // The pass can come before Start when the rider is made in the middle of a frame.
  if (!animator) animator = GetComponent<Animator>();
  PinAll(animator.get(), leftHandPos.get(), rightHandPos.get(), leftFootPos.get(), rightFootPos.get());
}

void Biker::Start() { animator = GetComponent<Animator>(); }

void Biker::OnAnimatorIK(int) {
  if (!animator) animator = GetComponent<Animator>();
  PinAll(animator.get(), leftHandkIK.get(), rightHandkIK.get(), leftFootIK.get(), rightFootIK.get());
}

}  // namespace wl
