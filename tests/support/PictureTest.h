// Shared fixture of the picture tests: the engine fixture on a 320x180 screen that OpenGL draws
// every frame on an offscreen context, and a read-back of what it drew.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"
#include "support/EngineTest.h"

namespace wl::test {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

class PictureTest : public EngineTest {
 protected:
  static constexpr int kW = 320, kH = 180;

  void SetUp() override {
    Screen::width = kW;
    Screen::height = kH;
    EngineTest::SetUp();
    std::string error;
    ASSERT_TRUE(RenderSystem::Get().StartOffscreen(true, error)) << error;
  }
  void TearDown() override {
    EngineTest::TearDown();
    RenderSystem::Get().StopGL();
    Screen::width = 1280;
    Screen::height = 720;
  }
  // The screen as last drawn, RGBA rows from the top.
  std::vector<uint8_t> Screenshot() {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(RenderSystem::Get().ReadScreen(px, w, h, error)) << error;
    EXPECT_EQ(w, kW);
    return px;
  }
};

}  // namespace wl::test
