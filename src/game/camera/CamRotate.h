// A turntable: the pivot spins slowly on its own and can be spun by dragging; the rig (a
// camera, or the model on show) follows the pivot's rotation smoothly.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class CamRotate : public Behaviour {
 public:
  WL_COMPONENT(CamRotate, Behaviour)
  Ref<Transform> camObj;
  Ref<Transform> target;
  float speed = 0.0f;  // degrees per second of idle spin
  Vector3 prevPos;

  void Update() override;
};

}  // namespace wl
