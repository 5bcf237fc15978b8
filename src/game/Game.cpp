// The game's components live in the subsystem folders beside this file; each registers itself.
#include "game/Game.h"

namespace wl {

const char* GameTitle() { return "Wakeline"; }

}  // namespace wl
