#include <gtest/gtest.h>

#include "platform/core/Application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests read the log through the event hub; echoing it would drown the test output.
  wl::Debug::SetEcho(false);
  return RUN_ALL_TESTS();
}
