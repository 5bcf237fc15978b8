// A checkpoint names the one that follows it; the last checkpoint of a course carries none.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class WaypointScript : public Behaviour {
 public:
  WL_COMPONENT(WaypointScript, Behaviour)
  Ref<GameObject> nextWaypoint;
};

}  // namespace wl
