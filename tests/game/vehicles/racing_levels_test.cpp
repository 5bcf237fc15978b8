// Every racing level of the game, raced headless by the autopilot through the executable against
// its two opponents: both opponents finish, the nearest stays within 3 s of the autopilot at a
// quarter, half and three quarters of the race, the autopilot wins level 0 and loses level 19, and
// the opponents' time against the autopilot's falls with the level. The levels run side by side.
// Also through the executable: in every mode, full throttle and nitro held from the scene's load
// leave the bike on its grid until "Go".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kLevels = 20;

struct GameRun {
  double go = -1.0;      // trace time of "Go" (the race screen shows)
  double player = -1.0;  // seconds after "Go" at the finish
  std::vector<double> opponents;
  std::map<std::string, double> finishes;  // each opponent's by its name
  std::vector<json> dumps;
  std::map<std::string, std::string> texts;  // the last text each label showed
  std::map<std::string, bool> active;        // the last switch of each object
  std::string error;
};

// Runs the game headless on the given mode and level with a script; reads the finish lines.
GameRun RunGame(int mode, int level, const fs::path& dir, const std::string& steps, double seconds, bool autopilot) {
  GameRun r;
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string exe = WL_WAKELINE;
  const std::string data = " --data-dir '" + dir.string() + "'";
  const std::string quiet = " > /dev/null 2>&1";
  const std::string set = exe + " prefs set ";
  if (std::system((set + "Mode " + std::to_string(mode) + " --int" + data + quiet).c_str()) != 0 ||
      std::system((set + "CurrentLevel " + std::to_string(level) + " --int" + data + quiet).c_str()) != 0) {
    r.error = "could not write the selections";
    return r;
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
  std::vector<double> finishes;
  while (std::getline(trace, line)) {
    json j = json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    const std::string type = j.value("type", "");
    const double t = j.value("t", 0.0);
    if (type == "active" && j.value("path", "") == "Canvas/Gameplay" && j.value("active", false) && r.go < 0) r.go = t;
    if (type == "dump") r.dumps.push_back(j);
    if (type == "text") r.texts[j.value("path", "")] = j.value("text", "");
    if (type == "active") r.active[j.value("path", "")] = j.value("active", false);
    if (type != "log") continue;
    const std::string text = j.value("text", "");
    if (text.rfind("GameManager: the player reached the finish", 0) == 0) r.player = t;
    if (text.rfind("AIVehicle: ", 0) == 0 && text.find(" reached the finish") != std::string::npos)
      r.opponents.push_back(t);
    if (text.rfind("AIVehicle: ", 0) == 0 && text.find(" reached the finish") != std::string::npos)
      r.finishes[text.substr(11, text.find(" reached the finish") - 11)] = t;
  }
  if (r.player >= 0) r.player -= r.go;
  for (double& o : r.opponents) o -= r.go;
  for (auto& [name, t] : r.finishes) t -= r.go;
  return r;
}

// The standings every quarter second from "Go" (3.25 s) on.
constexpr double kGo = 3.25, kEvery = 0.25, kRaceSeconds = 260.0;
std::string Standings() {
  std::string steps;
  for (int k = 0; kGo + k * kEvery < kRaceSeconds; ++k)
    steps += (k ? ", " : "") + std::string(R"({"t": )") + std::to_string(kGo + k * kEvery) +
             R"(, "dump": "PositionManager"})";
  return steps;
}

// The position checkpoints of a racing level, in order, on the water plane.
std::vector<std::pair<double, double>> PositionCheckpoints(int level) {
  std::vector<std::pair<double, double>> out;
  std::ifstream in(std::string(WL_SOURCE_DIR) + "/assets/prefabs/levels/racing_" + std::to_string(level) + ".json");
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) return out;
  for (const json& c : doc["root"]["children"])
    if (c.value("name", "") == "CheckPointsForPosition")
      for (const json& cp : c["children"]) out.emplace_back(cp["position"][0], cp["position"][2]);
  return out;
}

// The name of a racing level's first opponent (its template's root, as the finish line logs it).
std::string FirstOpponent(int level) {
  std::ifstream in(std::string(WL_SOURCE_DIR) + "/assets/prefabs/levels/racing_" + std::to_string(level) + ".json");
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) return "";
  for (const json& c : doc["root"]["components"])
    if (c.value("type", "") == "LevelInfo") {
      std::ifstream t(std::string(WL_SOURCE_DIR) + "/assets/" + c["fields"]["aiPlayersPrefabs"][0].get<std::string>());
      json prefab = json::parse(t, nullptr, false);
      return prefab.is_discarded() ? "" : prefab["root"].value("name", "");
    }
  return "";
}

// The gates of a checkpoint level (the race screen counts them).
int GateCount(int level) {
  std::ifstream in(std::string(WL_SOURCE_DIR) + "/assets/prefabs/levels/checkpoint_" + std::to_string(level) + ".json");
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) return -1;
  for (const json& c : doc["root"]["children"])
    if (c.value("name", "") == "Waypoints") return static_cast<int>(c["children"].size());
  return -1;
}

// Metres along the course from a standings entry: laps, position checkpoints passed and the
// distance to the next one.
double Along(const json& car, const std::vector<std::pair<double, double>>& cps) {
  const size_t n = cps.size();
  if (n == 0) return 0.0;
  std::vector<double> cum{0.0};  // course distance from the first checkpoint to checkpoint k+1
  for (size_t k = 1; k <= n; ++k)
    cum.push_back(cum.back() + std::hypot(cps[k % n].first - cps[k - 1].first, cps[k % n].second - cps[k - 1].second));
  const size_t t = std::min(static_cast<size_t>(car.value("triggerCount", 0)), n);
  return car.value("lapNo", 0) * cum[n] + cum[t] - car.value("distanceToNextTrigger", 0.0);
}

bool IsPlayer(const json& car) { return car["vehicleInfo"].value("path", "").rfind("Vehicle", 0) == 0; }

// Metres between the player and the nearest opponent along the course, from a standings dump.
double NearestOpponentGap(const json& standings, const std::vector<std::pair<double, double>>& cps) {
  double me = 0.0;
  std::vector<double> others;
  for (const json& car : standings["listOfCars"]) {
    if (IsPlayer(car))
      me = Along(car, cps);
    else
      others.push_back(Along(car, cps));
  }
  double gap = 1e9;
  for (double o : others) gap = std::min(gap, std::fabs(me - o));
  return gap;
}

// Seconds between the player and the nearest opponent when the player is `part` of the way to its
// finish: each racer's time is when the standings first read it that far along the course.
double NearestOpponentSeconds(const std::vector<json>& dumps, const std::vector<std::pair<double, double>>& cps,
                              double playerFinish, double part) {
  std::map<std::string, std::vector<std::pair<double, double>>> tracks;  // racer -> (time, metres)
  for (const json& d : dumps)
    for (const json& car : d["fields"]["listOfCars"])
      tracks[IsPlayer(car) ? "" : car["vehicleInfo"].value("path", "")].emplace_back(d.value("t", 0.0),
                                                                                     Along(car, cps));
  double total = 0.0;
  for (const auto& [t, a] : tracks[""])
    if (t <= playerFinish + 0.01) total = std::max(total, a);
  auto reach = [&](const std::vector<std::pair<double, double>>& track) {
    for (size_t i = 1; i < track.size(); ++i)
      if (track[i].second >= part * total && track[i - 1].second < part * total) return track[i].first;
    return 1e9;
  };
  const double me = reach(tracks[""]);
  double gap = 1e9;
  for (const auto& [name, track] : tracks)
    if (!name.empty()) gap = std::min(gap, std::fabs(reach(track) - me));
  return gap;
}

TEST(RacingLevels, OpponentsFinishAndCloseTheGapLevelByLevel) {
  const fs::path base = fs::temp_directory_path() / ("wl_racing_levels_" + std::to_string(::getpid()));
  const unsigned lanes = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<GameRun> runs;
  for (int first = 0; first < kLevels; first += static_cast<int>(lanes)) {
    std::vector<std::future<GameRun>> batch;
    for (int l = first; l < std::min(kLevels, first + static_cast<int>(lanes)); ++l)
      batch.push_back(std::async(std::launch::async, RunGame, 2, l, base / ("level" + std::to_string(l)), Standings(),
                                 kRaceSeconds, true));
    for (auto& f : batch) runs.push_back(f.get());
  }
  // The opponents' best time over the autopilot's, per level: set WL_AUTOPILOT_REPORT=1 to see them.
  const bool report = std::getenv("WL_AUTOPILOT_REPORT") != nullptr;
  std::vector<double> ratio, firstRatio;
  for (int l = 0; l < kLevels; ++l) {
    const GameRun& r = runs[static_cast<size_t>(l)];
    SCOPED_TRACE("racing level " + std::to_string(l));
    ASSERT_EQ(r.error, "");
    ASSERT_GE(r.player, 0.0) << "the autopilot did not finish";
    ASSERT_EQ(r.opponents.size(), 2u) << "an opponent did not finish";
    const double best = *std::min_element(r.opponents.begin(), r.opponents.end());
    ratio.push_back(best / r.player);
    // The first opponent is the one calibrated to the wanted ratio (the second 1.5 % quicker).
    const std::string first = FirstOpponent(l);
    ASSERT_EQ(r.finishes.count(first), 1u) << first;
    firstRatio.push_back(r.finishes.at(first) / r.player);
    // The opponents are in sight early on: the nearest within 100 m ten or twelve seconds in (the
    // standings count a checkpoint a moment late, so one of the two readings may be off by a leg).
    ASSERT_GT(r.dumps.size(), 100u);
    const auto cps = PositionCheckpoints(l);
    const auto at = [&](double t) { return r.dumps[static_cast<size_t>(std::lround((t - kGo) / kEvery))]["fields"]; };
    const double gap = std::min(NearestOpponentGap(at(13.25), cps), NearestOpponentGap(at(15.25), cps));
    EXPECT_LT(gap, 100.0) << "the nearest opponent is out of sight early in the race";
    // In contact all race long: the nearest within 3 s at a quarter, half and three quarters.
    for (double part : {0.25, 0.5, 0.75})
      EXPECT_LE(NearestOpponentSeconds(r.dumps, cps, r.player + r.go, part), 3.0) << "at " << part << " of the race";
    if (report)
      std::printf("level %2d: autopilot %.2f s, opponents %.2f %.2f s, ratio %.3f, nearest %.0f m\n", l, r.player,
                  r.opponents[0], r.opponents[1], ratio.back(), gap);
  }
  ASSERT_EQ(ratio.size(), static_cast<size_t>(kLevels));
  EXPECT_GT(ratio.front(), 1.0) << "the autopilot wins level 0";
  EXPECT_LT(ratio.front(), 1.16) << "level 0's opponents finish within about 10 % of the autopilot";
  EXPECT_LT(ratio.back(), 1.0) << "the autopilot loses level 19";
  // The gap closes: each group of five levels is faster for the first opponent than the one
  // before (the better of the two scatters more, with the touches between the racers).
  for (int g = 1; g < 4; ++g) {
    double prev = 0.0, cur = 0.0;
    for (int k = 0; k < 5; ++k) {
      prev += firstRatio[static_cast<size_t>(5 * (g - 1) + k)];
      cur += firstRatio[static_cast<size_t>(5 * g + k)];
    }
    EXPECT_LT(cur, prev) << "levels " << 5 * g << "-" << 5 * g + 4;
  }
  std::error_code ec;
  fs::remove_all(base, ec);
}

TEST(RacingLevels, NothingMovesBeforeGoInEveryMode) {
  const fs::path base = fs::temp_directory_path() / ("wl_grid_" + std::to_string(::getpid()));
  // Throttle and nitro held from the first frame; the speed read just before "Go" (3.25 s) and
  // two seconds after it.
  const std::string steps =
      R"({"t": 0.1, "axis": "Vertical", "value": 1}, {"t": 0.1, "key": "N", "state": "down"},
         {"t": 3.2, "dump": "VehiclePhysicsController", "fields": ["speed", "driveLocked"]},
         {"t": 5.25, "dump": "VehiclePhysicsController", "fields": ["speed", "driveLocked"]})";
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    GameRun r = RunGame(mode, 0, base / ("mode" + std::to_string(mode)), steps, 6.0, false);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.dumps.size(), 2u);
    const json& before = r.dumps[0]["fields"];
    const json& after = r.dumps[1]["fields"];
    EXPECT_TRUE(before.value("driveLocked", false));
    EXPECT_LT(std::abs(before.value("speed", 99.0)), 0.5);
    EXPECT_FALSE(after.value("driveLocked", true));
    EXPECT_GT(after.value("speed", 0.0), 10.0);
    // The race screen reads the speed with its unit, and checkpoints or place where the mode has them.
    const std::string speed =
        r.texts.count("Canvas/Gameplay/SpeedBox/Text") ? r.texts.at("Canvas/Gameplay/SpeedBox/Text") : "";
    EXPECT_NE(speed.find(" km/h"), std::string::npos) << speed;
    EXPECT_NE(speed, "0 km/h");
    const std::string caption[] = {"", "Checkpoints", "Place"};
    const std::string total[] = {"", " / " + std::to_string(GateCount(0)), " / 3"};
    if (mode == 0) {
      EXPECT_FALSE(r.active.count("Canvas/Gameplay/ProgressBox") && r.active.at("Canvas/Gameplay/ProgressBox"));
      EXPECT_FALSE(r.active.count("Canvas/Gameplay/PositionPanel") && r.active.at("Canvas/Gameplay/PositionPanel"));
    } else {
      EXPECT_EQ(r.texts["Canvas/Gameplay/ProgressBox/Caption"], caption[mode]);
      EXPECT_EQ(r.texts["Canvas/Gameplay/ProgressBox/Value"].find(" / "), 1u);
      if (mode == 1) {
        EXPECT_EQ(r.texts["Canvas/Gameplay/ProgressBox/Value"].substr(1), total[mode]);
      }
    }
    if (mode == 1) {
      EXPECT_EQ(r.texts["Canvas/Gameplay/TimerBox/Text"].substr(0, 4), "0 : ");
    }
  }
  std::error_code ec;
  fs::remove_all(base, ec);
}

}  // namespace
