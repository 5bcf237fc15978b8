// The coach through the executable: with the Coach setting on, the autopilot's run of a level
// reproduces the recorded coach run exactly (so the recording is this game's and courses'), and
// the coach ghost shows that run's pose at the race clock. Off, no coach is made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/race/ghost/BestRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct CoachRun {
  std::string recorded;  // the run KeepRun encoded at the end
  json ghost;            // mid-race: the GhostRider dump, or without a coach the CoachRace's state
  std::string error;
};

// Seconds of game time past the autopilot's finish on that level (its measured time, the countdown
// and a margin).
double PastTheFinish(int mode, int level) {
  std::ifstream in(std::string(WL_SOURCE_DIR) + "/assets/data/medals.json");
  const json table = json::parse(in, nullptr, false);
  return 4.25 + table.value(mode == 1 ? "checkpoints" : "racing", json::array())[level].value("autopilot", 60.0) + 4.0;
}

CoachRun Race(int mode, int level, int coach, const fs::path& dir) {
  CoachRun r;
  const std::string end = std::to_string(PastTheFinish(mode, level));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string exe = WL_WAKELINE, data = " --data-dir '" + dir.string() + "'", quiet = " > /dev/null 2>&1";
  for (const std::string& kv :
       {"Mode " + std::to_string(mode), "CurrentLevel " + std::to_string(level), "Coach " + std::to_string(coach)})
    if (std::system((exe + " prefs set " + kv + " --int" + data + quiet).c_str()) != 0) {
      r.error = "could not write " + kv;
      return r;
    }
  // Off, there is no GhostRider to dump: the coach's own state says so instead.
  std::ofstream(dir / "script.json")
      << (coach ? R"({"steps": [{"t": 9.0, "dump": "GhostRider"},)"
                : R"({"steps": [{"t": 9.0, "dump": "CoachRace", "fields": ["coaching", "coach"]},)")
      << R"(
      {"t": )"
      << end << R"(, "call": "CoachRace.KeepRun"}, {"t": )" << end
      << R"(, "dump": "CoachRace", "fields": ["recordedRun"]},
      {"quit": true}]})";
  const std::string cmd = exe + " --headless --quiet --autopilot --scene game" + data + " --script '" +
                          (dir / "script.json").string() + "' --trace '" + (dir / "trace.jsonl").string() +
                          "' --seconds " + end + " " + quiet;
  if (std::system(cmd.c_str()) != 0) {
    r.error = "the run failed: " + cmd;
    return r;
  }
  std::ifstream trace(dir / "trace.jsonl");
  for (std::string line; std::getline(trace, line);) {
    const json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || j.value("type", "") != "dump") continue;
    if (j["component"] == "GhostRider") r.ghost = j["fields"];
    if (j["component"] == "CoachRace" && j["fields"].contains("recordedRun")) r.recorded = j["fields"]["recordedRun"];
    if (j["component"] == "CoachRace" && j["fields"].contains("coaching")) r.ghost = j["fields"];
  }
  return r;
}

TEST(CoachRuns, TheCoachGhostRidesTheAutopilotsRecordedRunAndNothingShowsWithTheCoachOff) {
  const fs::path base = fs::temp_directory_path() / ("wl_coach_" + std::to_string(::getpid()));
  std::ifstream in(std::string(WL_SOURCE_DIR) + "/assets/data/coach.json");
  const json table = json::parse(in);
  const std::string want = table["checkpoints"][1];

  const CoachRun on = Race(1, 1, 1, base / "on");
  ASSERT_EQ(on.error, "");
  // The autopilot drives the same run again: the recording is current (else: tools/record-coach).
  EXPECT_EQ(on.recorded, want);
  wl::BestRun coach;
  std::string why;
  ASSERT_TRUE(wl::BestRun::Decode(want, coach, why)) << why;
  ASSERT_TRUE(on.ghost.is_object());
  const float t = on.ghost["replayTime"];
  EXPECT_NEAR(t, 9.0f - 3.25f, 0.02f);  // in step with the race clock from "Go" (at 3.25 s)
  const wl::GhostPose pose = coach.PoseAt(t);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(on.ghost["ghostPosition"][k].get<float>(), pose.position[k], 1e-3f) << k;
  EXPECT_NEAR(on.ghost["ghostHeading"].get<float>(), pose.heading, 1e-3f);

  const CoachRun off = Race(1, 1, 0, base / "off");
  ASSERT_EQ(off.error, "");
  EXPECT_EQ(off.ghost["coaching"], false);
  EXPECT_EQ(off.ghost["coach"]["alive"], false) << off.ghost;
  EXPECT_EQ(off.recorded, want);  // the coach does not change how the race runs
  std::error_code ec;
  fs::remove_all(base, ec);
}

}  // namespace
