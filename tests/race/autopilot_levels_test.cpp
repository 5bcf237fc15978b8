// The autopilot completes every checkpoint level within its time, driving as a player would.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace {

// Runs one level headless under the autopilot; returns the trace line that ended it (or "").
std::string RunLevel(int level) {
  namespace fs = std::filesystem;
  // The process id and level keep the directories apart, because the levels run at the same time
  // and each stores its own preferences.
  const fs::path dir = fs::temp_directory_path() / ("wl_autopilot_" + std::to_string(::getpid()) + "_" + std::to_string(level));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string exe = WL_WAKELINE, d = dir.string();
  // The second command runs only if the first succeeded, so one exit code covers both.
  std::string setup = exe + " prefs set Mode 1 --int --data-dir " + d + " > /dev/null 2>&1 && " + exe +
                      " prefs set CurrentLevel " + std::to_string(level) + " --int --data-dir " + d + " > /dev/null 2>&1";
  if (std::system(setup.c_str()) != 0) return "setup failed";
  const std::string cmd = exe + " --headless --quiet --scene game --assets " WL_SOURCE_DIR "/assets --data-dir " + d +
                          " --seconds 120 --autopilot --trace - 2>/dev/null";
  std::string ended;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
      std::string l(line);
      // Only the first deciding line is kept: the unlock being stored means completed, either
      // panel opening means not. Reading goes on to the end so the child never stalls on a full
      // pipe.
      if (ended.empty() && (l.find("\"key\":\"LevelsUnlockedWaypoints\"") != std::string::npos ||
                            l.find("AddTimePanel\",\"active\":true") != std::string::npos ||
                            l.find("FailPanel\",\"active\":true") != std::string::npos))
        ended = l;
    }
    ::pclose(p);
  }
  fs::remove_all(dir);
  return ended;
}

TEST(AutopilotLevels, EveryCheckpointLevelIsCompletedInTime) {
  std::vector<std::future<std::string>> runs;
  // The async policy gives each level its own thread, so the 20 games run side by side.
  for (int level = 0; level < 20; ++level) runs.push_back(std::async(std::launch::async, RunLevel, level));
  for (int level = 0; level < 20; ++level) {
    const std::string ended = runs[static_cast<size_t>(level)].get();
    // An empty result, when nothing decided the race within 120 seconds, fails here too.
    EXPECT_NE(ended.find("LevelsUnlockedWaypoints"), std::string::npos) << "level " << level << ": " << ended;
  }
}

}  // namespace
