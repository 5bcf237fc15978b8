// On the water's hidden reflection camera: reverses the culling winding while that camera renders
// (a mirrored view turns front faces into back faces) and binds the camera to the shared
// reflection texture after each render.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class ReflectionCameraControl : public Behaviour {
 public:
  WL_COMPONENT(ReflectionCameraControl, Behaviour)
  void OnPreRender() override;
  void OnPostRender() override;
  void OnDestroy() override;
};

}  // namespace wl
