// The rider: builds a procedural humanoid under its object when it has none (limbs on a bone
// hierarchy, a helmet with a visor, a life vest, gloves and boots), seated and leaning forward,
// so an Animator's IK can pin its hands and feet to the vehicle without any model file.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"

namespace wl {

class RiderRig : public Behaviour {
 public:
  WL_COMPONENT(RiderRig, Behaviour)
  Ref<Material> bodyMaterial;    // wetsuit: limbs and torso
  Ref<Material> skinMaterial;    // face (the body's when unset)
  Ref<Material> helmetMaterial;  // no helmet when unset
  Ref<Material> vestMaterial;    // no life vest when unset
  Ref<Material> gearMaterial;    // visor, gloves and boots (the body's when unset)
  float scale = 1.0f;
  float lean = 24.0f;  // degrees the back leans forward from upright
  void Awake() override;
};

}  // namespace wl
