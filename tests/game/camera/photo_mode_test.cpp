// Photo mode: where pictures go (the pictures folder's rules, names never taken twice), and through
// the executable a paused race's pictures land there and nowhere else, without the HUD.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "game/camera/PhotoMode.h"

namespace wl::test {
// Picture-folder choice and file naming are checked through injected lookups, then the built
// executable runs as a child process on a scripted race and the files it leaves are inspected. In
// the first two tests, lambdas answer for the environment, the file reader and the existence
// check, so the results do not depend on the machine. The last test talks to the game through
// files: prefs, a user-dirs file and a JSON script go in, and PNGs come out. Load and Mean then
// reduce those images to brightness figures, which show whether a panel or bar was drawn over the
// scene.
std::string SanitizerEnvironment(const std::string& scratchDir);
namespace {

namespace fs = std::filesystem;

TEST(PicturesFolderTest, FollowsTheVariablesThenUserDirsThenHome) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    const char* userDirs;  // null: no file
    const char* folder;
  } cases[] = {
      {"the variable",
       {{"HOME", "/h"}, {"XDG_PICTURES_DIR", "/p/pics"}},
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"",
       "/p/pics/wakeline"},
      {"a relative variable is no folder",
       {{"HOME", "/h"}, {"XDG_PICTURES_DIR", "pics"}},
       nullptr,
       "/h/Pictures/wakeline"},
      {"user-dirs.dirs",
       {{"HOME", "/h"}},
       "# a comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/h/Bilder/wakeline"},
      {"an absolute line", {{"HOME", "/h"}}, "XDG_PICTURES_DIR=\"/data/photos/\"", "/data/photos/wakeline"},
      {"$HOME alone means none", {{"HOME", "/h"}}, "XDG_PICTURES_DIR=\"$HOME/\"", "/h/Pictures/wakeline"},
      {"no file", {{"HOME", "/h"}}, nullptr, "/h/Pictures/wakeline"},
      {"no home", {}, nullptr, ""},
  };
  for (const Case& c : cases) {
    std::string asked;
    const std::string folder = PicturesFolder(
        [&](const char* name) -> const char* {
          auto it = c.env.find(name);
          // A null return means the variable is unset; otherwise the pointer refers to the case's
          // own map, which outlives the call.
          return it == c.env.end() ? nullptr : it->second.c_str();
        },
        [&](const std::string& path, std::string& out) {
          // Recorded before the early return, so the path is known even when the case has no file.
          asked = path;
          if (!c.userDirs) return false;
          out = c.userDirs;
          return true;
        });
    EXPECT_EQ(folder, c.folder) << c.what;
    // The path is checked where the file decides the folder; the case without a home has no such
    // path to expect.
    if (std::string(c.what) == "user-dirs.dirs") {
      EXPECT_EQ(asked, "/h/.config/user-dirs.dirs");
    }
  }
  // XDG_CONFIG_HOME moves the file.
  std::string asked;
  // The reader always fails and the returned folder is ignored, since only the requested path
  // matters. HOME is set too, which shows that XDG_CONFIG_HOME replaces the whole "$HOME/.config"
  // part.
  PicturesFolder(
      [](const char* n) -> const char* {
        return std::string(n) == "HOME" ? "/h" : std::string(n) == "XDG_CONFIG_HOME" ? "/c" : nullptr;
      },
      [&](const std::string& p, std::string&) {
        asked = p;
        return false;
      });
  EXPECT_EQ(asked, "/c/user-dirs.dirs");
}

TEST(PicturesFolderTest, ANewPictureNeverTakesAnEarlierOnesName) {
  std::set<std::string> taken;
  // Captures the set by reference, so reassigning it below changes the answers for the second
  // call.
  auto exists = [&](const std::string& p) { return taken.count(p) > 0; };
  EXPECT_EQ(NewPictureName("/f", "20270104-001500", exists), "/f/wakeline-20270104-001500.png");
  // With the plain name and "-2" both taken, the search has to go on to "-3"; numbering starts at
  // 2.
  taken = {"/f/wakeline-20270104-001500.png", "/f/wakeline-20270104-001500-2.png"};
  EXPECT_EQ(NewPictureName("/f", "20270104-001500", exists), "/f/wakeline-20270104-001500-3.png");
}

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  // The mean of r, g and b over a rectangle.
  double Mean(int x0, int y0, int x1, int y1) const {
    // The rectangle is half-open and must be non-empty and inside the picture. Alpha is skipped,
    // so a 2 by 1 rectangle averages six samples. With w = 10, pixel (3, 2) starts at byte (2 * 10
    // + 3) * 4 = 92.
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c) sum += rgba[static_cast<size_t>((y * w + x) * 4 + c)];
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
  }
};

Picture Load(const fs::path& p) {
  Picture out;
  int comp = 0;
  // Asking for 4 channels makes the buffer w * h * 4 bytes whatever the file stores, which is the
  // layout Mean indexes.
  unsigned char* data = stbi_load(p.string().c_str(), &out.w, &out.h, &comp, 4);
  if (data) {
    out.rgba.assign(data, data + static_cast<size_t>(out.w) * static_cast<size_t>(out.h) * 4);
    stbi_image_free(data);
  }
  return out;
}

TEST(PhotoModeGame, ThePictureKeyWritesNewPngsIntoThePicturesFolderWithoutTheHud) {
  const fs::path dir = fs::temp_directory_path() / ("wl_photo_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path home = dir / "home";
  const fs::path data = dir / "data";
  fs::create_directories(home / ".config");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // game starts. "$HOME" is written literally for the game to expand.
  std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  const std::string wakeline = std::string("\"") + WL_WAKELINE + "\"";
  for (const char* kv : {"Mode 2", "CurrentLevel 0", "PrivacyPolicy 1"})
    ASSERT_EQ(
        std::system(
            (wakeline + " prefs set " + kv + " --int --data-dir \"" + data.string() + "\" >/dev/null 2>&1").c_str()),
        0);
  // Kept outside the home folder so that the script's own screenshots are not counted as pictures.
  const fs::path shots = dir / "shots";
  fs::create_directories(shots);
  const std::string script = (dir / "script.json").string();
  // The reference shots come first: one with the pause panel, one with the photo bar. The two key
  // presses are half a second apart, close enough that their time stamps can match and the names
  // must still differ.
  std::ofstream(script) << R"({"steps": [
    {"t": 8, "call": "GameManager.Pause"},
    {"t": 8.5, "screenshot": ")"
                        << (shots / "paused.png").string() << R"("},
    {"t": 9, "click": "PhotoMode.Open"},
    {"t": 9.5, "screenshot": ")"
                        << (shots / "bar.png").string() << R"("},
    {"t": 10, "key": "P"},
    {"t": 10.5, "key": "P"},
    {"t": 11, "key": "Escape"},
    {"t": 11.5, "quit": true}]})";
  // The game draws here: under the sanitizers it gets the software renderer's leak rules.
  const std::string cmd = "env -u XDG_PICTURES_DIR -u XDG_CONFIG_HOME " + SanitizerEnvironment(dir.string()) +
                          " MESA_SHADER_CACHE_DIR=\"" + (dir / "mesa").string() + "\" HOME=\"" + home.string() +
                          "\" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + wakeline +
                          " --headless --autopilot --quiet --scene game --data-dir \"" + data.string() +
                          "\" --script \"" + script + "\" --config \"" WL_SOURCE_DIR "/tests/scripts/offline.json\"";
  // The command unsets both XDG variables because a value inherited from the tester's session
  // would override the user-dirs file in the temporary home.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  // Two pictures, two names, in the pictures folder; nothing else written under the home.
  std::vector<fs::path> written;
  for (const auto& e : fs::recursive_directory_iterator(home))
    if (e.is_regular_file() && e.path().filename() != "user-dirs.dirs") written.push_back(e.path());
  // Must stop the test on a mismatch, since written[0] is read below.
  ASSERT_EQ(written.size(), 2u);
  for (const fs::path& p : written) {
    EXPECT_EQ(p.parent_path(), home / "Bilder" / "wakeline");
    EXPECT_EQ(p.extension(), ".png");
  }
  for (const auto& e : fs::recursive_directory_iterator(data)) EXPECT_NE(e.path().extension(), ".png") << e.path();
  // Directory order is unspecified, but either picture will do: both were taken from the same
  // paused race.
  const Picture photo = Load(written[0]);
  const Picture paused = Load(shots / "paused.png");
  const Picture bar = Load(shots / "bar.png");
  ASSERT_GT(photo.w, 0);
  EXPECT_EQ(photo.w, paused.w);  // the window's size
  EXPECT_EQ(photo.h, paused.h);
  // No pause panel darkening it, and no photo bar across its top.
  EXPECT_GT(photo.Mean(0, 0, photo.w, photo.h), 1.3 * paused.Mean(0, 0, paused.w, paused.h));
  // Samples the middle 80% of the width and the top eighth of the height, where the bar sits. At
  // 1280 by 720 that is x 128 to 1152 and y 4 to 90.
  const int x0 = photo.w / 10, x1 = photo.w * 9 / 10, y1 = photo.h / 8;
  EXPECT_GT(photo.Mean(x0, 4, x1, y1), bar.Mean(x0, 4, x1, y1) + 30.0);
  // Reached only when no ASSERT has ended the test, so such a failure leaves the folder behind.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wl::test
