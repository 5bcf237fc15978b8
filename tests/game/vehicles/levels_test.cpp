// Every checkpoint level of the game, driven headless by the autopilot through the executable:
// each must be completed within its own time, without the add-time offer, with the unlock saved,
// and the autopilot must never sit stuck. The levels run side by side, one process each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kLevels = 20;

struct LevelRun {
  int level = 0;
  int levelTime = 0;
  bool ran = false;
  bool completed = false;
  bool timeAdded = false;
  bool unlockSaved = false;  // completing a level writes the next unlock to the store
  std::string summary;       // the autopilot's race-over line
  std::string error;
};

int LevelTime(int level) {
  std::ifstream in(std::string(WL_SOURCE_DIR) + "/assets/prefabs/levels/checkpoint_" + std::to_string(level) + ".json");
  if (!in) return -1;
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) return -1;
  for (const json& c : doc["root"]["components"])
    if (c.value("type", "") == "LevelInfo") return c["fields"].value("levelTime", -1);
  return -1;
}

LevelRun RunLevel(int level, const fs::path& base) {
  LevelRun r;
  r.level = level;
  r.levelTime = LevelTime(level);
  if (r.levelTime < 0) {
    r.error = "no levelTime in its template";
    return r;
  }
  const fs::path dir = base / ("level" + std::to_string(level));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string exe = WL_WAKELINE;
  const std::string data = " --data-dir '" + dir.string() + "'";
  // Countdown 4.25 s, the timer's first second, then levelTime seconds: the offer comes after.
  const double end = r.levelTime + 6.5;
  std::ofstream(dir / "script.json")
      << R"({"steps": [{"t": )" << end
      << R"(, "dump": "GameManager", "fields": ["isGameOver", "isTimeAdded", "missionCompletePanel", "addTimePanel"]}]})";
  const std::string set = exe + " prefs set ";
  const std::string quiet = " > /dev/null 2>&1";
  if (std::system((set + "Mode 1 --int" + data + quiet).c_str()) != 0 ||
      std::system((set + "CurrentLevel " + std::to_string(level) + " --int" + data + quiet).c_str()) != 0) {
    r.error = "could not write the selections";
    return r;
  }
  const std::string cmd = exe + " --headless --quiet --autopilot --scene game" + data + " --script '" +
                          (dir / "script.json").string() + "' --trace '" + (dir / "trace.jsonl").string() +
                          "' --seconds " + std::to_string(end + 0.5) + quiet;
  if (std::system(cmd.c_str()) != 0) {
    r.error = "the run failed: " + cmd;
    return r;
  }
  std::ifstream trace(dir / "trace.jsonl");
  std::string line;
  while (std::getline(trace, line)) {
    json j = json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    const std::string type = j.value("type", "");
    if (type == "log" && j.value("text", "").rfind("autopilot: race over", 0) == 0) r.summary = j["text"];
    if (type == "pref" && j.value("key", "") == "LevelsUnlockedWaypoints") r.unlockSaved = true;
    if (type == "dump") {
      r.ran = true;
      const json& f = j["fields"];
      r.completed = f.value("isGameOver", false) && f["missionCompletePanel"].value("active", false);
      r.timeAdded = f.value("isTimeAdded", false) || f["addTimePanel"].value("active", false);
    }
  }
  return r;
}

// "longest stuck 0.18 s" out of the summary line; -1 when absent.
double LongestStuck(const std::string& summary) {
  const std::string key = "longest stuck ";
  const size_t at = summary.find(key);
  return at == std::string::npos ? -1.0 : std::atof(summary.c_str() + at + key.size());
}

TEST(AutopilotLevels, CompletesEveryCheckpointLevelWithinItsTime) {
  const fs::path base = fs::temp_directory_path() / ("wl_autopilot_levels_" + std::to_string(::getpid()));
  const unsigned lanes = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<LevelRun> runs;
  for (int first = 0; first < kLevels; first += static_cast<int>(lanes)) {
    std::vector<std::future<LevelRun>> batch;
    for (int l = first; l < std::min(kLevels, first + static_cast<int>(lanes)); ++l)
      batch.push_back(std::async(std::launch::async, RunLevel, l, base));
    for (auto& f : batch) runs.push_back(f.get());
  }
  // The autopilot's own times, for calibrating levelTime: set WL_AUTOPILOT_REPORT=1 to see them.
  const bool report = std::getenv("WL_AUTOPILOT_REPORT") != nullptr;
  for (const LevelRun& r : runs) {
    if (report) std::printf("level %2d, %3d s: %s\n", r.level, r.levelTime, r.summary.c_str());
    SCOPED_TRACE("level " + std::to_string(r.level) + " (" + std::to_string(r.levelTime) + " s): " + r.summary);
    ASSERT_EQ(r.error, "");
    ASSERT_TRUE(r.ran);
    EXPECT_TRUE(r.completed);
    EXPECT_FALSE(r.timeAdded);
    EXPECT_TRUE(r.unlockSaved);
    const double stuck = LongestStuck(r.summary);
    EXPECT_GE(stuck, 0.0) << "no race-over line from the autopilot";
    EXPECT_LT(stuck, 3.0);
  }
  std::error_code ec;
  fs::remove_all(base, ec);
}

}  // namespace
