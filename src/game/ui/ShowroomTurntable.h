// Turns a display vehicle slowly about the vertical axis.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class ShowroomTurntable : public Behaviour {
 public:
  WL_COMPONENT(ShowroomTurntable, Behaviour)
  float degreesPerSecond = 20.0f;
  void Update() override;
};

}  // namespace wl
