// Making objects at run time (from templates or from live objects), moving them into the
// persistent scene, and finding components across the loaded scenes.
#include <unordered_map>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/internal/SceneLoading.h"

namespace wl {

namespace {

// Builds a template's objects, not yet active, in the parent or else the active scene.
GameObject* BuildInactive(const Prefab& prefab, Transform* parent) {
  if (!prefab) {
    Debug::LogError("Instantiate: the template reference is empty");
    return nullptr;
  }
  const TemplateData* td = prefab.data();
  if (!td) {
    Debug::LogError("Instantiate: template failed to load: " + prefab.error());
    return nullptr;
  }
  // With a parent the scene stays null and the parent alone decides the place. The persistent
  // scene is the fallback when no scene is active.
  Scene* scene = parent ? nullptr : SceneManager::GetActiveScene();
  if (!parent && !scene) scene = SceneManager::persistentScene();
  return SceneBuilder::BuildTemplate(*td, parent, scene, true);
}

}  // namespace

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
  GameObject* root = BuildInactive(prefab, parent);
  if (root) SceneBuilder::Activate({root});
  return root;
}

GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  GameObject* root = BuildInactive(prefab, parent);
  if (!root) return nullptr;
  // Placed before activation, so that whatever activation runs already finds the object at its
  // final position.
  root->transform()->SetPositionAndRotation(position, rotation);
  SceneBuilder::Activate({root});
  return root;
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
  if (!original) return nullptr;
  std::unordered_map<const Object*, Object*> map;
  // Unlike a template, a copy without a parent goes to the scene of its original, and to the
  // active scene only if the original has none.
  Scene* scene = parent ? nullptr : (original->scene() ? original->scene() : SceneManager::GetActiveScene());
  GameObject* root = SceneBuilder::CloneTree(original, parent, scene, map);
  SceneBuilder::Stage(root);
  // Values are copied only after the whole tree is cloned: the map from originals to copies is
  // then complete, and CopyValue can use it whatever order this loop visits the pairs in.
  for (auto& [from, to] : map) {
    auto* sc = dynamic_cast<const Component*>(from);
    // The map also holds objects that are not components; these and the transforms have no fields
    // copied here.
    if (!sc || dynamic_cast<const Transform*>(from)) continue;
    std::vector<const FieldInfo*> fields;
    sc->GetType().AllFields(fields);
    for (const FieldInfo* f : fields)
      SceneBuilder::CopyValue(f->type, f->address(to), f->address(const_cast<Component*>(sc)), map);
  }
  // Activation comes last, so it sees the copied field values and not the defaults.
  SceneBuilder::Activate({root});
  return root;
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation) {
  GameObject* g = Instantiate(original, nullptr);
  if (g) g->transform()->SetPositionAndRotation(position, rotation);
  return g;
}

// The whole tree moves: given a child, its topmost ancestor is moved along with everything below
// it. A repeated call finds the root already in the persistent scene and does nothing.
void DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  GameObject* root = obj->transform()->root()->gameObject();
  Scene* from = root->scene();
  Scene* to = SceneManager::persistentScene();
  if (from == to || !to) return;
  SceneBuilder::MoveRoot(root, from, to);
}

namespace {
// Walks depth first, an object's own components before its children's. With first set, the search
// unwinds as soon as out holds a match, so out must be empty on entry.
void CollectOfType(GameObject* go, const TypeInfo& type, bool inactive, std::vector<Component*>& out, bool first) {
  // An inactive object ends the search of its whole branch, since nothing below it can be active
  // in the hierarchy.
  if (!inactive && !go->activeInHierarchy()) return;
  for (auto& c : go->components())
    if (!c->destroyRequested() && c->GetType().IsA(type)) {
      out.push_back(c.get());
      if (first) return;
    }
  for (Transform* ch : go->transform()->children()) {
    CollectOfType(ch->gameObject(), type, inactive, out, first);
    if (first && !out.empty()) return;
  }
}
}  // namespace

// The result is the first match in the order of loaded scenes, then of their roots; null if there
// is none.
Component* FindObjectOfType(const TypeInfo& type, bool includeInactive) {
  std::vector<Component*> out;
  for (Scene* s : Engine::Get().loadedScenes())
    for (GameObject* r : s->rootObjects()) {
      CollectOfType(r, type, includeInactive, out, true);
      if (!out.empty()) return out.front();
    }
  return nullptr;
}

// Matches are appended; what out already holds is kept.
void FindObjectsOfType(const TypeInfo& type, std::vector<Component*>& out, bool includeInactive) {
  for (Scene* s : Engine::Get().loadedScenes())
    for (GameObject* r : s->rootObjects()) CollectOfType(r, type, includeInactive, out, false);
}

}  // namespace wl
