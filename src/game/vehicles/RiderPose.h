// The rider's pose on the vehicle: both hands on the handlebar grips and both feet on the
// footrests, pinned by the rider's animator in its inverse-kinematics pass while the body
// animation plays. The two components do the same; templates use either.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class Animator;

class AnimatorIK : public Behaviour {
 public:
  WL_COMPONENT(AnimatorIK, Behaviour)
  Ref<Transform> leftHandPos;
  Ref<Transform> rightHandPos;
  Ref<Transform> leftFootPos;
  Ref<Transform> rightFootPos;
  Ref<Animator> animator;  // the humanoid animator on this object, looked up when first run

  void Start() override;
  void OnAnimatorIK(int layer) override;
};

class Biker : public Behaviour {
 public:
  WL_COMPONENT(Biker, Behaviour)
  Ref<Transform> leftHandkIK;
  Ref<Transform> rightHandkIK;
  Ref<Transform> leftFootIK;
  Ref<Transform> rightFootIK;
  Ref<Animator> animator;
  bool isCrashed = false;  // kept for templates; nothing reads it

  void Start() override;
  void OnAnimatorIK(int layer) override;
};

}  // namespace wl
