// Until the renderer exists the game has no window: runs fall back to the headless loop.
#include "platform/runner/Windowed.h"

namespace wl {

bool WindowAvailable() { return false; }
std::string WindowUnavailableReason() {
  return "this build has no window yet; run with --headless (see --help)";
}
int RunWindowed(GameSession& session) { return session.RunHeadless(); }

}  // namespace wl
