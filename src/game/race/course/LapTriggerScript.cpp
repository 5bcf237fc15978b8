/*
 * Registers the successor link, the only data this component holds.
 */
#include "game/race/course/LapTriggerScript.h"

namespace wl {

WL_REGISTER(LapTriggerScript) { WL_FIELD(nextTrigger); }

}  // namespace wl
