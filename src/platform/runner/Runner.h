// The game session: command-line options, start-up, the scripted runner and the trace.
// The same session runs headless (fixed frame time) and in a window (measured frame time).
// Options: RunnerOptions.cpp; the script's actions: ScriptActions.h; field dumps: FieldWriter.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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
  std::string assets;  // assets folder; default: DefaultAssetsDir()
  bool autopilot = false;
  bool quiet = false;  // no log echo on standard error
};

// Parses the run options. Returns false with a message for a bad option.
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& out, std::string& error);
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
  int exitCode() const;
  void Shutdown();
  const RunOptions& options() const;

  // Renderer hook for the screenshot step (set by the window backend).
  static std::function<bool(const std::string& file, std::string& error)>& ScreenshotHook();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wl
