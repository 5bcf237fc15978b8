/*
 * Registers a checkpoint's link to its successor as a field.
 */
#include "game/race/WaypointScript.h"

namespace wl {

WL_REGISTER(WaypointScript) { WL_FIELD(nextWaypoint); }

}  // namespace wl
