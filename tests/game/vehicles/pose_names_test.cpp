// The names a script's pose step knows the race's vehicles by, through the executable: on a racing
// level "player" is the ridden ski and "rival0", "rival1" the level's opponents in order, each with
// its speed reading; a rival the level does not have is an error that ends the run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(PoseNamesTest, APoseNamesThePlayerAndEachRivalOfARacingLevel) {
  const fs::path dir = fs::temp_directory_path() / ("wl_pose_names_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string exe = WL_WAKELINE, data = " --data-dir '" + dir.string() + "'";
  ASSERT_EQ(std::system((exe + " prefs set Mode 2 --int" + data + " > /dev/null 2>&1").c_str()), 0);
  std::ofstream(dir / "script.json") << R"({"steps": [{"t": 7, "pose": "player"}, {"pose": "rival0"},
      {"pose": "rival1"}, {"pose": "rival2"}, {"pose": "player"}]})";
  const std::string cmd = exe + " --headless --quiet --autopilot --scene game" + data + " --script '" +
                          (dir / "script.json").string() + "' --trace '" + (dir / "trace.jsonl").string() +
                          "' --seconds 9 > /dev/null 2>&1";
  EXPECT_NE(std::system(cmd.c_str()), 0) << "the missing rival ends the run with an error";
  std::vector<json> poses, errors;
  std::ifstream in(dir / "trace.jsonl");
  for (std::string l; std::getline(in, l);) {
    json j = json::parse(l);
    if (j["type"] == "pose") poses.push_back(j);
    if (j["type"] == "error") errors.push_back(j);
  }
  fs::remove_all(dir);
  ASSERT_EQ(poses.size(), 3u);
  EXPECT_EQ(poses[0]["path"], "Vehicle0");
  for (const json& p : poses) {
    EXPECT_TRUE(p["speed"].is_number() && p["speed"].get<double>() > 20.0) << p.dump();  // all under way
    EXPECT_EQ(p["position"].size(), 3u);
  }
  EXPECT_NE(poses[1]["path"], poses[2]["path"]) << "two different opponents";
  EXPECT_NE(poses[1]["path"], "Vehicle0");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["text"], "pose: nothing is called rival2");
}

}  // namespace
