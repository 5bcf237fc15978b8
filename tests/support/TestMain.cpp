#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests never open a window or a sound device, even in a session with a display; a caller's own
  // choice of driver stands.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Tests read the log through the event hub; echoing it would drown the test output.
  wl::Debug::SetEcho(false);
  return RUN_ALL_TESTS();
}
