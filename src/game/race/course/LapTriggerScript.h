// A position checkpoint names its successor; the level links the last back to the first (a lap).
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class LapTriggerScript : public Behaviour {
 public:
  WL_COMPONENT(LapTriggerScript, Behaviour)
  Ref<GameObject> nextTrigger;
};

}  // namespace wl
