#include "game/race/WaypointScript.h"

namespace wl {

WL_REGISTER(WaypointScript) { r.Field("nextWaypoint", &WaypointScript::nextWaypoint); }

}  // namespace wl
