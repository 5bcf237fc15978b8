// The race's part in the achievement rules: completions, play time and earnings as they are counted.
#pragma once

#include "game/race/RaceEvents.h"

namespace wl {

void ListenForAchievements(RaceEvents& events);

}  // namespace wl
