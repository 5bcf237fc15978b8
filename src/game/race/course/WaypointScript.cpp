/*
 * Registers the link CarController follows when a checkpoint is taken.
 */
#include "game/race/course/WaypointScript.h"

namespace wl {

WL_REGISTER(WaypointScript) { WL_FIELD(nextWaypoint); }

}  // namespace wl
