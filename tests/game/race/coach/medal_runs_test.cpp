// Real runs through the executable: the autopilot driving a few levels of the game earns gold
// there, stored under the level's medal key (the table test covers every level from its times).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct MedalRun {
  int mode = 0, level = 0;
  double seconds = 0;  // game time to run for: past the autopilot's finish
  int medal = -1;      // the stored medal the run wrote; -1 none
  std::string text;    // the result panel's medal line
  std::string error;
};

MedalRun Race(MedalRun r, const fs::path& base) {
  const fs::path dir = base / ("m" + std::to_string(r.mode) + "_" + std::to_string(r.level));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string exe = WL_WAKELINE, data = " --data-dir '" + dir.string() + "'", quiet = " > /dev/null 2>&1";
  std::ofstream(dir / "script.json") << R"({"steps": []})";
  if (std::system((exe + " prefs set Mode " + std::to_string(r.mode) + " --int" + data + quiet).c_str()) != 0 ||
      std::system((exe + " prefs set CurrentLevel " + std::to_string(r.level) + " --int" + data + quiet).c_str()) !=
          0) {
    r.error = "could not write the selections";
    return r;
  }
  const std::string cmd = exe + " --headless --quiet --autopilot --scene game" + data + " --script '" +
                          (dir / "script.json").string() + "' --trace '" + (dir / "trace.jsonl").string() +
                          "' --seconds " + std::to_string(r.seconds) + quiet;
  if (std::system(cmd.c_str()) != 0) {
    r.error = "the run failed: " + cmd;
    return r;
  }
  const std::string key = (r.mode == 1 ? "MedalWaypoints" : "MedalRacing") + std::to_string(r.level);
  std::ifstream trace(dir / "trace.jsonl");
  for (std::string line; std::getline(trace, line);) {
    const json j = json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    if (j.value("type", "") == "pref" && j.value("key", "") == key) r.medal = j.value("value", -1);
    if (j.value("type", "") == "text" && j.value("path", "") == "Canvas/CompletePanel/Medal") r.text = j["text"];
  }
  fs::remove_all(dir);
  return r;
}

TEST(MedalRuns, TheAutopilotEarnsGoldOnTheFirstAndLastCheckpointLevelsAndTheFirstRace) {
  const fs::path base = fs::temp_directory_path() / ("wl_medal_runs_" + std::to_string(::getpid()));
  // Seconds: the countdown, the autopilot's measured time on the level and a margin.
  std::ifstream in(std::string(WL_SOURCE_DIR) + "/assets/data/medals.json");
  const json table = json::parse(in, nullptr, false);
  ASSERT_TRUE(table.is_object());
  auto seconds = [&](const char* mode, int level) { return 4.25 + table[mode][level].value("autopilot", 0.0) + 8.0; };
  const std::vector<MedalRun> wanted = {
      {1, 0, seconds("checkpoints", 0)}, {1, 19, seconds("checkpoints", 19)}, {2, 0, seconds("racing", 0)}};
  std::vector<std::future<MedalRun>> runs;
  for (const MedalRun& r : wanted) runs.push_back(std::async(std::launch::async, Race, r, base));
  for (auto& f : runs) {
    const MedalRun r = f.get();
    SCOPED_TRACE("mode " + std::to_string(r.mode) + " level " + std::to_string(r.level));
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.medal, 3);
    EXPECT_EQ(r.text, "Gold");
  }
  std::error_code ec;
  fs::remove_all(base, ec);
}

}  // namespace
