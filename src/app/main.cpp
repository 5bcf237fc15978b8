// The wakeline executable: the game (windowed or headless) and the `prefs` tool.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Version.h"
#include "platform/prefs/PrefsCli.h"
#include "platform/runner/Runner.h"
#include "platform/runner/Windowed.h"

// Picks one of several modes from the arguments and turns the outcome into the exit code. A
// leading "prefs" hands the remaining words to the prefs tool before anything else is looked at,
// and help or version anywhere on the line wins over options that would not parse. Otherwise the
// options are parsed, a window is checked for if needed, and the session is initialised, run and
// shut down; a failure before the run returns 2.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "prefs") return wl::RunPrefsCommand({args.begin() + 1, args.end()});
  auto has = [&](const char* a) { return std::find(args.begin(), args.end(), a) != args.end(); };
  if (has("--help") || has("-h")) {
    std::fputs(wl::RunUsage(), stdout);
    return 0;
  }
  if (has("--version")) {
    std::printf("wakeline %s\n", wl::VersionText());
    return 0;
  }
  wl::RunOptions opt;
  std::string error;
  if (!wl::ParseRunOptions(args, opt, error)) {
    std::fprintf(stderr, "wakeline: %s\n%s", error.c_str(), wl::RunUsage());
    return 2;
  }
  if (!opt.headless && !wl::WindowAvailable()) {
    std::fprintf(stderr, "wakeline: %s\n", wl::WindowUnavailableReason().c_str());
    return 2;
  }
  wl::GameSession session;
  if (!session.Init(opt, error)) {
    std::fprintf(stderr, "wakeline: %s\n", error.c_str());
    return 2;
  }
  int code = opt.headless ? session.RunHeadless() : wl::RunWindowed(session);
  if (!session.fatalError().empty()) std::fprintf(stderr, "wakeline: %s\n", session.fatalError().c_str());
  session.Shutdown();
  return code;
}
