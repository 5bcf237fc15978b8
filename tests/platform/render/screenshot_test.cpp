// Screenshots and the windowed front end, end to end through the game executable.
#include <stb_image.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "RenderTest.h"

namespace wl::test {

// Declared outside the unnamed namespace so that it refers to the definition in another source
// file; inside, it would be a separate function local to this one.
std::string SanitizerEnvironment(const std::string& scratchDir);

namespace {

// Starts the game as a child process and judges it by what it leaves in the scratch directory:
// exit code, standard error, trace and PNG files.
class ExecutableTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    WriteAsset("build.json", R"({"scenes": [{"name": "shot", "file": "scenes/shot.json"}]})");
    // The unlit red box stands at the centre of a blue background, so a red centre pixel proves
    // that the box was drawn and not just the clear colour.
    WriteAsset("scenes/shot.json", R"({"name": "shot", "objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -5], "components": [
        {"type": "Camera", "fields": {"clearFlags": 2, "backgroundColor": [0, 0, 1, 1]}}]},
      {"name": "Box", "components": [{"type": "MeshFilter", "fields": {"mesh": "box"}},
                                     {"type": "MeshRenderer", "fields": {"sharedMaterial": "Unlit #ff0000"}}]},
      {"name": "Shots", "components": [{"type": "ScreenShotTaker"}]}]})");
  }
  // Runs the game; returns its exit code, with standard error in err.
  int Run(const std::string& script, const std::string& env, const std::string& args, std::string* err = nullptr) {
    WriteAsset("script.json", script);
    const std::string errFile = (dir_ / "stderr.txt").string();
    // `env` stands right before the program, so it may hold plain assignments or a whole "env -u
    // NAME" prefix.
    std::string cmd = SanitizerEnvironment(dir_.string()) + " " + env + " " + WL_WAKELINE + " --quiet --assets " +
                      dir_.string() + " --data-dir " + (dir_ / "data").string() + " --script " +
                      (dir_ / "script.json").string() + " --trace " + (dir_ / "trace.jsonl").string() + " " + args +
                      " 2>" + errFile;
    int status = std::system(cmd.c_str());
    if (err) {
      std::ifstream in(errFile);
      std::stringstream ss;
      ss << in.rdbuf();
      *err = ss.str();
    }
    // -1 marks a run that did not exit normally; it matches none of the codes the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Trace() {
    std::ifstream in(dir_ / "trace.jsonl");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Width, height and the centre pixel of a PNG (width 0 when it cannot be read).
  struct Image {
    int w = 0, h = 0;
    Pixel centre{};
  };
  Image Load(const std::filesystem::path& file) {
    Image img;
    int comp = 0;
    unsigned char* d = stbi_load(file.string().c_str(), &img.w, &img.h, &comp, 4);
    if (!d) return img;
    // Four channels are requested from the loader, so a pixel is 4 bytes whatever the file holds.
    // For 1280x720 the offset is (360 * 1280 + 640) * 4 = 1845760.
    const unsigned char* p = d + (static_cast<size_t>(img.h / 2) * img.w + img.w / 2) * 4;
    img.centre = {p[0], p[1], p[2]};
    stbi_image_free(d);
    return img;
  }
};

TEST_F(ExecutableTest, ScreenshotToolCountsInTheStoreAndCapturesAtTwiceTheResolution) {
  // The first two key presses write 5.png and 6.png, leaving the taker's counter at 7. The store
  // is then set to 20, the called operation writes 20.png, and the last key press goes on with
  // 21.png.
  int code = Run(R"({"steps": [
      {"prefs_set": {"ssNo": 5}},
      {"frame": 3, "key": "A"},
      {"frame": 5, "key": "A"},
      {"frame": 7, "prefs_set": {"ssNo": 20}},
      {"frame": 8, "call": "ScreenShotTaker.TakeScreenShot"},
      {"frame": 10, "key": "A"},
      {"frame": 12, "screenshot": ")" +
                     (dir_ / "step.png").string() + R"("},
      {"frame": 13, "prefs_dump": ["ssNo"]},
      {"frame": 14, "quit": true}]})",
                 "", "--headless");
  ASSERT_EQ(code, 0) << Trace();
  // The key uses the counter read at start; the operation re-reads the store first.
  for (int n : {5, 6, 20, 21}) {
    Image img = Load(dir_ / "data" / (std::to_string(n) + ".png"));
    EXPECT_EQ(img.w, 2560) << n;
    EXPECT_EQ(img.h, 1440) << n;
    EXPECT_TRUE(Near(img.centre, 255, 0, 0)) << n;
  }
  // 7.png would appear if the operation had gone on from the counter in memory instead of the
  // store.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "7.png"));
  EXPECT_NE(Trace().find(R"("values":{"ssNo":22})"), std::string::npos) << Trace();
  // The script's own screenshot is taken at the screen's resolution.
  Image step = Load(dir_ / "step.png");
  EXPECT_EQ(step.w, 1280);
  EXPECT_EQ(step.h, 720);
  EXPECT_TRUE(Near(step.centre, 255, 0, 0));
}

TEST_F(ExecutableTest, WindowedRunDrawsWithoutADisplayOnTheOffscreenDriver) {
  // No --headless here: the windowed path runs, with SDL's offscreen and dummy drivers in place of
  // a display and a sound device.
  int code = Run(R"({"steps": [{"frame": 3, "screenshot": ")" + (dir_ / "win.png").string() + R"("},
                               {"frame": 4, "quit": true}]})",
                 "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", "");
  ASSERT_EQ(code, 0) << Trace();
  Image img = Load(dir_ / "win.png");
  EXPECT_EQ(img.w, 1280);
  EXPECT_EQ(img.h, 720);
  EXPECT_TRUE(Near(img.centre, 255, 0, 0));
}

TEST_F(ExecutableTest, NoDisplaySaysSoInOneLineAndPointsToHeadless) {
  std::string err;
  // SDL_VIDEODRIVER is unset too, since an inherited "offscreen" would let the window open and the
  // run succeed.
  int code = Run(R"({"steps": [{"frame": 2, "quit": true}]})", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                 "", &err);
  EXPECT_EQ(code, 2);
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  // One newline in the whole of standard error means that nothing else may be printed there, not
  // even with --quiet left out of the message.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
}  // namespace wl::test
