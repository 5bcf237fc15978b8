// What the pieces of the scene loader share, and nothing the game includes: the parsed form of a
// template (checked once, so building from it cannot fail), the parser's entry and the builder.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Scene.h"

namespace wl {

// ---- Parsed form ------------------------------------------------------------------------------

struct TField;

struct TValue {
  FieldKind kind = FieldKind::Int;
  bool isNull = false;
  int64_t i = 0;
  double f = 0;
  bool b = false;
  std::string s;
  float v[4] = {0, 0, 0, 0};
  std::vector<TValue> items;
  std::vector<TField> fields;  // a nested settings object's fields
  int refNode = -1;
  std::string refSub;
  std::shared_ptr<const TemplateData> prefab;
  Prefab deferred;  // a template field's file, parsed on first use
  Asset* asset = nullptr;
  const TypeInfo* callType = nullptr;
  const MethodInfo* method = nullptr;
  Arg arg;
};

// A field and its value (named like a pair's members; a pair of an incomplete type cannot be held).
struct TField {
  TField(const FieldInfo* f, TValue v) : first(f), second(std::move(v)) {}
  const FieldInfo* first;
  TValue second;
};

using TFields = std::vector<TField>;

struct TComponent {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  TFields fields;
};

struct TOverride {
  std::string path;  // inside the template instance; empty for its root
  const TypeInfo* type = nullptr;
  TFields fields;
};

struct TNode {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  bool hasName = false, hasTag = false, hasLayer = false, hasActive = false;
  bool hasPos = false, hasRot = false, hasScale = false;
  Vector3 pos;
  Quaternion rot;
  Vector3 scale = Vector3::one();
  std::vector<TComponent> components;
  std::vector<int> children;
  std::shared_ptr<const TemplateData> prefab;
  std::vector<TOverride> overrides;
};

struct TemplateData {
  std::string path;
  std::vector<TNode> nodes;
  std::vector<int> roots;
  std::map<std::string, int> ids;
};

// ---- Parsing (TemplateParser.cpp) -------------------------------------------------------------

// A path under the assets folder as a file path; absolute paths are kept.
std::string AssetFile(const std::string& rel);
// Reads and checks a scene or template file (not cached). Throws SceneError.
std::shared_ptr<TemplateData> ParseTemplateFile(const std::string& rel);

// ---- Building (SceneBuilder.cpp) --------------------------------------------------------------

// Turns parsed templates into objects and copies live ones. The object classes name it a friend.
class SceneBuilder {
 public:
  // One build of a template: the object and components made for each of its nodes.
  struct Ctx {
    const TemplateData* td;
    std::vector<GameObject*> objs;
    std::vector<std::vector<Component*>> comps;
  };

  static void NewCtx(Ctx& ctx, const TemplateData& td);
  // Builds roots [firstRoot, firstRoot + rootCount) of a template. Roots are staged: nothing
  // awakes. Fields are set later, by ApplyAll, once every node of the template exists.
  static void Build(const TemplateData& td, Transform* parent, Scene* scene, std::vector<GameObject*>& roots,
                    size_t firstRoot, size_t rootCount, Ctx& ctx);
  static void ApplyAll(Ctx& ctx);
  // Builds one instance of a template with its own references resolved.
  static GameObject* BuildTemplate(const TemplateData& td, Transform* parent, Scene* scene, bool staged);
  // Every object is made here (GameObject::Create too): a fresh transform, then a child of parent
  // or the last root of scene (none: a root in no scene's list). Staged objects wait for Activate.
  static GameObject* NewObject(const std::string& name, Transform* parent, Scene* scene, bool staged);

  static void Stage(GameObject* g) { g->staged_ = true; }
  // Moves a root object from one scene's roots (from may be null) to the end of another's.
  static void MoveRoot(GameObject* root, Scene* from, Scene* to);
  // Unstages roots and delivers Awake/OnEnable to the active ones.
  static void Activate(const std::vector<GameObject*>& roots);
  static void Discard(const std::vector<GameObject*>& roots);

  // Copies a live object and its children; map collects original -> copy for every object and
  // component, which CopyValue then uses to point references inside the copy at the copy.
  static GameObject* CloneTree(const GameObject* src, Transform* parent, Scene* scene,
                               std::unordered_map<const Object*, Object*>& map);
  static void CopyValue(const FieldType* ft, void* dst, const void* src,
                        const std::unordered_map<const Object*, Object*>& map);

 private:
  static GameObject* BuildNode(const TemplateData& td, int idx, Transform* parent, Scene* scene, Ctx& ctx, bool staged);
  static void ApplyFields(const TFields& fields, void* owner, Ctx& ctx);
  static Object* ResolveRef(const TValue& v, const FieldType* ft, Ctx& ctx);
  static void Apply(const FieldType* ft, void* addr, const TValue& v, Ctx& ctx);
};

}  // namespace wl
