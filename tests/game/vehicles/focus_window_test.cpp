// A race in a real window under a window manager pauses when another window takes the focus, and
// stays paused when the focus comes back: only the player resumes. The executable runs on a
// virtual X display with openbox; a second window (xmessage) opens over the race mid-ride.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace wl::test {

std::string SanitizerEnvironment(const std::string& scratchDir);

namespace {

bool Have(const char* tools) {
  return std::system(
             (std::string("for t in ") + tools + "; do command -v $t >/dev/null 2>&1 || exit 1; done").c_str()) == 0;
}

TEST(FocusWindowTest, ARaceInAWindowPausesWhenAnotherWindowTakesTheFocus) {
  if (!Have("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  if (!Have("openbox wmctrl xdotool xmessage"))
    FAIL() << "openbox, wmctrl, xdotool and xmessage are needed (tools/install-deps installs them)";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("wl_focus_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string trace = (dir / "trace.jsonl").string();
  // The dump at 5 s tells the shell to open the other window; by 9 s of play it has the focus
  // (pausing stops the race's clock, not the script's).
  std::ofstream(dir / "script.json") << R"({"steps": [
      {"frame": 0, "prefs_set": {"PrivacyPolicy": 1, "Mode": 0, "CurrentLevel": 0}},
      {"t": 4.5, "key": "W", "state": "down"},
      {"t": 5, "dump": "GameManager", "fields": ["isPaused"]},
      {"t": 9, "dump": "GameManager", "fields": ["isPaused"]},
      {"t": 9.1, "quit": true}]})";
  const std::string game = "env -u SDL_VIDEODRIVER " + SanitizerEnvironment(dir.string()) + " SDL_AUDIODRIVER=dummy " +
                           WL_WAKELINE + " --quiet --scene game --assets " + WL_SOURCE_DIR + "/assets --data-dir " +
                           (dir / "data").string() + " --config " + WL_SOURCE_DIR + "/tests/scripts/offline.json" +
                           " --script " + (dir / "script.json").string() + " --trace " + trace;
  std::ofstream(dir / "run.sh") << "openbox --sm-disable >/dev/null 2>&1 & wm=$!\n"
                                << "for i in $(seq 400); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.05; done\n"
                                << game << " 2>" << (dir / "stderr.txt").string() << " & g=$!\n"
                                << "for i in $(seq 1200); do grep -q '\"dump\"' " << trace
                                << " 2>/dev/null && break; sleep 0.05; done\n"
                                << "xmessage -geometry 200x80+10+10 'another window' & x=$!\n"
                                << "xdotool search --sync --name xmessage windowactivate >/dev/null 2>&1\n"
                                // The other window closes again: the focus comes back to the game, which stays paused.
                                << "sleep 1; kill $x\n"
                                << "wait $g; code=$?\nkill $wm 2>/dev/null\nexit $code\n";
  const std::string cmd = "xvfb-run -a -s \"-screen 0 1024x600x24\" bash " + (dir / "run.sh").string();
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::vector<bool> paused;
  std::ifstream in(trace);
  for (std::string l; std::getline(in, l);) {
    auto j = nlohmann::json::parse(l, nullptr, false);
    if (!j.is_discarded() && j["type"] == "dump") paused.push_back(j["fields"]["isPaused"].get<bool>());
  }
  ASSERT_EQ(paused.size(), 2u) << "the run ended early";
  EXPECT_FALSE(paused[0]) << "riding before the other window opened";
  EXPECT_TRUE(paused[1]) << "the race did not pause when the window lost the focus";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wl::test
