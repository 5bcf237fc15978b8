// The command line: the usage text, the default folders and the run options.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/InputFiles.h"
#include "platform/input/Input.h"
#include "platform/runner/Runner.h"

namespace wl {

// One literal that the caller must not free. The ranges and names have to be kept in step with
// ParseRunOptions by hand. "prefs", --version and --help are listed here but are unknown options
// to ParseRunOptions, so a caller has to handle them before it.
const char* RunUsage() {
  return "usage: wakeline [options]\n"
         "       wakeline prefs list | get KEY | set KEY VALUE (--int|--float|--string) | delete KEY [--data-dir DIR]\n"
         "options:\n"
         "  --headless           no window or audio device; fixed frame time, as fast as the CPU allows\n"
         "  --fps N              frame rate of headless runs (default 60)\n"
         "  --scene NAME|INDEX   start scene (default build index 0)\n"
         "  --frames N           stop after N frames\n"
         "  --seconds S          stop after S seconds of play (unscaled)\n"
         "  --data-dir DIR       save folder (default $XDG_DATA_HOME/wakeline)\n"
         "  --platform NAME      Linux (default), DevEditor, Android, IPhone\n"
         "  --seed N             random seed (default 0)\n"
         "  --config FILE        settings (a JSON object)\n"
         "  --script FILE        scripted input and checks (JSON)\n"
         "  --trace FILE         JSON-lines trace ('-' for standard output)\n"
         "  --assets DIR         assets folder (default: ../share/wakeline/assets from the executable's\n"
         "                       folder, else the source tree's for a build run from its build folder)\n"
         "  --audio-out FILE     write the whole run's mixed sound to FILE (16-bit stereo WAV, 48 kHz);\n"
         "                       headless runs mix by the game clock, so a run writes the same file\n"
         "                       every time\n"
         "  --autopilot          the autopilot drives the player's vehicle\n"
         "  --quiet              do not echo the log on standard error\n"
         "  --version            print the version and exit\n"
         "  --help               print this text and exit\n";
}

// An empty variable counts as unset. With XDG_DATA_HOME unset and HOME=/home/u the result is
// /home/u/.local/share/wakeline; without HOME it is relative to the current folder. The folder is
// not created here; Init does that.
std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/wakeline";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/wakeline";
}

// Tries the folders the build was configured with, the installed one first, and takes the first
// that holds build.json. With neither macro set there is nothing to try and the error says so.
std::string DefaultAssetsDir(std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The link gives the executable's real location, whatever the current folder is and however the
  // program was started.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return error = "cannot tell where the executable is (" + ec.message() + "); use --assets DIR", "";
  std::string looked;
  // Notes the folder before testing it, so the final error can list each one tried. Passing ec
  // makes an unreadable folder count as one without assets instead of throwing.
  auto holdsAssets = [&](const fs::path& dir) {
    looked += (looked.empty() ? "" : ", ") + dir.string();
    return fs::is_regular_file(dir / "build.json", ec);
  };
#ifdef WL_INSTALLED_ASSETS
  // Installed: <prefix>/bin/wakeline finds <prefix>/share/wakeline/assets, wherever the prefix is.
  const fs::path installed = (exe.parent_path() / WL_INSTALLED_ASSETS).lexically_normal();
  if (holdsAssets(installed)) return installed.string();
#endif
#if defined(WL_ASSETS_DIR) && defined(WL_BUILD_DIR)
  // A development build run from its build folder uses the source tree's assets; a copy of the
  // executable anywhere else never does.
  const fs::path build = fs::weakly_canonical(WL_BUILD_DIR, ec);
  // Compares whole path components, so a build folder /src/build matches /src/build/wakeline but
  // not /src/build2/wakeline. Reaching build.end() means that all of the build path leads the
  // executable's path.
  const auto [end, rest] = std::mismatch(build.begin(), build.end(), exe.begin(), exe.end());
  // ec still belongs to weakly_canonical at this point; it must be tested before holdsAssets,
  // which writes to it again.
  if (!ec && end == build.end() && holdsAssets(WL_ASSETS_DIR)) return WL_ASSETS_DIR;
#endif
  error = "no assets folder found (looked in " + (looked.empty() ? std::string("nothing") : looked) +
          "); use --assets DIR";
  return "";
}

namespace {

// Strict numbers: the whole text in plain decimal (no sign but a leading minus, no spaces, no hex,
// no "nan" or "inf"), finite and inside [lo, hi]. Each option's message says what it takes.
bool StrictInt(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
  int64_t v = 0;
  // from_chars stops at the first character it cannot use, so "12x" is caught by end not reaching
  // the end of the text. A number too big for 64 bits comes back as an error in ec. out is written
  // only on success.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Separate from StrictInt because a seed may use all 64 bits, beyond what int64_t holds. For an
// unsigned type from_chars does not accept a minus sign.
bool StrictUnsigned(const std::string& s, uint64_t& out) {
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return false;
  out = v;
  return true;
}

bool StrictReal(const std::string& s, double lo, double hi, double& out) {
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // from_chars itself accepts "nan" and "inf". The isfinite test is needed for nan in particular,
  // since both range comparisons are false for it.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v < lo || v > hi)
    return false;
  out = v;
  return true;
}

}  // namespace

// Leading zeros are accepted, so "007" is index 7. On false index keeps its old value.
bool ParseSceneIndex(const std::string& s, int& index) {
  int64_t v = 0;
  if (!StrictInt(s, 0, kMaxSceneIndex, v)) return false;
  index = static_cast<int>(v);
  return true;
}

// Works from left to right and writes straight into o, so a repeated option's last value wins and
// a failed parse leaves the earlier options set. The lambdas below see the current option's name
// and value by reference.
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    std::string val;
    bool hasInline = false;
    // Splits at the first '=', so --config=a=b.json is the option --config with the value
    // a=b.json.
    if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      val = a.substr(eq + 1);
      a = a.substr(0, eq);
      hasInline = true;
    }
    auto next = [&](std::string& out) {
      if (hasInline) {
        out = val;
      } else {
        if (i + 1 >= args.size()) {
          error = a + " needs a value";
          return false;
        }
        // Moving i on makes the outer loop skip the value. The next argument is taken whatever it
        // looks like, so "--frames -1" gets as far as the range check and its clearer message.
        out = args[++i];
      }
      // An empty value would silently mean the default (the real save folder, for one).
      if (out.empty()) {
        error = a + " needs a value, got an empty one";
        return false;
      }
      return true;
    };
    // Returns false so that a caller can write "return refuse(...)" and set the message in one go.
    auto refuse = [&](const char* takes, const std::string& got) {
      error = a + " takes " + takes + ", got '" + ShownValue(got) + "'";
      return false;
    };
    // Without this check --quiet=no would be accepted and would switch quiet on.
    auto flag = [&] {
      if (hasInline) return refuse("no value", val);
      return true;
    };
    std::string v;
    int64_t n = 0;
    if (a == "--headless") {
      if (!flag()) return false;
      o.headless = true;
    } else if (a == "--autopilot") {
      if (!flag()) return false;
      o.autopilot = true;
    } else if (a == "--quiet") {
      if (!flag()) return false;
      o.quiet = true;
    } else if (a == "--fps") {
      if (!next(v)) return false;
      if (!StrictInt(v, 1, 1000, n)) return refuse("a whole number from 1 to 1000", v);
      o.fps = static_cast<int>(n);
    } else if (a == "--scene") {
      if (!next(o.scene)) return false;
      int index = 0;
      // Digits alone are meant as a build index, so 1000001 is refused here instead of being
      // looked up later as a scene name. The text cannot be empty, as next has refused that.
      bool digits = std::all_of(o.scene.begin(), o.scene.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (digits && !ParseSceneIndex(o.scene, index))
        return refuse("a scene name or a build index from 0 to 1000000", o.scene);
    } else if (a == "--frames") {
      if (!next(v)) return false;
      // 0 is allowed: RunHeadless then carries out the steps due at the start without running a
      // frame.
      if (!StrictInt(v, 0, INT64_MAX, n)) return refuse("a whole number of frames, 0 or more", v);
      o.frames = n;
    } else if (a == "--seconds") {
      if (!next(v)) return false;
      if (!StrictReal(v, 0, kMaxRunSeconds, o.seconds)) return refuse("a number of seconds from 0 to 1e9", v);
    } else if (a == "--data-dir") {
      if (!next(o.dataDir)) return false;
    } else if (a == "--platform") {
      if (!next(o.platform)) return false;
      bool ok = false;
      // Only the ok flag matters here; Init looks the stored name up again, relying on this check.
      RuntimePlatformFromName(o.platform, &ok);
      if (!ok) return error = "unknown platform " + o.platform, false;
    } else if (a == "--seed") {
      if (!next(v)) return false;
      if (!StrictUnsigned(v, o.seed)) return refuse("a whole number from 0 to 18446744073709551615", v);
    } else if (a == "--config") {
      if (!next(o.config)) return false;
    } else if (a == "--script") {
      if (!next(o.script)) return false;
    } else if (a == "--trace") {
      if (!next(o.trace)) return false;
    } else if (a == "--assets") {
      if (!next(o.assets)) return false;
    } else if (a == "--audio-out") {
      if (!next(o.audioOut)) return false;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

}  // namespace wl
