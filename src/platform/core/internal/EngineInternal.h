// The one way into the engine's scene records and destruction flush from outside the loop: for
// the scene manager, and for tests and benchmarks that run frames without a scene file. Game code
// never includes this; Engine.h and Scene.h show only what the game uses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace wl {

struct EngineInternal {
  // ---- For the scene manager ----
  // Every scene the engine holds, the persistent one first (and a scene still loading last).
  static std::vector<std::unique_ptr<Scene>>& scenes() { return Engine::Get().scenes_; }
  static Scene*& activeScene() { return Engine::Get().activeScene_; }
  // A new scene record at the end of the list, not loaded yet and without objects.
  static Scene* AddScene(const std::string& name, const std::string& file, int buildIndex) {
    auto s = std::make_unique<Scene>();
    s->name_ = name;
    s->path_ = file;
    s->buildIndex_ = buildIndex;
    Scene* p = s.get();
    scenes().push_back(std::move(s));
    return p;
  }
  static void SetLoaded(Scene& s, bool loaded) { s.loaded_ = loaded; }
  static bool persistent(const Scene& s) { return s.persistent_; }

  // ---- For the scene manager, tests and benchmarks ----
  // Frees every object destroyed so far; between frames, tests use it to see a destruction's
  // effects at once.
  static void FlushDestroyed() { Engine::Get().FlushDestroyed(); }
  // Room in the per-frame dispatch lists for as many behaviours again as a scene woke with, so
  // switching things on mid-race (the next checkpoint, a reflection camera) never grows them.
  static void ReserveDispatchRoom() {
    Engine& e = Engine::Get();
    // (Only lists no one is walking: a scene can load from inside a Start, while the start
    // buffer is being walked; that one takes the pending list's size when the two swap.)
    const size_t room = 2 * e.enabled_.size() + 64;
    e.enabled_.reserve(room);
    e.pendingStart_.reserve(room);
  }
  // An empty scene, loaded and made the active one, for frames without a scene file.
  static Scene* AddEmptyScene(const std::string& name) {
    Scene* s = AddScene(name, "", -1);
    s->loaded_ = true;
    activeScene() = s;
    return s;
  }
};

}  // namespace wl
