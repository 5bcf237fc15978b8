// A scripted ride through the executable: free ride from the start at full throttle, straight at
// the first ramp. The pose readings show the jump (height, time in the air, speed kept) and the
// trace shows the landing's water-contact bindings: the drops on the screen, then their end. The
// same ride drawn at every Graphics level must move exactly as the headless one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace wl::test {
// The sanitizer build's settings for a child that draws with Mesa (tests/support).
std::string SanitizerEnvironment(const std::string& scratchDir);
}  // namespace wl::test

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Free ride at full throttle from the start, the player's pose every `every` seconds from 8 s
// until `seconds`; returns the trace's lines. `quality` >= 0 stores that Graphics level and draws
// offscreen from the first frames on (a picture at 0.2 s starts the renderer).
std::vector<json> Ride(const fs::path& dir, double every, double seconds, int quality = -1) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string exe = WL_WAKELINE, data = " --data-dir '" + dir.string() + "'";
  const std::string set = exe + " prefs set ";
  std::vector<json> lines;
  if (std::system((set + "Mode 0 --int" + data + " > /dev/null 2>&1").c_str()) != 0) return lines;
  if (quality >= 0 &&
      std::system((set + "QualityLevel " + std::to_string(quality) + " --int" + data + " > /dev/null 2>&1").c_str()) !=
          0)
    return lines;
  const std::string picture = quality >= 0 ? R"({"t": 0.2, "screenshot": ")" + (dir / "first.png").string() + R"("}, )"
                                           : "";
  std::ofstream(dir / "script.json")
      << R"({"steps": [)" << picture
      << R"({"t": 0.5, "axis": "Vertical", "value": 1}, {"t": 8, "pose": "player", "every": )" << every << "}]}";
  const std::string drawn = quality >= 0 ? wl::test::SanitizerEnvironment(dir.string()) + " SDL_VIDEODRIVER=offscreen "
                                         : "";
  const std::string cmd = drawn + exe + " --headless --quiet --scene game" + data + " --script '" +
                          (dir / "script.json").string() + "' --trace '" + (dir / "trace.jsonl").string() +
                          "' --seconds " + std::to_string(seconds) + " > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return lines;
  std::ifstream in(dir / "trace.jsonl");
  for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));
  fs::remove_all(dir);
  return lines;
}

fs::path Scratch(const std::string& name) {
  return fs::temp_directory_path() / ("wl_" + name + "_" + std::to_string(::getpid()));
}

TEST(RampJumpTest, TheFirstRampLaunchesTheBikeAndTheLandingSplashes) {
  const std::vector<json> lines = Ride(Scratch("ramp_jump"), 0.05, 14);
  ASSERT_FALSE(lines.empty()) << "the run failed";
  double peak = -1, airborne = 0, before = 0, landedAt = -1, after = 0, dropsOn = -1, dropsOff = -1;
  for (const json& j : lines) {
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
  EXPECT_GE(peak, 2.0) << "two metres up";
  EXPECT_GE(airborne, 0.6) << "seconds in the air";
  ASSERT_GT(landedAt, 0) << "came down again";
  EXPECT_GT(after, 0.6 * before) << "a second after landing it rides on at most of its speed";
  EXPECT_GE(dropsOn, landedAt - 0.3) << "the landing splashes";
  EXPECT_GT(dropsOff, dropsOn) << "and the drops go again";
}

// The physics never depends on what is drawn: the same ride (the start, the ramp, the landing)
// headless and drawn at each Graphics level gives the same poses, to the tenth of a millimetre.
TEST(RampJumpTest, EveryGraphicsLevelRidesTheSameAsAHeadlessRun) {
  auto poses = [](const std::vector<json>& lines) {
    std::vector<json> out;
    for (const json& j : lines)
      if (j["type"] == "pose") out.push_back(j);
    return out;
  };
  const std::vector<json> headless = poses(Ride(Scratch("levels_headless"), 0.25, 13));
  ASSERT_GT(headless.size(), 10u) << "the run failed";
  for (int quality : {1, 2, 3}) {  // Low, Medium, High
    const std::vector<json> drawn = poses(Ride(Scratch("levels_" + std::to_string(quality)), 0.25, 13, quality));
    ASSERT_EQ(drawn.size(), headless.size()) << "Graphics level " << quality;
    for (size_t i = 0; i < drawn.size(); ++i) ASSERT_EQ(drawn[i], headless[i]) << "Graphics level " << quality;
  }
}

}  // namespace
