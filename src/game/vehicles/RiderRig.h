// The rider: builds a simple procedural humanoid (capsules on a bone hierarchy) under its object
// when it has none, so a rider can be posed by an Animator's IK without any model file.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"

namespace wl {

class RiderRig : public Behaviour {
 public:
  WL_COMPONENT(RiderRig, Behaviour)
  Ref<Material> bodyMaterial;
  Ref<Material> skinMaterial;
  float scale = 1.0f;
  void Awake() override;
};

}  // namespace wl
