// The game session: start-up, the trace, and the script's steps carried out when they fall due.
#include "platform/runner/Runner.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/ads/AdSettings.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/InputFiles.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderSystem.h"
#include "platform/runner/GamepadSDL.h"
#include "platform/runner/ScriptActions.h"
#include "platform/ui/UISystem.h"

namespace wl {

using json = nlohmann::ordered_json;

namespace {
// A headless run asked to stop (SIGTERM, SIGINT) ends after the frame, closing the store and the
// trace as at any other end. (A window's event loop gets the same signals as a quit event.)
volatile std::sig_atomic_t gStopSignal = 0;
// Stores the signal number and nothing more, because very little may be done inside a signal
// handler. Step looks at it after a frame and does the logging there.
extern "C" void OnStopSignal(int sig) { gStopSignal = sig; }
}  // namespace

// The state of one session, and also the object the script's actions talk back to: RunScriptStep
// is given *this, so an action's Line, Error, Quit and Repeat end up here. Error and Quit just set
// flags, which RunDueSteps and Step test to end the run.
struct GameSession::Impl final : ScriptSession {
  RunOptions opt;
  FILE* trace = nullptr;
  // Set when Init opened the trace file itself. With "-" the trace is stdout, which Shutdown must
  // not close.
  bool ownTrace = false;
  nlohmann::json script;  // {"steps": [...]}
  // The first step not yet run. Steps run in the order listed, so one that is not due holds back
  // those behind it even if their time has come.
  size_t nextStep = 0;
  // When the latest step ran, the base for "after". It starts at 0, so a first step with "after":
  // 2 falls due when the unscaled clock reaches 2 s.
  Ticks lastStepTicks = 0;
  bool failed = false;
  std::string fatal;  // a scene that could not be loaded during the run
  bool quit = false;
  bool started = false;
  // Tells Shutdown that there is an engine to take down; cleared there, so a second Shutdown skips
  // that part.
  bool engineUp = false;

  // Does nothing without a trace. The ordered json keeps "frame" and "t" at the front of the line,
  // with the event's own keys after them in the order given.
  void Line(json j) override {
    if (!trace) return;
    json line;
    line["frame"] = Engine::Get().frameCount();
    // Microsecond precision keeps the trace readable and stable.
    line["t"] = std::round(Time::ToSeconds(Engine::Get().unscaledTicks()) * 1e6) / 1e6;
    for (auto& [k, v] : j.items()) line[k] = v;
    // With the default handler dump throws on text that is not valid UTF-8; replace puts a
    // substitute character there and the run goes on.
    std::string s = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fputs(s.c_str(), trace);
    std::fputc('\n', trace);
    // Flushed line by line, so a run that dies still leaves the events up to that point.
    std::fflush(trace);
  }

  void Error(const std::string& text) override {
    Debug::LogError("script: " + text);
    Line({{"type", "error"}, {"text", text}});
    failed = true;
  }

  void Quit() override { quit = true; }

  // Steps that repeat until the run ends (a pose every 0.1 s), each with when it is due next.
  struct Repeating {
    nlohmann::json step;
    Ticks every = 0, next = 0;
  };
  std::vector<Repeating> repeats;

  // The action has just run once, so the first repeat comes a whole interval from now. The
  // interval is at least one tick: with 0 the loop in RunDueSteps that moves next past now would
  // not end.
  void Repeat(const nlohmann::json& step, double seconds) override {
    const Ticks every = std::max<Ticks>(1, Time::FromSeconds(seconds));
    repeats.push_back({step, every, Engine::Get().unscaledTicks() + every});
  }

  // A step without a time is due at once, in the same call as the step before it. "after" counts
  // from when that step really ran, not from when it fell due. ValidateScript has already checked
  // the numbers and that there is at most one time.
  bool StepDue(const nlohmann::json& s) {
    Engine& e = Engine::Get();
    if (s.contains("frame")) return e.frameCount() >= s["frame"].get<int64_t>();
    if (s.contains("t")) return e.unscaledTicks() >= Time::FromSeconds(s["t"].get<double>());
    if (s.contains("after")) return e.unscaledTicks() >= lastStepTicks + Time::FromSeconds(s["after"].get<double>());
    return true;
  }

  void RunDueSteps() {
    // Without --script the document is null and there are no steps to look up.
    if (!script.is_object()) return;
    const auto& steps = script["steps"];
    while (!failed && !quit && nextStep < steps.size()) {
      const auto& s = steps[nextStep];
      if (!StepDue(s)) break;
      ++nextStep;
      lastStepTicks = Engine::Get().unscaledTicks();
      RunScriptStep(*this, s);
      UISystem::InvalidateLayout();  // a step may have changed widgets between frames
    }
    const Ticks now = Engine::Get().unscaledTicks();
    for (size_t i = 0; i < repeats.size() && !failed && !quit; ++i) {
      // For a step due at 0.3 s and every 0.1 s, a frame that ends at 0.52 s moves next to 0.6 s
      // and runs the step once.
      if (repeats[i].next > now) continue;
      // Due times stay on the step's own grid; a long frame runs it once, not to catch up.
      while (repeats[i].next <= now) repeats[i].next += repeats[i].every;
      const nlohmann::json step = repeats[i].step;  // a step may add repeats, moving the list
      RunScriptStep(*this, step);
    }
  }
};

// Strings lose their quotes and other values keep their JSON text: {"a": "x", "b": 1.5} gives x
// and 1.5, in the document's order. When a value is refused, out already holds the ones before it,
// so use it only after true.
bool ParseSettings(std::string_view text, std::vector<std::pair<std::string, std::string>>& out, std::string& error) {
  nlohmann::ordered_json c;
  if (!ParseJson(text, c, error)) return false;
  if (!c.is_object()) return error = "settings must be a JSON object", false;
  out.clear();
  for (auto& [k, v] : c.items()) {
    if (k == "packageIdentifier" && !v.is_string()) return error = "'packageIdentifier' must be a string", false;
    out.emplace_back(k, v.is_string() ? v.get<std::string>() : v.dump());
    if (!CheckAdSetting(k, out.back().second, error)) return false;
  }
  return true;
}

GameSession::GameSession() : impl_(std::make_unique<Impl>()) {}
GameSession::~GameSession() { Shutdown(); }
const RunOptions& GameSession::options() const { return impl_->opt; }

// The hook is returned by reference so that the window backend can assign it and the screenshot
// action can read it. It is empty until assigned, and the action reports that as an error.
std::function<bool(const std::string&, std::string&)>& GameSession::ScreenshotHook() {
  static std::function<bool(const std::string&, std::string&)> h;
  return h;
}

// The settings, script and trace file are dealt with before the engine starts, so a bad one fails
// early. After false the session may be partly started; Shutdown copes with that through engineUp
// and ownTrace.
bool GameSession::Init(const RunOptions& opt, std::string& error) {
  Impl& m = *impl_;
  m.opt = opt;
  Debug::SetEcho(!opt.quiet);
  Application::SetHeadless(opt.headless);
  Application::SetPlatform(RuntimePlatformFromName(opt.platform.empty() ? "Linux" : opt.platform));
  std::string assets = opt.assets;
  if (assets.empty() && (assets = DefaultAssetsDir(error)).empty()) return false;
  Application::SetAssetsPath(assets);
  std::string dataDir = opt.dataDir.empty() ? DefaultDataDir() : opt.dataDir;
  std::error_code ec;
  // A folder that already exists is no error here, and missing parents are created too.
  std::filesystem::create_directories(dataDir, ec);
  if (ec) return error = "cannot create the data folder " + dataDir + ": " + ec.message(), false;
  Application::SetPersistentDataPath(dataDir);
  if (opt.autopilot) Application::SetSetting("autopilot", "1");

  if (!opt.config.empty()) {
    std::string text;
    std::vector<std::pair<std::string, std::string>> settings;
    if (!ReadInputFile(opt.config, text, error)) return false;
    if (!ParseSettings(text, settings, error)) return error = opt.config + ": " + error, false;
    for (auto& [k, v] : settings) {
      if (k == "packageIdentifier") Application::SetIdentifier(v);
      Application::SetSetting(k, v);
    }
  }
  if (!opt.script.empty()) {
    std::string text;
    if (!ReadInputFile(opt.script, text, error)) return false;
    if (!ParseJson(text, m.script, error)) return error = opt.script + ": " + error, false;
    // The whole script is checked before the first frame, so a misspelt key in the last step fails
    // now and not minutes into a run.
    if (!ValidateScript(m.script, opt.script, error)) return false;
  }
  if (!opt.trace.empty()) {
    if (opt.trace == "-") {
      m.trace = stdout;
    } else {
      m.trace = std::fopen(opt.trace.c_str(), "w");
      if (!m.trace) return error = "cannot write the trace " + opt.trace, false;
      m.ownTrace = true;
    }
  }

  if (!Prefs::Open(dataDir, error)) return false;

  EngineConfig cfg;
  cfg.headless = opt.headless;
  cfg.fps = opt.fps;
  cfg.seed = opt.seed;
  Engine::Get().Init(cfg);
  m.engineUp = true;
  if (!opt.audioOut.empty() && !AudioMixer::Get().BeginCapture(opt.audioOut, error)) return false;
  // Nothing in a headless run reads what the cameras would have drawn.
  RenderSystem::Get().SetListUnseenFrames(!opt.headless);

  // The listeners are added before the start scene is loaded below, so that its events reach them
  // as well.
  auto& ev = EngineEvents::Get();
  ev.sceneLoaded.push_back([](const std::string&, int) { Prefs::Backup(); });
  if (m.trace) {
    // The listeners keep a plain pointer to Impl. It stays valid because Shutdown clears them, and
    // the destructor calls Shutdown before impl_ is released.
    Impl* pm = &m;
    ev.sceneLoaded.push_back([pm](const std::string& n, int i) {
      pm->Line({{"type", "scene"}, {"name", n}, {"index", i}});
    });
    ev.activeChanged.push_back([pm](const std::string& p, bool a) {
      pm->Line({{"type", "active"}, {"path", p}, {"active", a}});
    });
    ev.textChanged.push_back([pm](const std::string& p, const std::string& t) {
      pm->Line({{"type", "text"}, {"path", p}, {"text", t}});
    });
    ev.prefWritten.push_back([pm](const std::string& k, const char* type, const std::string& v) {
      // The value arrives as JSON text; parsing it puts a real number or string in the trace
      // instead of a quoted copy of that text.
      pm->Line({{"type", "pref"}, {"key", k}, {"value_type", type}, {"value", json::parse(v)}});
    });
    ev.logged.push_back([pm](LogLevel l, const std::string& t) {
      const char* lv = l == LogLevel::Info ? "info" : (l == LogLevel::Warning ? "warning" : "error");
      pm->Line({{"type", "log"}, {"level", lv}, {"text", t}});
    });
    ev.soundPlayed.push_back([pm](const std::string& c) { pm->Line({{"type", "sound"}, {"clip", c}}); });
  }

  std::string buildError;
  if (!SceneManager::LoadBuildList(buildError)) return error = buildError, false;
  bool loaded;
  // No name means build index 0, digits mean a build index and other text is a scene name: "3"
  // loads index 3.
  if (opt.scene.empty()) {
    loaded = SceneManager::LoadSceneNow(0);
  } else if (int index = 0; ParseSceneIndex(opt.scene, index)) {
    loaded = SceneManager::LoadSceneNow(index);
  } else {
    loaded = SceneManager::LoadSceneNow(opt.scene);
  }
  if (!loaded) return error = "the start scene could not be loaded (see the log)", false;
  return true;
}

bool GameSession::Step(Ticks delta) {
  Impl& m = *impl_;
  // Steps due from the start run once before the first frame, so input they feed is there for that
  // frame. Later steps run after a frame and see its results.
  if (!m.started) {
    m.started = true;
    m.RunDueSteps();
  }
  if (m.failed || m.quit || !m.fatal.empty()) return false;
  Engine::Get().Frame(delta);
  // A scene the game asked for could not be loaded: the run ends with its error rather than stay
  // on the scene before (a splash screen that waits for it forever).
  if (std::string e; SceneManager::TakeLoadFailure(e)) {
    m.fatal = "a scene could not be loaded: " + e;
    m.Line({{"type", "error"}, {"text", m.fatal}});
    return false;
  }
  m.RunDueSteps();
  if (m.failed || m.quit || Application::quitRequested()) return false;
  if (gStopSignal != 0) {
    Debug::Log("stopped by signal " + std::to_string(static_cast<int>(gStopSignal)));
    return false;
  }
  Engine& e = Engine::Get();
  // A negative limit means none. With frames at 3 the run is over once frameCount reaches 3.
  if (m.opt.frames >= 0 && e.frameCount() >= m.opt.frames) return false;
  if (m.opt.seconds >= 0 && e.unscaledTicks() >= Time::FromSeconds(m.opt.seconds)) return false;
  return true;
}

int GameSession::RunHeadless() {
  const RunOptions& o = impl_->opt;
  // With a limit of 0 no frame is run, but the steps due at the start still are, and the exit code
  // reports how they went.
  if (o.frames == 0 || o.seconds == 0) {
    impl_->RunDueSteps();
    return exitCode();
  }
  // The same whole number of ticks for each frame, so game time does not depend on how fast the
  // machine is.
  const Ticks dt = Time::kTicksPerSecond / o.fps;
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  struct sigaction oldTerm {
  }, oldInt{};
  // The previous handlers are kept and put back after the loop, leaving the process as it was for
  // the caller.
  sigaction(SIGTERM, &sa, &oldTerm);
  sigaction(SIGINT, &sa, &oldInt);
  while (Step(dt)) {
  }
  sigaction(SIGTERM, &oldTerm, nullptr);
  sigaction(SIGINT, &oldInt, nullptr);
  return exitCode();
}

int GameSession::exitCode() const { return !impl_->fatal.empty() ? 2 : impl_->failed ? 1 : 0; }
const std::string& GameSession::fatalError() const { return impl_->fatal; }

// The order matters: the engine goes down while the listeners, the store and the trace are still
// open, so what it reports or saves on the way out has somewhere to go. The trace closes last.
// Repeated calls are fine, as the flags and the pointer are reset.
void GameSession::Shutdown() {
  Impl& m = *impl_;
  sdl_input::Stop();
  if (m.engineUp) {
    Engine::Get().Shutdown();
    m.engineUp = false;
    // A capture that cannot be finished is logged but does not change the exit code.
    if (std::string e; !AudioMixer::Get().EndCapture(e)) Debug::LogError("audio: " + e);
    EngineEvents::Get().Clear();
    Prefs::Close();
  }
  if (m.ownTrace && m.trace) std::fclose(m.trace);
  m.trace = nullptr;
  m.ownTrace = false;
}

}  // namespace wl
