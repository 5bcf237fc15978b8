// The windowed front end of a game session (SDL2 window, OpenGL renderer, audio device).
#pragma once

#include <string>

#include "platform/runner/Runner.h"

namespace wl {

// Whether a window can be opened here (a display, a video driver).
bool WindowAvailable();
// One line telling why no window can be opened, pointing at the headless mode.
std::string WindowUnavailableReason();
// Runs the session in a window until it ends; returns the exit code.
int RunWindowed(GameSession& session);

}  // namespace wl
