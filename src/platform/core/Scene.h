// Scenes, templates (prefabs), assets and scene loading.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"

namespace wl {

struct TemplateData;  // parsed, validated template (internal/SceneLoading.h)

// A reference to a template file. Cheap to copy; the parsed template is cached for the run.
class Prefab {
 public:
  Prefab() = default;
  explicit Prefab(std::shared_ptr<const TemplateData> d) : data_(std::move(d)) {}
  // A template a scene's field names: its file is checked when the scene loads, its contents are
  // parsed the first time something asks for them (a scene names every level and vehicle, a race
  // uses one of each). Copies share the one parse.
  static Prefab Deferred(const std::string& path);
  explicit operator bool() const { return data_ || slot_; }
  const std::string& path() const;
  const std::string& rootName() const;
  // The parsed template, parsed now if it was deferred; null if it fails to parse (error() says why).
  const TemplateData* data() const { return data_ptr().get(); }
  std::shared_ptr<const TemplateData> data_ptr() const;
  // Why a deferred template failed to parse ("PATH: why"); empty if it has not failed.
  const std::string& error() const;
  // Loads (and caches) a template by its path under the assets folder. Throws SceneError.
  static Prefab Load(const std::string& path);
  // Forgets every parsed template (the engine does this on shutdown).
  static void ClearCache();

 private:
  struct Slot;
  std::shared_ptr<const TemplateData> data_;
  std::shared_ptr<Slot> slot_;
};

// Shared, loadable data (materials, textures, clips, meshes). Owned by the asset cache.
class Asset : public Object {
 public:
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

 private:
  std::string name_;
};

// Loaders by asset type name ("Material", "AudioClip", ...). A loader returns nullptr and fills
// error for a reference it cannot resolve; the scene then fails to load.
class AssetRegistry {
 public:
  using Loader = std::function<Asset*(const std::string& ref, std::string& error)>;
  static void RegisterLoader(const std::string& type, Loader loader);
  static Asset* Load(const std::string& type, const std::string& ref, std::string& error);
  // Takes ownership of an asset made at run time (kept until the run ends or Unload).
  static Asset* Adopt(std::unique_ptr<Asset> a);
  static void UnloadAll();
};

class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Scene {
 public:
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool isLoaded() const { return loaded_; }
  const std::vector<GameObject*>& rootObjects() const { return roots_; }

 private:
  // The loop, the builder and the hierarchy keep these; the rest of the core reaches them
  // through internal/EngineInternal.h.
  friend class Engine;
  friend class SceneBuilder;
  friend class GameObject;
  friend class Transform;
  friend struct EngineInternal;
  std::string name_;
  std::string path_;
  int buildIndex_ = -1;
  bool loaded_ = false;
  bool persistent_ = false;
  std::vector<GameObject*> roots_;
};

class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;
  bool failed() const { return failed_; }

 private:
  friend class SceneManager;
  friend class Engine;
  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
};

struct BuildEntry {
  std::string name;
  std::string file;
};

class SceneManager {
 public:
  // Reads build.json from the assets folder: {"scenes": [{"name": ..., "file": ...}, ...]}.
  static bool LoadBuildList(std::string& error);
  static void SetBuildList(std::vector<BuildEntry> list);
  static const std::vector<BuildEntry>& buildList();
  static int BuildIndexOf(std::string_view name);

  // Takes effect at the end of the frame. Unknown names log an error and change nothing.
  static void LoadScene(std::string_view name);
  static void LoadScene(int buildIndex);
  // Loads over the next frames, reporting progress; activates when done and allowed.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

  static Scene* GetActiveScene();
  static Scene* persistentScene();

  // Loads a scene right away (start-up and tests). Returns false and logs the error on failure;
  // the previously loaded scene then stays.
  static bool LoadSceneNow(int buildIndex);
  static bool LoadSceneNow(std::string_view name);
  // A scene change asked for during the run that could not be carried out (a damaged scene file,
  // a name or index the build list lacks): true once per failure, with its one-line error. The
  // session ends the run on it rather than stay on the scene before.
  static bool TakeLoadFailure(std::string& error);

  // Loads a scene file that need not be in the build list (tests, tools).
  static bool LoadSceneFile(const std::string& file, const std::string& name, int buildIndex, std::string* error);
};

// Creates a copy of a template. Awake and OnEnable run before this returns.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Copies a live object (and its children), remapping references inside the copy.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation);

// Destruction is deferred to the end of the frame (or delay seconds of game time later).
void Destroy(Object* obj, float delay = 0.0f);
void DontDestroyOnLoad(GameObject* obj);

Component* FindObjectOfType(const TypeInfo& type, bool includeInactive = false);
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return static_cast<T*>(FindObjectOfType(TypeOf<T>(), includeInactive));
}
void FindObjectsOfType(const TypeInfo& type, std::vector<Component*>& out, bool includeInactive = false);

}  // namespace wl
