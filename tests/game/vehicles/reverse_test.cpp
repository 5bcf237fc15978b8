// Reverse through the executable: held from a standstill on checkpoint level 1, the bike backs
// away at about a quarter of the speed it reaches forwards (it once reversed at half), for the
// slowest and the fastest bike.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

// The speed reading 5.6 s after the throttle (1) or the brake (-1) went down at "Go".
double SpeedAfterHolding(int vehicle, int axis) {
  const fs::path dir = fs::temp_directory_path() / ("wl_reverse_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string exe = WL_WAKELINE, data = " --data-dir '" + dir.string() + "'";
  for (const std::string& kv :
       {std::string("Mode 1"), std::string("CurrentLevel 0"), "CurrentVehicle " + std::to_string(vehicle)})
    if (std::system((exe + " prefs set " + kv + " --int" + data + " > /dev/null 2>&1").c_str()) != 0) return -1;
  std::ofstream(dir / "script.json") << R"({"steps": [{"t": 3.4, "axis": "Vertical", "value": )" << axis
                                     << R"(}, {"t": 9, "pose": "player"}]})";
  const std::string cmd = exe + " --headless --quiet --scene game" + data + " --script '" +
                          (dir / "script.json").string() + "' --trace '" + (dir / "trace.jsonl").string() +
                          "' --seconds 9.5 > /dev/null 2>&1";
  double speed = -1;
  if (std::system(cmd.c_str()) == 0) {
    std::ifstream in(dir / "trace.jsonl");
    for (std::string l; std::getline(in, l);) {
      const nlohmann::json j = nlohmann::json::parse(l);
      if (j["type"] == "pose") speed = j["speed"].get<double>();
    }
  }
  fs::remove_all(dir);
  return speed;
}

TEST(ReverseTest, BacksAwayAtAboutAQuarterOfTheForwardSpeed) {
  for (int vehicle : {0, 22}) {
    SCOPED_TRACE("vehicle " + std::to_string(vehicle));
    const double forwards = SpeedAfterHolding(vehicle, 1), backwards = SpeedAfterHolding(vehicle, -1);
    ASSERT_GT(forwards, 50) << "the forward run failed";
    ASSERT_GT(backwards, 5) << "the reverse run failed";
    EXPECT_NEAR(backwards / forwards, 0.25, 0.05) << backwards << " km/h backwards, " << forwards << " forwards";
  }
}

}  // namespace
