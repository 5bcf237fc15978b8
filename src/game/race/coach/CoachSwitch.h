// The Coach switch of the settings panel and the level screen: shows the stored setting each time
// it shows, and a press flips it.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class CoachSwitch : public Behaviour {
 public:
  WL_COMPONENT(CoachSwitch, Behaviour)
  Ref<GameObject> tick;

  void OnEnable() override;
  void Toggle();
};

}  // namespace wl
