// The rivals' difficulty and the drive assists, raced headless through the executable: the
// difficulty table over racing levels 1, 10 and 20 with the autopilot, runs that hold no key with
// the one-button assists, the result panel naming them, and assisted bests kept apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct GameRun {
  double go = -1.0;      // trace time of "Go"
  double player = -1.0;  // trace time of the player's finish
  std::vector<double> rivals;
  std::vector<json> dumps;
  std::map<std::string, std::string> texts;  // the last text each label showed
  std::map<std::string, bool> active;        // the last switch of each object
  json prefs;                                // the last prefs_dump
  std::string error;
};

// One headless race from the stored selections plus `prefs` (ints, or floats where written with a
// fraction), with the script's steps.
GameRun RunGame(int mode, int level, const std::map<std::string, double>& prefs, const std::string& steps,
                bool autopilot, const fs::path& dir, double seconds = 150.0) {
  GameRun r;
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string exe = WL_WAKELINE;
  const std::string data = " --data-dir '" + dir.string() + "'";
  const std::string quiet = " > /dev/null 2>&1";
  std::map<std::string, double> all = prefs;
  all["Mode"] = mode;
  all["CurrentLevel"] = level;
  for (const auto& [key, value] : all) {
    const bool whole = value == std::floor(value);
    const std::string v = whole ? std::to_string(static_cast<long long>(value)) : std::to_string(value);
    if (std::system((exe + " prefs set " + key + " " + v + (whole ? " --int" : " --float") + data + quiet).c_str()) !=
        0) {
      r.error = "could not write " + key;
      return r;
    }
  }
  std::ofstream(dir / "script.json") << R"({"steps": [)" << steps << "]}";
  const std::string cmd = exe + " --headless --quiet" + (autopilot ? " --autopilot" : "") + " --scene game" + data +
                          " --script '" + (dir / "script.json").string() + "' --trace '" +
                          (dir / "trace.jsonl").string() + "' --seconds " + std::to_string(seconds) + quiet;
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
    const double t = j.value("t", 0.0);
    if (type == "active" && j.value("path", "") == "Canvas/Gameplay" && j.value("active", false) && r.go < 0) r.go = t;
    if (type == "active") r.active[j.value("path", "")] = j.value("active", false);
    if (type == "text") r.texts[j.value("path", "")] = j.value("text", "");
    if (type == "dump") r.dumps.push_back(j["fields"]);
    if (type == "prefs") r.prefs = j["values"];
    if (type == "error") r.error = j.value("text", "an error line");
    if (type != "log") continue;
    const std::string text = j.value("text", "");
    if (text.rfind("GameManager: the player reached the finish", 0) == 0) r.player = t;
    if (text.rfind("AIVehicle: ", 0) == 0 && text.find(" reached the finish") != std::string::npos)
      r.rivals.push_back(t);
  }
  return r;
}

// The calibrated speed limits a racing level gives its rivals.
std::vector<double> CalibratedLimits(int level) {
  std::ifstream in(std::string(WL_SOURCE_DIR) + "/assets/prefabs/levels/racing_" + std::to_string(level) + ".json");
  const json doc = json::parse(in, nullptr, false);
  std::vector<double> out;
  if (doc.is_discarded()) return out;
  for (const json& c : doc["root"]["components"])
    if (c.value("type", "") == "LevelInfo") out = c["fields"]["forwardSpeeds"].get<std::vector<double>>();
  return out;
}

// Game seconds that see a racing level through when the slowest racer takes `slower` times the
// autopilot's measured time (the countdown and a margin on top).
double RaceSeconds(int level, double slower) {
  std::ifstream in(std::string(WL_SOURCE_DIR) + "/assets/data/medals.json");
  const json table = json::parse(in, nullptr, false);
  const double autopilot = table.is_object() ? table["racing"][level].value("autopilot", 150.0) : 150.0;
  return 4.25 + autopilot * slower + 10.0;
}

fs::path Base(const std::string& name) { return fs::temp_directory_path() / (name + std::to_string(::getpid())); }

struct DifficultyCase {
  int difficulty;
  const char* name;
  double scale;  // of the calibrated speed limits
};
// The stored numbers and shares of Assists.h: a change there must be a change here.
const DifficultyCase kDifficulties[] = {
    {0, "Relaxed", 0.75}, {1, "Easy", 0.88}, {2, "Normal", 1.00}, {3, "Hard", 1.10}, {4, "Expert", 1.20}};

TEST(DifficultyLevels, EachIsAFixedShareOfTheCalibratedPaceAndDecidesTheRace) {
  const int levels[] = {0, 9, 19};
  // A rival's limit soon after its release and late in the race, before anyone finishes.
  const std::string steps = R"({"t": 6.0, "dump": "VehicleControl", "fields": ["carSetting"]},
                               {"t": 36.0, "dump": "VehicleControl", "fields": ["carSetting"]})";
  const fs::path base = Base("wl_difficulty_");
  struct Job {
    DifficultyCase d;
    int level;
    std::future<GameRun> run;
  };
  std::vector<Job> jobs;
  for (const DifficultyCase& d : kDifficulties)
    for (int level : levels) jobs.push_back({d, level, {}});
  // Four lanes at a time: the machine is shared.
  for (size_t first = 0; first < jobs.size(); first += 4) {
    for (size_t k = first; k < std::min(jobs.size(), first + 4); ++k) {
      Job& j = jobs[k];
      const fs::path dir = base / (std::string(j.d.name) + std::to_string(j.level));
      // Normal is the default: it is tested with the setting absent, as a player who changes nothing has it.
      std::map<std::string, double> prefs;
      if (j.d.difficulty != 2) prefs["Difficulty"] = j.d.difficulty;
      // The rivals at their slowest share, a little behind the autopilot at Normal.
      j.run = std::async(std::launch::async, RunGame, 2, j.level, prefs, steps, true, dir,
                         RaceSeconds(j.level, 1.15 / std::min(j.d.scale, 1.0)));
    }
    for (size_t k = first; k < std::min(jobs.size(), first + 4); ++k) jobs[k].run.wait();
  }
  for (Job& j : jobs) {
    const GameRun r = j.run.get();
    SCOPED_TRACE(std::string(j.d.name) + " on racing level " + std::to_string(j.level));
    ASSERT_EQ(r.error, "");
    ASSERT_GE(r.player, 0.0) << "the autopilot did not finish";
    ASSERT_EQ(r.rivals.size(), 2u) << "a rival did not finish";
    // The same share of the level's calibration at the start and late in the race: no catch-up.
    const std::vector<double> calibrated = CalibratedLimits(j.level);
    ASSERT_EQ(calibrated.size(), 2u);
    ASSERT_EQ(r.dumps.size(), 2u);
    for (const json& dump : r.dumps) {
      const double limit = dump["carSetting"].value("LimitForwardSpeed", 0.0);
      const double share =
          std::min(std::fabs(limit / calibrated[0] - j.d.scale), std::fabs(limit / calibrated[1] - j.d.scale));
      EXPECT_LT(share, 1e-4) << "limit " << limit << " is not " << j.d.scale << " of " << calibrated[0] << " or "
                             << calibrated[1];
    }
    const double firstRival = *std::min_element(r.rivals.begin(), r.rivals.end());
    if (j.d.difficulty == 0) {
      EXPECT_LT(r.player, firstRival) << "Relaxed: the autopilot wins";
    }
    if (j.d.difficulty == 4) {
      EXPECT_GT(r.player, firstRival) << "Expert: a rival beats the autopilot";
    }
    // The race screen and the result panel say which difficulty it was: Normal as the labels are
    // authored (so a race on the defaults writes no line it did not write before), any other written.
    const std::string panel = r.player < firstRival ? "Canvas/CompletePanel" : "Canvas/FailPanel";
    EXPECT_TRUE(r.active.count(panel) && r.active.at(panel)) << panel;
    const std::string labels[] = {"Canvas/Gameplay/PositionPanel/Difficulty",
                                  panel + (r.player < firstRival ? "/Place/Difficulty" : "/FailPlace/Difficulty")};
    for (const std::string& label : labels) {
      if (j.d.difficulty == 2) {
        EXPECT_EQ(r.texts.count(label), 0u) << label;
      } else {
        EXPECT_EQ(r.texts.count(label) ? r.texts.at(label) : "", std::string("Rivals: ") + j.d.name) << label;
      }
    }
    // No assist was on: the panel names none.
    EXPECT_EQ(r.texts.count(panel + "/Assists"), 0u);
  }
  std::error_code ec;
  fs::remove_all(base, ec);
}

// A newcomer's stand-in: no key held, the one-button assists riding (no nitro), on the last level.
TEST(DifficultyLevels, RelaxedLetsTheOneButtonRiderWinTheLastLevel) {
  const fs::path dir = Base("wl_relaxed_");
  const GameRun r = RunGame(2, 19, {{"Difficulty", 0}, {"SteeringAssist", 100}, {"AutoThrottle", 1}}, "", false, dir,
                            RaceSeconds(19, 1.15 / 0.75));
  ASSERT_EQ(r.error, "");
  ASSERT_GE(r.player, 0.0) << "the assisted rider did not finish";
  ASSERT_EQ(r.rivals.size(), 2u);
  EXPECT_LT(r.player, *std::min_element(r.rivals.begin(), r.rivals.end()));
  EXPECT_TRUE(r.active.count("Canvas/CompletePanel") && r.active.at("Canvas/CompletePanel"));
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(DriveAssists, OneButtonRunsHoldingNoKeyFinishCheckpointLevelsAndThePanelNamesTheAssists) {
  const fs::path base = Base("wl_assists_");
  const std::map<std::string, double> oneButton = {{"SteeringAssist", 100}, {"AutoThrottle", 1}};
  struct Case {
    int level;
    std::map<std::string, double> prefs;
    const char* steps;
    const char* named;
  };
  const Case cases[] = {
      {0, oneButton, "", "Assists: Auto-throttle, Steering assist 100 %"},
      {19, oneButton, "", "Assists: Auto-throttle, Steering assist 100 %"},
      // A slower clock composes with the rest and is named too.
      {0,
       {{"SteeringAssist", 100}, {"AutoThrottle", 1}, {"GameSpeed", 70}},
       "",
       "Assists: Auto-throttle, Steering assist 100 %, Game speed 70 %"},
      // The steering assist alone: the player holds the throttle and never steers.
      {0, {{"SteeringAssist", 100}}, R"({"t": 0.1, "axis": "Vertical", "value": 1})", "Assists: Steering assist 100 %"},
  };
  std::vector<std::future<GameRun>> runs;
  for (size_t k = 0; k < std::size(cases); ++k)
    runs.push_back(std::async(std::launch::async, RunGame, 1, cases[k].level, cases[k].prefs, cases[k].steps, false,
                              base / ("case" + std::to_string(k)), 200.0));
  for (size_t k = 0; k < std::size(cases); ++k) {
    const GameRun r = runs[k].get();
    SCOPED_TRACE("checkpoint level " + std::to_string(cases[k].level) + ", case " + std::to_string(k));
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.active.count("Canvas/CompletePanel") && r.active.at("Canvas/CompletePanel"))
        << "the assisted run did not complete the level";
    EXPECT_FALSE(r.active.count("Canvas/AddTimePanel") && r.active.at("Canvas/AddTimePanel"));
    EXPECT_EQ(r.texts.count("Canvas/CompletePanel/Assists") ? r.texts.at("Canvas/CompletePanel/Assists") : "",
              cases[k].named);
    // Checkpoint levels have no rivals, so no difficulty to name.
    EXPECT_EQ(r.texts.count("Canvas/CompletePanel/Place/Difficulty"), 0u);
  }
  std::error_code ec;
  fs::remove_all(base, ec);
}

TEST(DriveAssists, AnAssistedBestNeverReplacesOneSetWithout) {
  const fs::path base = Base("wl_assisted_best_");
  const std::string dump = R"({"t": 60.0, "prefs_dump": ["BestTimeWaypoints0", "BestTimeWaypoints0Assisted"]})";
  const std::map<std::string, double> assisted = {{"SteeringAssist", 100}, {"AutoThrottle", 1}};
  struct Case {
    const char* what;
    bool assistedRun;     // else the autopilot, which is no assist
    double storedBest;    // seconds, stored before the run
    bool storedAssisted;  // with the mark
    bool replaced;        // the run became the best
  };
  const Case cases[] = {
      {"an assisted run against a slow best set without", true, 500.5, false, false},
      {"an assisted run against a slow assisted best", true, 500.5, true, true},
      {"a run without against a quicker assisted best", false, 12.5, true, true},
  };
  std::vector<std::future<GameRun>> runs;
  for (size_t k = 0; k < std::size(cases); ++k) {
    std::map<std::string, double> prefs = cases[k].assistedRun ? assisted : std::map<std::string, double>{};
    prefs["BestTimeWaypoints0"] = cases[k].storedBest;
    if (cases[k].storedAssisted) prefs["BestTimeWaypoints0Assisted"] = 1;
    runs.push_back(std::async(std::launch::async, RunGame, 1, 0, prefs, dump, !cases[k].assistedRun,
                              base / ("case" + std::to_string(k)), 61.0));
  }
  for (size_t k = 0; k < std::size(cases); ++k) {
    const GameRun r = runs[k].get();
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    ASSERT_EQ(r.error, "");
    ASSERT_TRUE(r.active.count("Canvas/CompletePanel") && r.active.at("Canvas/CompletePanel"));
    ASSERT_TRUE(r.prefs.is_object());
    const double best = r.prefs.value("BestTimeWaypoints0", 0.0);
    if (c.replaced) {
      EXPECT_NE(best, c.storedBest);
      EXPECT_TRUE(r.active.count("Canvas/CompletePanel/NewBest") && r.active.at("Canvas/CompletePanel/NewBest"));
      // The mark follows the run that set the best: kept for an assisted one, gone for one without.
      if (c.assistedRun) {
        EXPECT_EQ(r.prefs["BestTimeWaypoints0Assisted"], 1);
      } else {
        EXPECT_TRUE(r.prefs["BestTimeWaypoints0Assisted"].is_null());
      }
    } else {
      EXPECT_FLOAT_EQ(static_cast<float>(best), static_cast<float>(c.storedBest));
      EXPECT_TRUE(r.prefs["BestTimeWaypoints0Assisted"].is_null());
      EXPECT_FALSE(r.active.count("Canvas/CompletePanel/NewBest") && r.active.at("Canvas/CompletePanel/NewBest"));
    }
    // An assisted best says so on the panel, beside the best time.
    const bool marked = r.active.count("Canvas/CompletePanel/AssistedBest") &&
                        r.active.at("Canvas/CompletePanel/AssistedBest");
    EXPECT_EQ(marked, c.replaced ? c.assistedRun : c.storedAssisted);
  }
  std::error_code ec;
  fs::remove_all(base, ec);
}

}  // namespace
