// A checkpoint names the one that follows it; the last checkpoint of a course carries none.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class WaypointScript : public Behaviour {
  WL_COMPONENT(WaypointScript, Behaviour)
 public:
  Ref<GameObject> nextWaypoint;
};

}  // namespace wl
