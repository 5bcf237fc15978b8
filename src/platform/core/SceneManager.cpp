// The build list, loading scenes (at once or over frames), unloading all but the persistent
// scene, and the scene change the engine carries out at the end of a frame.
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/InputFiles.h"
#include "platform/core/internal/EngineInternal.h"
#include "platform/core/internal/SceneLoading.h"

namespace wl {

using json = nlohmann::json;

namespace {
// Maps scene names and indexes to files and swaps the loaded scene for a new one. LoadScene and
// LoadSceneAsync only hand a request to the engine, and Engine::ProcessSceneChange carries it out
// later, either in one call through LoadSceneFile or step by step with the state kept in Async.
// Both ways parse, build, apply fields and end in FinishLoad, which unloads the old scenes before
// it activates the new objects. A failed request is remembered in loadFailure until
// TakeLoadFailure collects it.
struct SceneState {
  std::vector<BuildEntry> build;
  // An asynchronous load in flight.
  struct Async {
    // Shared with the caller, who polls it and may hold activation back through it.
    std::shared_ptr<AsyncOperation> op;
    int index = -1;
    // Null until the parsing step has run, which is how ProcessSceneChange tells that step from
    // the later ones.
    std::shared_ptr<TemplateData> td;
    Scene* scene = nullptr;
    std::vector<GameObject*> roots;
    SceneBuilder::Ctx ctx;
    size_t nextRoot = 0;
    // Keeps ApplyAll from running again on each call spent waiting for allowSceneActivation.
    bool applied = false;
  };
  // Null when nothing is in flight; there is at most one such load.
  std::unique_ptr<Async> async;
  std::string loadFailure;  // the first failed run-time scene change not yet taken
};
SceneState& SS() {
  static SceneState s;
  return s;
}

void UnloadAllButPersistent(Scene* keep) {
  Engine& e = Engine::Get();
  for (auto& s : EngineInternal::scenes()) {
    // The scene being brought in is passed as keep, so it survives although it is not the active
    // one yet.
    if (EngineInternal::persistent(*s) || s.get() == keep || !s->isLoaded()) continue;
    // Walks a copy of the list, so a system that changes the list from its callback does not
    // disturb the loop.
    for (EngineSystem* sys : std::vector<EngineSystem*>(e.systems())) sys->SceneUnloading(*s);
    std::vector<GameObject*> roots = s->rootObjects();
    for (GameObject* g : roots)
      if (g->scene() == s.get()) Destroy(g);
    // Destroy only queues the objects. Flushing here makes them go while the scene still counts as
    // loaded, and empties its root list for the check below.
    EngineInternal::FlushDestroyed();
    EngineInternal::SetLoaded(*s, false);
  }
  // Erasing waits until the loop above is over, since removing entries inside it would break the
  // iteration. A scene that still has root objects stays in the list.
  std::erase_if(EngineInternal::scenes(), [&](const std::unique_ptr<Scene>& s) {
    return !EngineInternal::persistent(*s) && s.get() != keep && !s->isLoaded() && s->rootObjects().empty();
  });
}

// The order matters: old objects are gone before new ones wake, and the scene is already loaded
// and active when Activate runs, so GetActiveScene gives the new scene to code called from there.
// Systems and then sceneLoaded listeners are told after activation.
void FinishLoad(Scene* scene, const std::vector<GameObject*>& roots) {
  Engine& e = Engine::Get();
  UnloadAllButPersistent(scene);
  EngineInternal::SetLoaded(*scene, true);
  EngineInternal::activeScene() = scene;
  SceneBuilder::Activate(roots);
  EngineInternal::ReserveDispatchRoom();
  for (EngineSystem* sys : std::vector<EngineSystem*>(e.systems())) sys->SceneLoaded(*scene);
  auto& ev = EngineEvents::Get();
  for (auto& f : ev.sceneLoaded) f(scene->name(), scene->buildIndex());
}

// Keeps the first failure and drops later ones until it is taken.
void NoteFailure(const std::string& error) {
  if (SS().loadFailure.empty()) SS().loadFailure = error;
}

// Objects go before the scene they belong to is freed. For a load replaced before it was parsed, s
// is null and roots is empty, so nothing happens.
void DropScene(Scene* s, const std::vector<GameObject*>& roots) {
  SceneBuilder::Discard(roots);
  std::erase_if(EngineInternal::scenes(), [&](const std::unique_ptr<Scene>& p) { return p.get() == s; });
}
}  // namespace

bool SceneManager::LoadBuildList(std::string& error) {
  std::string path = AssetFile("build.json");
  std::string text;
  if (!ReadInputFile(path, text, error)) return false;
  json j;
  if (!ParseJson(text, j, error)) return error = path + ": " + error, false;
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    error = path + ": expected {\"scenes\": [{\"name\": ..., \"file\": ...}]}";
    return false;
  }
  // Filled on the side, so a bad entry leaves the previous build list untouched.
  std::vector<BuildEntry> list;
  for (auto& e : j["scenes"]) {
    if (!e.is_object() || !e.contains("name") || !e.contains("file") || !e["name"].is_string() ||
        !e["file"].is_string()) {
      error = path + ": each scene needs a 'name' and a 'file'";
      return false;
    }
    list.push_back({e["name"].get<std::string>(), e["file"].get<std::string>()});
  }
  SS().build = std::move(list);
  // A failure noted under the old list says nothing about the new one.
  SS().loadFailure.clear();
  return true;
}

void SceneManager::SetBuildList(std::vector<BuildEntry> list) {
  SS().build = std::move(list);
  SS().loadFailure.clear();
}
const std::vector<BuildEntry>& SceneManager::buildList() { return SS().build; }

// Compares names exactly; with duplicate names the first entry wins. Returns -1 when there is no
// match.
int SceneManager::BuildIndexOf(std::string_view name) {
  auto& b = SS().build;
  for (size_t i = 0; i < b.size(); ++i)
    if (b[i].name == name) return static_cast<int>(i);
  return -1;
}

bool SceneManager::TakeLoadFailure(std::string& error) {
  if (SS().loadFailure.empty()) return false;
  error = std::move(SS().loadFailure);
  // A moved-from string may still hold text, so it is cleared explicitly; otherwise the same
  // failure could be reported twice.
  SS().loadFailure.clear();
  return true;
}

void SceneManager::LoadScene(std::string_view name) {
  int i = BuildIndexOf(name);
  if (i < 0) {
    Debug::LogError("LoadScene: no scene named " + std::string(name) + " in the build list");
    NoteFailure("no scene named " + std::string(name) + " in the build list");
    return;
  }
  LoadScene(i);
}

void SceneManager::LoadScene(int index) {
  if (index < 0 || index >= static_cast<int>(SS().build.size())) {
    Debug::LogError("LoadScene: build index " + std::to_string(index) + " is out of range");
    NoteFailure("build index " + std::to_string(index) + " is out of range");
    return;
  }
  // The null operation is what marks this as a load to be done in a single call.
  Engine::Get().RequestSceneChange(index, nullptr);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  int i = BuildIndexOf(name);
  if (i < 0) {
    Debug::LogError("LoadSceneAsync: no scene named " + std::string(name) + " in the build list");
    NoteFailure("no scene named " + std::string(name) + " in the build list");
    // An operation that is already done and failed is returned instead of null, so a caller
    // polling isDone stops at once.
    auto op = std::make_shared<AsyncOperation>();
    op->failed_ = true;
    op->done_ = true;
    return op;
  }
  return LoadSceneAsync(i);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index) {
  auto op = std::make_shared<AsyncOperation>();
  if (index < 0 || index >= static_cast<int>(SS().build.size())) {
    Debug::LogError("LoadSceneAsync: build index " + std::to_string(index) + " is out of range");
    NoteFailure("build index " + std::to_string(index) + " is out of range");
    op->failed_ = true;
    op->done_ = true;
    return op;
  }
  Engine::Get().RequestSceneChange(index, op);
  return op;
}

Scene* SceneManager::GetActiveScene() { return Engine::Get().activeScene_; }
Scene* SceneManager::persistentScene() {
  auto& sc = Engine::Get().scenes_;
  // The persistent scene is the first in the list; before any scene exists the result is null.
  return sc.empty() ? nullptr : sc.front().get();
}

bool SceneManager::LoadSceneFile(const std::string& file, const std::string& name, int index, std::string* error) {
  std::shared_ptr<TemplateData> td;
  try {
    // Parsing comes before the scene is added or anything is unloaded, so a failure returns with
    // the current scene intact.
    td = ParseTemplateFile(file);
  } catch (const SceneError& e) {
    Debug::LogError(std::string("scene failed to load: ") + e.what());
    if (error) *error = e.what();
    return false;
  } catch (const std::exception& e) {
    // Exceptions other than SceneError need not mention the file, so its name is put in front.
    std::string m = file + ": " + e.what();
    Debug::LogError("scene failed to load: " + m);
    if (error) *error = m;
    return false;
  }
  Scene* scene = EngineInternal::AddScene(name, file, index);
  SceneBuilder::Ctx ctx;
  SceneBuilder::NewCtx(ctx, *td);
  std::vector<GameObject*> roots;
  SceneBuilder::Build(*td, nullptr, scene, roots, 0, td->roots.size(), ctx);
  SceneBuilder::ApplyAll(ctx);
  FinishLoad(scene, roots);
  return true;
}

// Failures are logged and returned but not passed to NoteFailure, so TakeLoadFailure does not
// report them.
bool SceneManager::LoadSceneNow(int index) {
  auto& b = SS().build;
  if (index < 0 || index >= static_cast<int>(b.size())) {
    Debug::LogError("LoadScene: build index " + std::to_string(index) + " is out of range");
    return false;
  }
  return LoadSceneFile(b[index].file, b[index].name, index, nullptr);
}

bool SceneManager::LoadSceneNow(std::string_view name) {
  int i = BuildIndexOf(name);
  if (i < 0) {
    Debug::LogError("LoadScene: no scene named " + std::string(name) + " in the build list");
    return false;
  }
  return LoadSceneNow(i);
}

// An asynchronous load advances one step per call. With 4 roots and activation allowed it takes 7
// calls: one to accept the request, one to parse, four to build, and one to apply fields and
// activate.
void Engine::ProcessSceneChange() {
  auto& ss = SS();
  if (pendingScene_ >= 0) {
    int index = pendingScene_;
    auto op = std::move(pendingAsync_);
    // Cleared before any loading starts, so a request made by code that runs during this load is
    // kept for the next call instead of being wiped.
    pendingScene_ = -1;
    pendingAsync_.reset();
    // A new request replaces an asynchronous load still in flight.
    if (ss.async) {
      // The replaced operation is marked done as well as failed, so whoever waits on it does not
      // wait forever.
      DropScene(ss.async->scene, ss.async->roots);
      ss.async->op->failed_ = true;
      ss.async->op->done_ = true;
      ss.async.reset();
    }
    if (!op) {
      std::string error;
      const BuildEntry& be = ss.build[index];
      if (!SceneManager::LoadSceneFile(be.file, be.name, index, &error)) NoteFailure(error);
      return;
    }
    ss.async = std::make_unique<SceneState::Async>();
    ss.async->op = op;
    ss.async->index = index;
    return;  // parsing starts next frame, so the caller sees progress move frame by frame
  }
  if (!ss.async) return;
  auto& a = *ss.async;
  const BuildEntry& be = ss.build[a.index];
  if (!a.td) {
    try {
      a.td = ParseTemplateFile(be.file);
    } catch (const std::exception& e) {
      Debug::LogError(std::string("scene failed to load: ") + e.what());
      NoteFailure(e.what());
      a.op->failed_ = true;
      a.op->done_ = true;
      ss.async.reset();
      return;
    }
    a.scene = EngineInternal::AddScene(be.name, be.file, a.index);
    // The ctx points into the parsed data, which a.td keeps alive between frames.
    SceneBuilder::NewCtx(a.ctx, *a.td);
    a.op->progress_ = 0.1f;
    return;
  }
  if (a.nextRoot < a.td->roots.size()) {
    // One root object per frame keeps frames short and the progress bar moving.
    SceneBuilder::Build(*a.td, nullptr, a.scene, a.roots, a.nextRoot, 1, a.ctx);
    ++a.nextRoot;
    // Building covers the span from 0.1 to 0.9: with 4 roots the values are 0.3, 0.5, 0.7 and 0.9.
    // The min keeps rounding from passing 0.9.
    a.op->progress_ =
        std::min(0.9f, 0.1f + 0.8f * static_cast<float>(a.nextRoot) / static_cast<float>(a.td->roots.size()));
    return;
  }
  if (!a.applied) {
    SceneBuilder::ApplyAll(a.ctx);
    a.applied = true;
    a.op->progress_ = 0.9f;
  }
  // Progress rests at 0.9 and this point is reached again on each call until the caller allows
  // activation.
  if (!a.op->allowSceneActivation) return;
  // What is still needed is copied out first, because the reset frees the object that a refers to.
  auto op = a.op;
  Scene* scene = a.scene;
  std::vector<GameObject*> roots = a.roots;
  ss.async.reset();
  FinishLoad(scene, roots);
  op->progress_ = 1.0f;
  op->done_ = true;
}

}  // namespace wl
