// The game session: command-line options, start-up, the scripted runner and the trace.
// The same session runs headless (fixed frame time) and in a window (measured frame time).
// Options: RunnerOptions.cpp; the script's actions: ScriptActions.h; field dumps: FieldWriter.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Time.h"

namespace wl {

struct RunOptions {
  bool headless = false;
  int fps = 60;
  std::string scene;  // name or build index; empty: build index 0
  int64_t frames = -1;
  double seconds = -1;
  std::string dataDir;
  std::string platform;
  uint64_t seed = 0;
  std::string config;
  std::string script;
  std::string trace;
  std::string assets;    // assets folder; default: DefaultAssetsDir()
  std::string audioOut;  // WAV file the whole run's mix is written to
  bool autopilot = false;
  bool quiet = false;  // no log echo on standard error
};

// Limits of the numbers the command line and scripts take: a run or a step time of at most about
// 31 years of play (the tick clock holds about 400), a build index of at most a million.
constexpr double kMaxRunSeconds = 1e9;
constexpr int kMaxSceneIndex = 1000000;

// Parses the run options. Returns false with a message naming the option for a bad one; numbers
// are read strictly (the whole text, finite, in range, whole where a count is meant).
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& out, std::string& error);
// Reads a settings text (a flat JSON object): each value as its text, or as JSON text when it is
// not a string. False with the reason and its position.
bool ParseSettings(std::string_view text, std::vector<std::pair<std::string, std::string>>& out, std::string& error);
// A build index written as decimal digits, 0..kMaxSceneIndex.
bool ParseSceneIndex(const std::string& text, int& index);
std::string DefaultDataDir();
// The assets folder when --assets gives none; empty, with the folders it looked in, when there is none.
std::string DefaultAssetsDir(std::string& error);
const char* RunUsage();

class GameSession {
 public:
  GameSession();
  ~GameSession();
  // Starts the engine, the store, the trace and the script, and loads the first scene.
  bool Init(const RunOptions& opt, std::string& error);
  // Carries out the script steps due, then runs one frame. False when the run is over.
  bool Step(Ticks unscaledDelta);
  // Runs headless frames until the run is over; returns the exit code.
  int RunHeadless();
  // 0 a normal end, 1 a script step could not be carried out, 2 a scene could not be loaded
  // during the run (fatalError() says which and why).
  int exitCode() const;
  const std::string& fatalError() const;
  void Shutdown();
  const RunOptions& options() const;

  // Renderer hook for the screenshot step (set by the window backend).
  static std::function<bool(const std::string& file, std::string& error)>& ScreenshotHook();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wl
