// A scripted ride through the executable: free ride from the start at full throttle, straight at
// the first ramp. The pose readings show the jump (height, time in the air, speed kept) and the
// trace shows the landing's water-contact bindings: the drops on the screen, then their end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(RampJumpTest, TheFirstRampLaunchesTheBikeAndTheLandingSplashes) {
  const fs::path dir = fs::temp_directory_path() / ("wl_ramp_jump_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string exe = WL_WAKELINE, data = " --data-dir '" + dir.string() + "'";
  ASSERT_EQ(std::system((exe + " prefs set Mode 0 --int" + data + " > /dev/null 2>&1").c_str()), 0);
  std::ofstream(dir / "script.json")
      << R"({"steps": [{"t": 0.5, "axis": "Vertical", "value": 1}, {"t": 8, "pose": "player", "every": 0.05}]})";
  const std::string cmd = exe + " --headless --quiet --scene game" + data + " --script '" +
                          (dir / "script.json").string() + "' --trace '" + (dir / "trace.jsonl").string() +
                          "' --seconds 14 > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(dir / "trace.jsonl");
  double peak = -1, airborne = 0, before = 0, landedAt = -1, after = 0, dropsOn = -1, dropsOff = -1;
  for (std::string l; std::getline(in, l);) {
    const json j = json::parse(l);
    const double t = j["t"];
    if (j["type"] == "pose") {
      const double y = j["position"][1], z = j["position"][2], speed = j["speed"];
      if (z < 80) before = speed;  // on the way in, metres from the start (the ramp is at 85 m)
      peak = std::max(peak, y);
      if (y > 0.5) airborne += 0.05;
      if (peak > 1.0 && landedAt < 0 && y < 0.0) landedAt = t;
      if (landedAt > 0 && t >= landedAt + 1.0 && after == 0) after = speed;
    } else if (j["type"] == "active" && j["path"] == "Canvas/Gameplay/WaterDrops") {
      (j["active"] ? dropsOn : dropsOff) = t;
    }
  }
  fs::remove_all(dir);
  EXPECT_GE(peak, 2.0) << "two metres up";
  EXPECT_GE(airborne, 0.6) << "seconds in the air";
  ASSERT_GT(landedAt, 0) << "came down again";
  EXPECT_GT(after, 0.6 * before) << "a second after landing it rides on at most of its speed";
  EXPECT_GE(dropsOn, landedAt - 0.3) << "the landing splashes";
  EXPECT_GT(dropsOff, dropsOn) << "and the drops go again";
}

}  // namespace
