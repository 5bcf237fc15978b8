#include "platform/runner/Runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Scheduler.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/runner/FieldJson.h"
#include "platform/ui/Button.h"

namespace wl {

using json = nlohmann::ordered_json;

// ---- Options ---------------------------------------------------------------------------------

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
         "  --platform NAME      LinuxPlayer (default), WindowsEditor, Android, IPhonePlayer\n"
         "  --seed N             random seed (default 0)\n"
         "  --config FILE        settings (a JSON object)\n"
         "  --script FILE        scripted input and checks (JSON)\n"
         "  --trace FILE         JSON-lines trace ('-' for standard output)\n"
         "  --assets DIR         assets folder\n"
         "  --autopilot          the autopilot drives the player's vehicle\n"
         "  --quiet              do not echo the log on standard error\n";
}

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/wakeline";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/wakeline";
}

std::string DefaultAssetsDir() {
#ifdef WL_ASSETS_DIR
  if (std::filesystem::exists(WL_ASSETS_DIR)) return WL_ASSETS_DIR;
#endif
  return "assets";
}

bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    std::string val;
    bool hasInline = false;
    if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      val = a.substr(eq + 1);
      a = a.substr(0, eq);
      hasInline = true;
    }
    auto next = [&](std::string& out) {
      if (hasInline) {
        out = val;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto number = [&](const std::string& s, double& d) {
      try {
        size_t used = 0;
        d = std::stod(s, &used);
        return used == s.size();
      } catch (...) {
        return false;
      }
    };
    std::string v;
    double d = 0;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autopilot") {
      o.autopilot = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--fps") {
      if (!next(v)) return false;
      if (!number(v, d) || d < 1 || d > 1000) return error = "--fps takes a number from 1 to 1000", false;
      o.fps = static_cast<int>(d);
    } else if (a == "--scene") {
      if (!next(o.scene)) return false;
    } else if (a == "--frames") {
      if (!next(v)) return false;
      if (!number(v, d) || d < 0) return error = "--frames takes a whole number", false;
      o.frames = static_cast<int64_t>(d);
    } else if (a == "--seconds") {
      if (!next(v)) return false;
      if (!number(v, d) || d < 0) return error = "--seconds takes a number", false;
      o.seconds = d;
    } else if (a == "--data-dir") {
      if (!next(o.dataDir)) return false;
    } else if (a == "--platform") {
      if (!next(o.platform)) return false;
      bool ok = false;
      RuntimePlatformFromName(o.platform, &ok);
      if (!ok) return error = "unknown platform " + o.platform, false;
    } else if (a == "--seed") {
      if (!next(v)) return false;
      if (!number(v, d) || d < 0) return error = "--seed takes a whole number", false;
      o.seed = static_cast<uint64_t>(d);
    } else if (a == "--config") {
      if (!next(o.config)) return false;
    } else if (a == "--script") {
      if (!next(o.script)) return false;
    } else if (a == "--trace") {
      if (!next(o.trace)) return false;
    } else if (a == "--assets") {
      if (!next(o.assets)) return false;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

// ---- Field dumps -----------------------------------------------------------------------------

namespace {

json RefJson(Object* o) {
  json j;
  GameObject* go = dynamic_cast<GameObject*>(o);
  if (!go)
    if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject();
  if (!go) {
    j["path"] = nullptr;
    j["alive"] = false;
    j["active"] = false;
    return j;
  }
  j["path"] = go->path();
  j["alive"] = true;
  j["active"] = go->activeInHierarchy();
  return j;
}

}  // namespace

json FieldJson(const FieldType* ft, void* addr) {
  switch (ft->kind) {
    case FieldKind::Int:
    case FieldKind::Enum: return *static_cast<int*>(addr);
    case FieldKind::Float: return *static_cast<float*>(addr);
    case FieldKind::Bool: return *static_cast<bool*>(addr);
    case FieldKind::String: return *static_cast<std::string*>(addr);
    case FieldKind::Vector2: {
      auto* v = static_cast<Vector2*>(addr);
      return json::array({v->x, v->y});
    }
    case FieldKind::Vector3: {
      auto* v = static_cast<Vector3*>(addr);
      return json::array({v->x, v->y, v->z});
    }
    case FieldKind::Vector4: {
      auto* v = static_cast<Vector4*>(addr);
      return json::array({v->x, v->y, v->z, v->w});
    }
    case FieldKind::Quaternion: {
      auto* v = static_cast<Quaternion*>(addr);
      return json::array({v->x, v->y, v->z, v->w});
    }
    case FieldKind::Color: {
      auto* v = static_cast<Color*>(addr);
      return json::array({v->r, v->g, v->b, v->a});
    }
    case FieldKind::GameObjectRef: return RefJson(ft->getRef(addr));
    case FieldKind::ComponentRef: {
      Object* o = ft->getRef(addr);
      auto* c = dynamic_cast<Component*>(o);
      if (c && c->GetType().dumpText) return c->GetType().dumpText(*c);
      return RefJson(o);
    }
    case FieldKind::AssetRef: {
      auto* a = dynamic_cast<Asset*>(ft->getRef(addr));
      return a ? json(a->name()) : json(nullptr);
    }
    case FieldKind::Prefab: {
      auto* p = static_cast<Prefab*>(addr);
      return *p ? json(p->path()) : json(nullptr);
    }
    case FieldKind::Array: {
      json arr = json::array();
      size_t n = ft->size(addr);
      for (size_t k = 0; k < n; ++k) arr.push_back(FieldJson(ft->element, ft->at(addr, k)));
      return arr;
    }
    case FieldKind::Struct: {
      json obj = json::object();
      for (auto& f : ft->structInfo().fields) obj[f.name] = FieldJson(f.type, f.address(addr));
      return obj;
    }
    case FieldKind::Call: {
      auto* bc = static_cast<BoundCall*>(addr);
      json obj;
      Component* t = bc->target.get();
      obj["component"] = t ? json(t->GetType().name()) : json(nullptr);
      obj["method"] = bc->method ? json(bc->method->name) : json(nullptr);
      return obj;
    }
  }
  return nullptr;
}

namespace {

Component* FindLive(const std::string& typeName) {
  const TypeInfo* t = TypeRegistry::Find(typeName);
  if (!t) return nullptr;
  if (Component* c = FindObjectOfType(*t, false)) return c;
  return FindObjectOfType(*t, true);
}

}  // namespace

// ---- Session ---------------------------------------------------------------------------------

struct GameSession::Impl {
  RunOptions opt;
  FILE* trace = nullptr;
  bool ownTrace = false;
  nlohmann::json script;  // {"steps": [...]}
  size_t nextStep = 0;
  Ticks lastStepTicks = 0;
  bool failed = false;
  bool quit = false;
  bool started = false;
  bool engineUp = false;

  void Line(json j) {
    if (!trace) return;
    json line;
    line["frame"] = Engine::Get().frameCount();
    // Microsecond precision keeps the trace readable and stable.
    line["t"] = std::round(Time::ToSeconds(Engine::Get().unscaledTicks()) * 1e6) / 1e6;
    for (auto& [k, v] : j.items()) line[k] = v;
    std::string s = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fputs(s.c_str(), trace);
    std::fputc('\n', trace);
    std::fflush(trace);
  }

  void Error(const std::string& text) {
    Debug::LogError("script: " + text);
    Line({{"type", "error"}, {"text", text}});
    failed = true;
  }

  bool StepDue(const nlohmann::json& s) {
    Engine& e = Engine::Get();
    if (s.contains("frame")) return e.frameCount() >= s["frame"].get<int64_t>();
    if (s.contains("t")) return e.unscaledTicks() >= Time::FromSeconds(s["t"].get<double>());
    if (s.contains("after")) return e.unscaledTicks() >= lastStepTicks + Time::FromSeconds(s["after"].get<double>());
    return true;
  }

  static Arg ArgFrom(const nlohmann::json& a, ArgKind want, bool& ok) {
    ok = true;
    switch (want) {
      case ArgKind::None: ok = a.is_null(); return Arg{};
      case ArgKind::Int:
        ok = a.is_number_integer();
        return ok ? Arg::Int(a.get<int>()) : Arg{};
      case ArgKind::Float:
        ok = a.is_number();
        return ok ? Arg::Float(a.get<float>()) : Arg{};
      case ArgKind::String:
        ok = a.is_string();
        return ok ? Arg::String(a.get<std::string>()) : Arg{};
    }
    ok = false;
    return Arg{};
  }

  void Click(const nlohmann::json& s) {
    std::string op = s["click"].get<std::string>();
    size_t dot = op.find('.');
    if (dot == std::string::npos) return Error("click needs Component.Operation, got " + op);
    std::string tn = op.substr(0, dot), mn = op.substr(dot + 1);
    std::vector<Component*> buttons;
    FindObjectsOfType(Button::StaticType(), buttons, false);
    for (Component* c : buttons) {
      auto* b = static_cast<Button*>(c);
      if (!b->CanPress()) continue;
      for (const BoundCall& bc : b->onClick) {
        Component* t = bc.target.get();
        if (!t || !bc.method || t->GetType().name() != tn || bc.method->name != mn) continue;
        if (s.contains("arg")) {
          const auto& a = s["arg"];
          bool match = (bc.arg.kind == ArgKind::Int && a.is_number_integer() && a.get<int>() == bc.arg.i) ||
                       (bc.arg.kind == ArgKind::Float && a.is_number() && a.get<float>() == bc.arg.f) ||
                       (bc.arg.kind == ArgKind::String && a.is_string() && a.get<std::string>() == bc.arg.s);
          if (!match) continue;
        }
        b->Press();
        return;
      }
    }
    Error("no visible, interactable button is bound to " + op + (s.contains("arg") ? " with arg " + s["arg"].dump() : ""));
  }

  void Run(const nlohmann::json& s) {
    if (s.contains("key")) {
      KeyCode k = KeyCodeFromName(s["key"].get<std::string>());
      if (k == KeyCode::None) return Error("unknown key " + s["key"].get<std::string>());
      std::string state = s.value("state", "press");
      if (state == "press")
        Input::FeedKeyPress(k);
      else if (state == "down")
        Input::FeedKey(k, true);
      else if (state == "up")
        Input::FeedKey(k, false);
      else
        Error("key state must be press, down or up");
    } else if (s.contains("axis")) {
      if (!s.contains("value") || !s["value"].is_number()) return Error("axis needs a numeric value");
      Input::FeedAxis(s["axis"].get<std::string>(), s["value"].get<float>());
    } else if (s.contains("pointer")) {
      std::string ph = s["pointer"].get<std::string>();
      float x = s.value("x", 0.0f), y = s.value("y", 0.0f);
      // Reference pixels (1280x720, origin top-left) to screen pixels (origin bottom-left).
      Vector2 p{x * Screen::width / 1280.0f, (720.0f - y) * Screen::height / 720.0f};
      int id = s.value("id", 0);
      if (ph == "down" || ph == "move")
        Input::FeedPointer(id, p, true);
      else if (ph == "up")
        Input::FeedPointer(id, p, false);
      else
        Error("pointer must be down, move or up");
    } else if (s.contains("click")) {
      Click(s);
    } else if (s.contains("click_path")) {
      std::string path = s["click_path"].get<std::string>();
      GameObject* go = GameObject::Find(path);
      auto* b = go ? go->GetComponent<Button>() : nullptr;
      if (!b || !b->CanPress()) return Error("no visible, interactable button at " + path);
      b->Press();
    } else if (s.contains("call")) {
      std::string op = s["call"].get<std::string>();
      size_t dot = op.find('.');
      if (dot == std::string::npos) return Error("call needs Component.Operation, got " + op);
      Component* c = FindLive(op.substr(0, dot));
      if (!c) return Error("no live " + op.substr(0, dot));
      const MethodInfo* m = c->GetType().FindMethod(op.substr(dot + 1));
      if (!m) return Error(op.substr(0, dot) + " has no operation " + op.substr(dot + 1));
      bool ok = false;
      Arg a = ArgFrom(s.contains("arg") ? s["arg"] : nlohmann::json(), m->arg, ok);
      if (!ok) return Error(op + " got the wrong argument");
      m->invoke(c, a);
    } else if (s.contains("dump")) {
      std::string tn = s["dump"].get<std::string>();
      Component* c = FindLive(tn);
      if (!c) return Error("no live " + tn);
      json fields = json::object();
      if (s.contains("fields")) {
        for (auto& fn : s["fields"]) {
          const FieldInfo* f = c->GetType().FindField(fn.get<std::string>());
          if (!f) return Error(tn + " has no field " + fn.get<std::string>());
          fields[f->name] = FieldJson(f->type, f->address(c));
        }
      } else {
        std::vector<const FieldInfo*> all;
        c->GetType().AllFields(all);
        for (const FieldInfo* f : all) fields[f->name] = FieldJson(f->type, f->address(c));
      }
      Line({{"type", "dump"}, {"component", tn}, {"fields", fields}});
    } else if (s.contains("prefs_set")) {
      if (!s["prefs_set"].is_object()) return Error("prefs_set takes an object");
      for (auto& [k, v] : s["prefs_set"].items()) {
        if (v.is_number_integer())
          Prefs::SetInt(k, v.get<int>());
        else if (v.is_number_float())
          Prefs::SetFloat(k, v.get<float>());
        else if (v.is_string())
          Prefs::SetString(k, v.get<std::string>());
        else
          return Error("prefs_set values are integers, numbers or strings");
      }
    } else if (s.contains("prefs_dump")) {
      json values = json::object();
      for (auto& k : s["prefs_dump"]) {
        std::string key = k.get<std::string>();
        std::vector<Prefs::Entry> all;
        Prefs::List(all);
        json v = nullptr;
        for (auto& e : all)
          if (e.key == key) v = json::parse(Prefs::ValueJson(e));
        values[key] = v;
      }
      Line({{"type", "prefs"}, {"values", values}});
    } else if (s.contains("screenshot")) {
      auto& hook = ScreenshotHook();
      std::string err;
      if (!hook) return Error("screenshots need the renderer (run without --headless or with a render backend)");
      if (!hook(s["screenshot"].get<std::string>(), err)) Error("screenshot failed: " + err);
    } else if (s.contains("quit")) {
      quit = true;
    }
  }

  void RunDueSteps() {
    if (!script.is_object()) return;
    const auto& steps = script["steps"];
    while (!failed && !quit && nextStep < steps.size()) {
      const auto& s = steps[nextStep];
      if (!StepDue(s)) break;
      ++nextStep;
      lastStepTicks = Engine::Get().unscaledTicks();
      Run(s);
    }
  }

  bool Validate(const nlohmann::json& doc, std::string& error) {
    if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array())
      return error = opt.script + ": a script is {\"steps\": [...]}", false;
    static const char* kActions[] = {"key", "axis", "pointer", "click", "click_path", "call", "dump",
                                     "prefs_set", "prefs_dump", "screenshot", "quit"};
    static const char* kOthers[] = {"t", "frame", "after", "state", "value", "x", "y", "id", "arg", "fields", "comment"};
    size_t i = 0;
    for (auto& s : doc["steps"]) {
      std::string where = opt.script + ": step " + std::to_string(i++);
      if (!s.is_object()) return error = where + " is not an object", false;
      int actions = 0, times = 0;
      for (auto& [k, v] : s.items()) {
        bool isAction = std::find_if(std::begin(kActions), std::end(kActions), [&](const char* a) { return k == a; }) !=
                        std::end(kActions);
        bool isOther = std::find_if(std::begin(kOthers), std::end(kOthers), [&](const char* a) { return k == a; }) !=
                       std::end(kOthers);
        if (!isAction && !isOther) return error = where + ": unknown key '" + k + "'", false;
        actions += isAction;
        times += (k == "t" || k == "frame" || k == "after");
        if ((k == "t" || k == "after") && !v.is_number()) return error = where + ": '" + k + "' takes seconds", false;
        if (k == "frame" && !v.is_number_integer()) return error = where + ": 'frame' takes a frame number", false;
        if ((k == "key" || k == "axis" || k == "pointer" || k == "click" || k == "click_path" || k == "call" ||
             k == "dump" || k == "screenshot") &&
            !v.is_string())
          return error = where + ": '" + k + "' takes a string", false;
      }
      if (actions != 1) return error = where + " needs exactly one action", false;
      if (times > 1) return error = where + " has more than one time", false;
    }
    return true;
  }
};

GameSession::GameSession() : impl_(std::make_unique<Impl>()) {}
GameSession::~GameSession() { Shutdown(); }
const RunOptions& GameSession::options() const { return impl_->opt; }

std::function<bool(const std::string&, std::string&)>& GameSession::ScreenshotHook() {
  static std::function<bool(const std::string&, std::string&)> h;
  return h;
}

bool GameSession::Init(const RunOptions& opt, std::string& error) {
  Impl& m = *impl_;
  m.opt = opt;
  Debug::SetEcho(!opt.quiet);
  Application::SetHeadless(opt.headless);
  Application::SetPlatform(RuntimePlatformFromName(opt.platform.empty() ? "LinuxPlayer" : opt.platform));
  Application::SetAssetsPath(opt.assets.empty() ? DefaultAssetsDir() : opt.assets);
  std::string dataDir = opt.dataDir.empty() ? DefaultDataDir() : opt.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) return error = "cannot create the data folder " + dataDir + ": " + ec.message(), false;
  Application::SetPersistentDataPath(dataDir);
  if (opt.autopilot) Application::SetSetting("autopilot", "1");

  if (!opt.config.empty()) {
    std::ifstream in(opt.config);
    nlohmann::json c = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    if (!in || c.is_discarded() || !c.is_object()) return error = opt.config + ": settings must be a JSON object", false;
    for (auto& [k, v] : c.items()) Application::SetSetting(k, v.is_string() ? v.get<std::string>() : v.dump());
    if (c.contains("packageIdentifier") && c["packageIdentifier"].is_string())
      Application::SetIdentifier(c["packageIdentifier"].get<std::string>());
  }
  if (!opt.script.empty()) {
    std::ifstream in(opt.script);
    if (!in) return error = opt.script + ": cannot be read", false;
    m.script = nlohmann::json::parse(in, nullptr, false);
    if (m.script.is_discarded()) return error = opt.script + ": not valid JSON", false;
    if (!m.Validate(m.script, error)) return false;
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

  auto& ev = EngineEvents::Get();
  ev.sceneLoaded.push_back([](const std::string&, int) { Prefs::Backup(); });
  if (m.trace) {
    Impl* pm = &m;
    ev.sceneLoaded.push_back(
        [pm](const std::string& n, int i) { pm->Line({{"type", "scene"}, {"name", n}, {"index", i}}); });
    ev.activeChanged.push_back(
        [pm](const std::string& p, bool a) { pm->Line({{"type", "active"}, {"path", p}, {"active", a}}); });
    ev.textChanged.push_back(
        [pm](const std::string& p, const std::string& t) { pm->Line({{"type", "text"}, {"path", p}, {"text", t}}); });
    ev.prefWritten.push_back([pm](const std::string& k, const char* type, const std::string& v) {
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
  if (opt.scene.empty()) {
    loaded = SceneManager::LoadSceneNow(0);
  } else if (std::all_of(opt.scene.begin(), opt.scene.end(), ::isdigit)) {
    loaded = SceneManager::LoadSceneNow(std::stoi(opt.scene));
  } else {
    loaded = SceneManager::LoadSceneNow(opt.scene);
  }
  if (!loaded) return error = "the start scene could not be loaded (see the log)", false;
  return true;
}

bool GameSession::Step(Ticks delta) {
  Impl& m = *impl_;
  if (!m.started) {
    m.started = true;
    m.RunDueSteps();
  }
  if (m.failed || m.quit) return false;
  Engine::Get().Frame(delta);
  m.RunDueSteps();
  if (m.failed || m.quit || Application::quitRequested()) return false;
  Engine& e = Engine::Get();
  if (m.opt.frames >= 0 && e.frameCount() >= m.opt.frames) return false;
  if (m.opt.seconds >= 0 && e.unscaledTicks() >= Time::FromSeconds(m.opt.seconds)) return false;
  return true;
}

int GameSession::RunHeadless() {
  const RunOptions& o = impl_->opt;
  if (o.frames == 0 || o.seconds == 0) {
    impl_->RunDueSteps();
    return exitCode();
  }
  const Ticks dt = Time::kTicksPerSecond / o.fps;
  while (Step(dt)) {
  }
  return exitCode();
}

int GameSession::exitCode() const { return impl_->failed ? 1 : 0; }

void GameSession::Shutdown() {
  Impl& m = *impl_;
  if (m.engineUp) {
    Engine::Get().Shutdown();
    m.engineUp = false;
    EngineEvents::Get().Clear();
    Prefs::Close();
  }
  if (m.ownTrace && m.trace) std::fclose(m.trace);
  m.trace = nullptr;
  m.ownTrace = false;
}

}  // namespace wl
