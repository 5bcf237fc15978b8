/*
 * Registers the nextTrigger link, which LevelInfo::DoThis fills, with reflection.
 */
#include "game/race/LapTriggerScript.h"

namespace wl {

WL_REGISTER(LapTriggerScript) { r.Field("nextTrigger", &LapTriggerScript::nextTrigger); }

}  // namespace wl
