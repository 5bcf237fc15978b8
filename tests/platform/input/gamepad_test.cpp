// Pads through SDL's virtual joysticks: a pad without analogue triggers drives on its buttons, a
// joystick with no mapping is reported once with what it takes to map it, and a mapping file in
// the data folder is read, unless it is no file to read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "platform/input/Input.h"
#include "platform/runner/GamepadSDL.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

class GamepadTest : public EngineTest {
 protected:
  void TearDown() override {
    sdl_input::Stop();
    EngineTest::TearDown();
  }
  void Attach(sdl_input::VirtualPad kind) {
    std::string error;
    ASSERT_TRUE(sdl_input::AttachVirtualPad(error, kind)) << error;
    Frames(2);
  }
  long LogCount(const std::string& s) const {
    return std::count_if(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(s) != l.npos; });
  }
};

TEST_F(GamepadTest, APadWithoutTriggersDrivesOnItsButtons) {
  Attach(sdl_input::VirtualPad::WithoutTriggers);
  ASSERT_TRUE(Input::gamepadConnected());
  EXPECT_FALSE(Input::gamepadHasTriggers());
  EXPECT_TRUE(LogContains("(no analogue triggers: it drives on its buttons)"));
  ASSERT_TRUE(sdl_input::SetVirtualButton("a", true));
  Frames(2);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
  ASSERT_TRUE(sdl_input::SetVirtualButton("a", false) && sdl_input::SetVirtualButton("x", true));
  Frames(2);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
  EXPECT_EQ(Input::gamepadNitroButton(), GamepadButton::RightShoulder);

  // The standard pad keeps its triggers, and A stays nitro.
  sdl_input::DetachVirtualPad();
  Attach(sdl_input::VirtualPad::Standard);
  ASSERT_TRUE(Input::gamepadConnected());
  EXPECT_TRUE(Input::gamepadHasTriggers());
  EXPECT_EQ(Input::gamepadNitroButton(), GamepadButton::A);
}

TEST_F(GamepadTest, AnUnmappedJoystickIsReportedOnceAndTheDataFoldersMappingFileIsRead) {
  Attach(sdl_input::VirtualPad::Unmapped);
  Frames(30);
  EXPECT_FALSE(Input::gamepadConnected());
  ASSERT_EQ(LogCount("has no game-controller mapping"), 1);
  const auto line = *std::find_if(logs.begin(), logs.end(),
                                  [](const std::string& l) { return l.find("has no game-controller") != l.npos; });
  EXPECT_NE(line.find("joystick \"Virtual joystick\" (GUID "), line.npos) << line;
  EXPECT_NE(line.find(dir_.string() + "/gamecontrollerdb.txt or to SDL_GAMECONTROLLERCONFIG"), line.npos) << line;
  const auto at = line.find("(GUID ") + 6;
  const std::string guid = line.substr(at, line.find(')', at) - at);
  ASSERT_EQ(guid.size(), 32u) << line;

  // The community database's format: comments, other platforms' lines, and this pad's. (SDL maps
  // a virtual joystick only from its own description, so the count SDL took is what shows here.)
  sdl_input::Stop();
  std::ofstream(dir_ / "gamecontrollerdb.txt")
      << "# Game controller mappings\n"
      << guid << ",Some pad,a:b0,b:b1,platform:Windows,\n"
      << guid << ",Mapped stick,a:b0,b:b1,x:b2,y:b3,start:b6,leftx:a0,lefty:a1,platform:Linux,\n"
      << "not a mapping\n";
  logs.clear();
  Attach(sdl_input::VirtualPad::Standard);
  EXPECT_TRUE(LogContains("controller mappings: 1 read from " + dir_.string() + "/gamecontrollerdb.txt"))
      << testing::PrintToString(logs);
  EXPECT_TRUE(Input::gamepadConnected());
}

TEST_F(GamepadTest, AMappingFileThatIsNoRegularFileOrTooLargeIsRefusedWithoutStallingTheStart) {
  const auto file = dir_ / "gamecontrollerdb.txt";
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);  // opened blocking, a FIFO would hang the start
  Attach(sdl_input::VirtualPad::Standard);
  EXPECT_TRUE(LogContains("gamecontrollerdb.txt is not a regular file; ignored"));
  EXPECT_TRUE(Input::gamepadConnected());

  sdl_input::Stop();
  std::filesystem::remove(file);
  std::filesystem::resize_file((std::ofstream(file), file), sdl_input::kMappingFileMaxBytes + 1);
  logs.clear();
  Attach(sdl_input::VirtualPad::Standard);
  EXPECT_TRUE(LogContains("gamecontrollerdb.txt is larger than the 4 MiB a mapping file may hold; ignored"));
  EXPECT_TRUE(Input::gamepadConnected());
}

}  // namespace
}  // namespace wl::test
