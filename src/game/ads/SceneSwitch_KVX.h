// The start-up splash: after `time` seconds it loads the scene of build index 1 (the menu).
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class SceneSwitch_KVX : public Behaviour {
 public:
  WL_COMPONENT(SceneSwitch_KVX, Behaviour)
  int time = 2;
  int scene = 1;  // kept for scene files; the switch always goes to build index 1

  void Start() override;
  void Switch();
};

}  // namespace wl
