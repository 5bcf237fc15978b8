// The theatre's keys in the shipped game scene, through the executable: they move its clock and
// nothing else (the menus' selection frame must not take the arrows to its timeline), and a watched
// run leaves the store as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

TEST(ReplayKeysGame, TheTheatresKeysMoveItsClockAndWatchingWritesNothing) {
  const fs::path dir = fs::temp_directory_path() / ("wl_replay_keys_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string wakeline = std::string("\"") + WL_WAKELINE + "\"";
  const std::string data = (dir / "data").string();
  for (const char* kv : {"Mode 1", "CurrentLevel 0", "PrivacyPolicy 1"})
    ASSERT_EQ(
        std::system((wakeline + " prefs set " + kv + " --int --data-dir \"" + data + "\" >/dev/null 2>&1").c_str()), 0);
  const std::string script = (dir / "script.json").string();
  const char* fields = R"("fields": ["open", "replayTime", "playing", "speed", "timeText"])";
  std::ofstream(script) << R"({"steps": [
    {"t": 40, "prefs_dump": ["Coins", "GameTime", "LevelsUnlockedWaypoints", "BestTimeWaypoints0"]},
    {"t": 40.5, "click": "ReplayTheatre.Open"},
    {"t": 41, "key": "Space"},
    {"after": 0.1, "dump": "ReplayTheatre", )"
                        << fields << R"(},
    {"after": 0.1, "key": "RightArrow"},
    {"after": 0.1, "key": "RightArrow"},
    {"after": 0.1, "dump": "ReplayTheatre", )"
                        << fields << R"(},
    {"after": 0.1, "key": "LeftShift", "state": "down"},
    {"after": 0.1, "key": "RightArrow"},
    {"after": 0.1, "key": "LeftShift", "state": "up"},
    {"after": 0.1, "dump": "ReplayTheatre", )"
                        << fields << R"(},
    {"after": 0.1, "key": "UpArrow"},
    {"after": 0.1, "key": "Return"},
    {"after": 0.1, "dump": "ReplayTheatre", )"
                        << fields << R"(},
    {"after": 0.1, "pad": "attach"},
    {"after": 0.2, "pad": "dpright", "state": "down"},
    {"after": 0.1, "pad": "dpright", "state": "up"},
    {"after": 0.1, "dump": "ReplayTheatre", )"
                        << fields << R"(},
    {"after": 0.1, "pad": "a", "state": "down"},
    {"after": 0.1, "pad": "a", "state": "up"},
    {"after": 0.1, "pad": "a", "state": "down"},
    {"after": 0.1, "pad": "a", "state": "up"},
    {"after": 0.1, "pointer": "down", "x": 640, "y": 626},
    {"after": 0.1, "pointer": "up", "x": 640, "y": 626},
    {"after": 0.1, "dump": "ReplayTheatre", )"
                        << fields << R"(},
    {"after": 0.1, "key": "Escape"},
    {"after": 0.1, "dump": "ReplayTheatre", "fields": ["open"]},
    {"after": 0.1, "prefs_dump": ["Coins", "GameTime", "LevelsUnlockedWaypoints", "BestTimeWaypoints0"]},
    {"after": 0.1, "quit": true}]})";
  const std::string trace = (dir / "trace.jsonl").string();
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + wakeline +
                          " --headless --autopilot --quiet --scene game --data-dir \"" + data + "\" --script \"" +
                          script + "\" --trace \"" + trace +
                          "\" --config \"" WL_SOURCE_DIR "/tests/scripts/offline.json\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<json> dumps, prefs;
  std::ifstream in(trace);
  for (std::string l; std::getline(in, l);) {
    const json j = json::parse(l);
    EXPECT_NE(j["type"], "error") << l;
    if (j["type"] == "dump") dumps.push_back(j["fields"]);
    if (j["type"] == "prefs") prefs.push_back(j["values"]);
  }
  ASSERT_EQ(dumps.size(), 7u);
  ASSERT_EQ(prefs.size(), 2u);
  EXPECT_FALSE(prefs[0]["BestTimeWaypoints0"].is_null()) << "the level was not finished by then";
  // "0.4 / 23.6 s": the run's length as the timeline counts it.
  const std::string shown = dumps[0]["timeText"];
  const double duration = std::stod(shown.substr(shown.find('/') + 1));
  const double paused = dumps[0]["replayTime"];
  EXPECT_FALSE(dumps[0]["playing"].get<bool>());
  EXPECT_GT(paused, 0.3);
  EXPECT_LT(paused, 0.8);
  // Two frame steps, exactly.
  EXPECT_NEAR(dumps[1]["replayTime"].get<double>() - paused, 2.0 / 60.0, 1e-4);
  // Shift+Right: the first gate, a few seconds in, not a tenth of the timeline.
  const double gate = dumps[2]["replayTime"];
  EXPECT_GT(gate, 1.0);
  EXPECT_FALSE(dumps[2]["playing"].get<bool>());
  // Up: 2x; Return presses no button of the bar (nothing starts playing or closes).
  EXPECT_EQ(dumps[3]["speed"], 2.0);
  EXPECT_TRUE(dumps[3]["open"].get<bool>());
  EXPECT_FALSE(dumps[3]["playing"].get<bool>());
  EXPECT_NEAR(dumps[3]["replayTime"].get<double>(), gate, 1e-6);
  // The pad's d-pad steps a frame; A plays and pauses (twice: paused again).
  EXPECT_NEAR(dumps[4]["replayTime"].get<double>() - gate, 1.0 / 60.0, 1e-4);
  EXPECT_FALSE(dumps[5]["playing"].get<bool>());
  // A click on the middle of the timeline goes to the middle of the run.
  EXPECT_NEAR(dumps[5]["replayTime"].get<double>(), duration / 2.0, duration / 40.0);
  EXPECT_FALSE(dumps[6]["open"].get<bool>());
  EXPECT_EQ(prefs[1], prefs[0]);
  fs::remove_all(dir);
}

}  // namespace
