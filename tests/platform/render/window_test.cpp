// The window's own settings, end to end through the game executable: the size it opens at (the
// stored one, or one that fits the display), full screen from the store, and the geometry it
// leaves in the store when it closes.
#include <stb_image.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "RenderTest.h"

namespace wl::test {

std::string SanitizerEnvironment(const std::string& scratchDir);

namespace {

class WindowTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    WriteAsset("build.json", R"({"scenes": [{"name": "shot", "file": "scenes/shot.json"}]})");
    WriteAsset("scenes/shot.json", R"({"name": "shot", "objects": [
      {"name": "Cam", "tag": "MainCamera", "components": [
        {"type": "Camera", "fields": {"clearFlags": 2, "backgroundColor": [0, 0, 1, 1]}}]}]})");
    WriteAsset("script.json", R"({"steps": [{"frame": 3, "screenshot": ")" + (dir_ / "win.png").string() +
                                  R"("}, {"frame": 4, "quit": true}]})");
  }
  void Store(const std::string& key, int value) {
    const std::string cmd = std::string(WL_WAKELINE) + " prefs set " + key + " " + std::to_string(value) +
                            " --int --data-dir " + (dir_ / "data").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // Runs the game in a window: on the offscreen driver (display empty) or on a virtual X display
  // of that size. Returns the exit code.
  int Run(const std::string& display) {
    std::filesystem::remove(dir_ / "win.png");
    const std::string game =
        std::string("env ") + (display.empty() ? "SDL_VIDEODRIVER=offscreen " : "-u SDL_VIDEODRIVER ") +
        SanitizerEnvironment(dir_.string()) + " SDL_AUDIODRIVER=dummy " + WL_WAKELINE + " --quiet --assets " +
        dir_.string() + " --data-dir " + (dir_ / "data").string() + " --script " + (dir_ / "script.json").string() +
        " --trace " + (dir_ / "trace.jsonl").string() + " 2>" + (dir_ / "stderr.txt").string();
    const std::string cmd =
        display.empty() ? game : "xvfb-run -a -s \"-screen 0 " + display + "x24\" " + game + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::pair<int, int> ShotSize() {
    int w = 0, h = 0, comp = 0;
    if (!stbi_info((dir_ / "win.png").string().c_str(), &w, &h, &comp)) return {0, 0};
    return {w, h};
  }
  // The stored values the run wrote, from its trace.
  std::map<std::string, int> Written() {
    std::map<std::string, int> out;
    std::ifstream in(dir_ / "trace.jsonl");
    for (std::string l; std::getline(in, l);) {
      auto j = nlohmann::json::parse(l, nullptr, false);
      if (!j.is_discarded() && j["type"] == "pref" && j["value"].is_number_integer()) out[j["key"]] = j["value"];
    }
    return out;
  }
  static bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }
};

TEST_F(WindowTest, OpensAtTheStoredSizeAndStoresItsSizeWhenItCloses) {
  ASSERT_EQ(Run(""), 0);
  EXPECT_EQ(ShotSize(), std::make_pair(1280, 720));
  auto w = Written();
  EXPECT_EQ(w["WindowWidth"], 1280);
  EXPECT_EQ(w["WindowHeight"], 720);
  // A second run on the same size writes nothing new.
  ASSERT_EQ(Run(""), 0);
  EXPECT_EQ(Written().count("WindowWidth"), 0u);

  Store("WindowWidth", 900);
  Store("WindowHeight", 500);
  ASSERT_EQ(Run(""), 0);
  EXPECT_EQ(ShotSize(), std::make_pair(900, 500));
  // A stored size too small or too large to be a window is ignored, and the window the run
  // opens replaces it (a size the driver refuses must not stop every later start).
  for (auto [w, h] : {std::pair{20, 500}, {100000, 500}, {900, 2147483647}}) {
    Store("WindowWidth", w);
    Store("WindowHeight", h);
    ASSERT_EQ(Run(""), 0) << w << "x" << h;
    EXPECT_EQ(ShotSize(), std::make_pair(1280, 720)) << w << "x" << h;
    EXPECT_EQ(Written()["WindowWidth"], 1280) << w << "x" << h;
  }
}

TEST_F(WindowTest, FitsTheDisplayAndKeepsItsPlaceOnIt) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  struct Case {
    const char* what;
    const char* display;
    std::vector<std::pair<const char*, int>> stored;
    std::pair<int, int> shot;
    std::map<std::string, int> written;  // among what the run writes
  };
  const std::vector<Case> cases = {
      {"a display smaller than the default size", "800x600", {}, {720, 405}, {{"WindowWidth", 720}}},
      {"a large display: three quarters of it", "1920x1080", {}, {1440, 810}, {{"WindowWidth", 1440}}},
      {"a stored size larger than the display",
       "800x600",
       {{"WindowX", 0}, {"WindowY", 0}, {"WindowWidth", 1600}, {"WindowHeight", 1000}},
       {800, 600},
       {{"WindowWidth", 800}, {"WindowHeight", 600}}},
      {"a stored place on the display",
       "1280x720",
       {{"WindowX", 100}, {"WindowY", 50}, {"WindowWidth", 640}, {"WindowHeight", 360}},
       {640, 360},
       {}},
      {"a stored place off every display",
       "1280x720",
       {{"WindowX", 5000}, {"WindowY", 3000}, {"WindowWidth", 640}, {"WindowHeight", 360}},
       {640, 360},
       {{"WindowX", 320}, {"WindowY", 180}}},
      // Stored places near the int limits are clamped onto the display, not wrapped around.
      {"a stored place at the int limits",
       "1280x720",
       {{"WindowX", 2147483647}, {"WindowY", -2147483647 - 1}, {"WindowWidth", 640}, {"WindowHeight", 360}},
       {640, 360},
       {{"WindowX", 320}, {"WindowY", 180}}},
      {"a stored place just inside the int limit",
       "1280x720",
       {{"WindowX", 2147483647 - 100}, {"WindowY", 2147483647 - 100}, {"WindowWidth", 640}, {"WindowHeight", 360}},
       {640, 360},
       {{"WindowX", 320}, {"WindowY", 180}}},
      // Full screen covers the display; the store keeps the window's own size for later.
      {"full screen from the store",
       "800x600",
       {{"FullScreen", 1}, {"WindowX", 80}, {"WindowY", 120}, {"WindowWidth", 640}, {"WindowHeight", 360}},
       {800, 600},
       {}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_ / "data");
    for (auto& [k, v] : c.stored) Store(k, v);
    ASSERT_EQ(Run(c.display), 0) << c.what;
    EXPECT_EQ(ShotSize(), c.shot) << c.what;
    auto w = Written();
    for (auto& [k, v] : c.written) EXPECT_EQ(w[k], v) << c.what << ": " << k;
    if (c.written.empty()) {
      EXPECT_EQ(w.count("WindowWidth") + w.count("WindowX"), 0u) << c.what;
    }
  }
}

// Under a real, decorating window manager the window opens where it was left, start after start,
// and the whole of it, frame included, stays on the display. The window manager places a new
// window's frame where its client area was asked for, so storing the client area's place without
// care moves the window down by the title bar on every start.
TEST_F(WindowTest, KeepsItsPlaceOverRestartsUnderAWindowManager) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  if (std::system("command -v openbox >/dev/null 2>&1 && command -v wmctrl >/dev/null 2>&1") != 0)
    FAIL() << "openbox and wmctrl are needed (tools/install-deps installs them)";
  WriteAsset("script.json", R"({"steps": [{"frame": 40, "quit": true}]})");
  struct Case {
    const char* what;
    int width, height;
    std::vector<std::pair<const char*, int>> stored;
  };
  const std::vector<Case> cases = {
      {"a first start on a display the size of the first window", 1280, 720, {}},
      {"a stored window at the top of a small display",
       1024,
       600,
       {{"WindowX", 0}, {"WindowY", 22}, {"WindowWidth", 1024}, {"WindowHeight", 600}}},
      {"a stored window low on a laptop display",
       1366,
       768,
       {{"WindowX", 40}, {"WindowY", 300}, {"WindowWidth", 1280}, {"WindowHeight", 720}}},
  };
  constexpr int kStarts = 10;
  const std::string game = "env -u SDL_VIDEODRIVER " + SanitizerEnvironment(dir_.string()) + " SDL_AUDIODRIVER=dummy " +
                           WL_WAKELINE + " --quiet --assets " + dir_.string() + " --data-dir " +
                           (dir_ / "data").string() + " --script " + (dir_ / "script.json").string();
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_ / "data");
    for (auto& [k, v] : c.stored) Store(k, v);
    // One display and one window manager for all the starts, as a player's desktop is (given up to
    // 20 s to come up: on a loaded machine it took more than the 5 s first allowed).
    std::ofstream(dir_ / "starts.sh")
        << "openbox --sm-disable >/dev/null 2>&1 & wm=$!\n"
        << "for i in $(seq 400); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.05; done\n"
        << "wmctrl -m >/dev/null 2>&1 || { echo 'no window manager'; exit 90; }\n"
        << "for i in $(seq " << kStarts << "); do\n"
        << "  " << game << " --trace " << (dir_ / "trace").string() << "$i.jsonl 2>>" << (dir_ / "stderr.txt").string()
        << " || exit $?\n"
        << "done\nkill $wm\n";
    const std::string cmd = "xvfb-run -a -s \"-screen 0 " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                            "x24\" bash " + (dir_ / "starts.sh").string();
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": " << cmd;
    std::vector<std::array<int, 8>> placed;  // x, y, w, h, then the frame: top, left, bottom, right
    for (int i = 1; i <= kStarts; ++i) {
      std::ifstream in(dir_ / ("trace" + std::to_string(i) + ".jsonl"));
      for (std::string l; std::getline(in, l);) {
        auto j = nlohmann::json::parse(l, nullptr, false);
        if (j.is_discarded() || j["type"] != "log" || !j["text"].is_string()) continue;
        std::array<int, 8> p{};
        if (std::sscanf(j["text"].get<std::string>().c_str(), "window placed at %d,%d %dx%d in a frame of %d,%d,%d,%d",
                        &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7]) == 8)
          placed.push_back(p);
      }
    }
    ASSERT_EQ(placed.size(), static_cast<size_t>(kStarts)) << c.what;
    for (int i = 0; i < kStarts; ++i) {
      const auto& p = placed[i];
      EXPECT_GT(p[4], 0) << c.what << ": the window manager drew no title bar";
      EXPECT_EQ(p, placed[0]) << c.what << ": start " << i + 1 << " moved the window";
      EXPECT_TRUE(p[0] - p[5] >= 0 && p[1] - p[4] >= 0 && p[0] + p[2] + p[7] <= c.width &&
                  p[1] + p[3] + p[6] <= c.height)
          << c.what << ": start " << i + 1 << " is not wholly on the " << c.width << "x" << c.height << " display";
    }
    // What the store keeps is where the window opens.
    std::ifstream in(dir_ / "stderr.txt");
    const std::string get = std::string(WL_WAKELINE) + " prefs get WindowY --data-dir " + (dir_ / "data").string();
    FILE* out = popen(get.c_str(), "r");
    int storedY = -1;
    ASSERT_TRUE(out && std::fscanf(out, "%d", &storedY) == 1) << get;
    pclose(out);
    EXPECT_EQ(storedY, placed[0][1]) << c.what;
  }
}

}  // namespace
}  // namespace wl::test
