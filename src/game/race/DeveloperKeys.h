// The race's developer keys (M completes, N fails, P jumps to a checkpoint) are for builds run
// from the editor, or with the "developerKeys" setting. On a player's keyboard N is the nitro key,
// so leaving them on there would fail the race at the first boost.
#pragma once

#include "platform/core/Application.h"

namespace wl {

inline bool DeveloperKeysEnabled() { return Application::isEditor() || Application::Setting("developerKeys") == "1"; }

}  // namespace wl
