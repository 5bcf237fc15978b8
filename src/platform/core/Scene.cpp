// Scene and template loading: JSON is parsed and checked against the reflected types into a
// TemplateData once; building objects from it can then no longer fail.
#include "platform/core/Scene.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"

namespace wl {

using json = nlohmann::json;

// ---- Parsed form ------------------------------------------------------------------------------

struct TValue {
  // Tells which of the members below are filled. References stay symbolic, as a node index plus a
  // path below it (refNode, refSub), because the objects they name do not exist until something is
  // built from the template.
  FieldKind kind = FieldKind::Int;
  bool isNull = false;
  int64_t i = 0;
  double f = 0;
  bool b = false;
  std::string s;
  float v[4] = {0, 0, 0, 0};
  std::vector<TValue> items;
  std::vector<std::pair<const FieldInfo*, TValue>> fields;
  int refNode = -1;
  std::string refSub;
  // Shared ownership keeps the referenced template alive with this value, even after
  // Prefab::ClearCache has dropped it from the cache.
  std::shared_ptr<const TemplateData> prefab;
  Asset* asset = nullptr;
  const TypeInfo* callType = nullptr;
  const MethodInfo* method = nullptr;
  Arg arg;
};

using TFields = std::vector<std::pair<const FieldInfo*, TValue>>;

// The first parsing pass creates this with type and enabled; fields is filled in the second pass,
// when the ids of the whole file are known.
struct TComponent {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  TFields fields;
};

// Field changes that a template instance makes to one component inside it. They are applied after
// the template's own fields and so win over them; of two overrides for the same field, the later
// one in the file wins.
struct TOverride {
  std::string path;  // inside the template instance; empty for its root
  const TypeInfo* type = nullptr;
  TFields fields;
};

// One object of a file. For a template instance (prefab set) components and children stay empty,
// and the has flags tell which settings the file gave: BuildNode writes just those, so an instance
// without 'layer' keeps the layer of its template. For a plain node the defaults here apply.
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

// One parsed file. Nodes sit in a flat list and are named by index, so children, roots and ids
// stay valid while the list grows during parsing.
struct TemplateData {
  std::string path;
  std::vector<TNode> nodes;
  std::vector<int> roots;
  std::map<std::string, int> ids;
};

const std::string& Prefab::path() const {
  static const std::string empty;
  return data_ ? data_->path : empty;
}
const std::string& Prefab::rootName() const {
  static const std::string empty;
  if (!data_ || data_->roots.empty()) return empty;
  const TNode& n = data_->nodes[data_->roots[0]];
  // An instance without a name of its own goes by the name of its template's root, which may be an
  // unnamed instance in turn, so this recurses along the chain.
  if (n.prefab && !n.hasName) return Prefab(n.prefab).rootName();
  return n.name;
}

// ---- Assets ----------------------------------------------------------------------------------

namespace {
// The cache holds raw pointers and owns nothing. A loader must therefore keep alive what it
// returns, for example by passing it to Adopt, which stores it in owned.
struct AssetState {
  std::map<std::string, AssetRegistry::Loader> loaders;
  std::map<std::string, Asset*> cache;  // "type:ref"
  std::vector<std::unique_ptr<Asset>> owned;
};
AssetState& Assets() {
  static AssetState a;
  return a;
}
}  // namespace

void AssetRegistry::RegisterLoader(const std::string& type, Loader loader) { Assets().loaders[type] = std::move(loader); }

// The type is part of the cache key, so one ref can name assets of two different types. Failures
// are not cached, so the next call for the same ref tries the loader again.
Asset* AssetRegistry::Load(const std::string& type, const std::string& ref, std::string& error) {
  auto& a = Assets();
  std::string key = type + ":" + ref;
  if (auto it = a.cache.find(key); it != a.cache.end()) return it->second;
  auto it = a.loaders.find(type);
  if (it == a.loaders.end()) {
    error = "no loader for assets of type " + type;
    return nullptr;
  }
  Asset* asset = it->second(ref, error);
  if (!asset) return nullptr;
  if (asset->name().empty()) asset->SetName(ref);
  a.cache[key] = asset;
  return asset;
}

Asset* AssetRegistry::Adopt(std::unique_ptr<Asset> asset) {
  Asset* p = asset.get();
  Assets().owned.push_back(std::move(asset));
  return p;
}

// The cache goes first because its pointers may lead into owned. Templates parsed earlier keep raw
// asset pointers, so they must not be built from after this; Prefab::ClearCache drops the cached
// ones.
void AssetRegistry::UnloadAll() {
  auto& a = Assets();
  a.cache.clear();
  a.owned.clear();
}

// ---- Parsing ---------------------------------------------------------------------------------

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneError(path + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A path that starts with '/' is used as it is; other paths are taken as relative to the assets
// folder.
std::string AssetFile(const std::string& rel) {
  if (!rel.empty() && rel[0] == '/') return rel;
  return (std::filesystem::path(Application::assetsPath()) / rel).string();
}

std::string TypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

std::map<std::string, std::shared_ptr<const TemplateData>>& PrefabCache() {
  static std::map<std::string, std::shared_ptr<const TemplateData>> c;
  return c;
}
// Paths of the templates being parsed right now, outer ones as well as the innermost. Prefab::Load
// uses the set to notice a template that reaches itself.
std::set<std::string>& PrefabLoading() {
  static std::set<std::string> s;
  return s;
}

// Finds a node by a '/'-separated path below node idx, following template instances.
bool ResolvePath(const TemplateData* td, int idx, std::string_view path, const TemplateData*& outTd, int& outIdx) {
  // Each turn either steps into a template or uses up one path part. For "Arm/Hand" on plain
  // nodes, the first turn finds the child Arm, the second finds Hand and leaves an empty path, and
  // the third returns it. Instances are followed before the path is tested, so the result is a
  // plain node. The two outputs belong together: outIdx counts in the nodes of outTd.
  while (true) {
    const TNode& n = td->nodes[idx];
    if (n.prefab) {
      // An instance: its hierarchy is the template's.
      td = n.prefab.get();
      idx = td->roots[0];
      continue;
    }
    if (path.empty()) {
      outTd = td;
      outIdx = idx;
      return true;
    }
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    int found = -1;
    for (int c : n.children) {
      const TNode& cn = td->nodes[c];
      // Compares with the name the object will have once built, so an unnamed instance is matched
      // by its template's root name. Among siblings of the same name the first is taken.
      std::string nm = cn.hasName || !cn.prefab ? cn.name : Prefab(cn.prefab).rootName();
      if (nm == part) {
        found = c;
        break;
      }
    }
    if (found < 0) return false;
    idx = found;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
}

// Transform passes without a search, since NewObject gives one to each object and the file need
// not list it. The node should be a plain one, as ResolvePath returns, because an instance node
// has no components of its own.
bool NodeHas(const TemplateData* td, int idx, const TypeInfo& type, const TemplateData* outer, int outerIdx) {
  if (&type == &Transform::StaticType()) return true;
  for (auto& c : td->nodes[idx].components)
    if (c.type->IsA(type)) return true;
  (void)outer;
  (void)outerIdx;
  return false;
}

// Turns one JSON document into a TemplateData in two passes. ParseNode walks the tree and records
// nodes, ids and components, while fields and overrides are queued as pointers into the document;
// ParseFile then works off the queues. The document must therefore outlive the parse.
class Parser {
 public:
  Parser(TemplateData& td) : td_(td) {}

  void ParseFile(const json& doc) {
    if (!doc.is_object()) throw SceneError(td_.path + ": the file must hold a JSON object");
    for (auto& [k, v] : doc.items())
      if (k != "objects" && k != "root" && k != "name" && k != "comment")
        throw SceneError(td_.path + ": unknown key '" + k + "'");
    if (doc.contains("root")) {
      if (!doc["root"].is_object()) throw SceneError(td_.path + ": 'root' must be an object");
      td_.roots.push_back(ParseNode(doc["root"], -1, ""));
    } else if (doc.contains("objects")) {
      if (!doc["objects"].is_array()) throw SceneError(td_.path + ": 'objects' must be an array");
      for (auto& o : doc["objects"]) td_.roots.push_back(ParseNode(o, -1, ""));
    } else {
      throw SceneError(td_.path + ": a scene needs 'objects', a template needs 'root'");
    }
    // Second pass: fields (references may point forward).
    for (auto& p : pendingFields_) ParseComponentFields(p);
    for (auto& p : pendingOverrides_) ParseOverride(p);
  }

 private:
  // Names the component by node index and position, not by pointer, because both vectors can still
  // grow and move during the first pass.
  struct PendingFields {
    int node;
    size_t comp;
    const json* fields;
    std::string path;
  };
  struct PendingOverride {
    int node;
    const json* j;
    std::string path;
  };

  [[noreturn]] void Fail(const std::string& objPath, const std::string& comp, const std::string& field,
                         const std::string& what) {
    std::string m = td_.path + ": object '" + objPath + "'";
    if (!comp.empty()) m += ", component '" + comp + "'";
    if (!field.empty()) m += ", field '" + field + "'";
    throw SceneError(m + ": " + what);
  }

  // Succeeds only for an array of exactly n numbers, which lets callers tell two forms apart by
  // trying one length and then the other. On failure out may be partly written.
  static bool ReadVec(const json& j, int n, float* out) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
    for (int k = 0; k < n; ++k) {
      if (!j[k].is_number()) return false;
      out[k] = j[k].get<float>();
    }
    return true;
  }

  // Adds the node before its children and returns its index. A root with children A and B, where A
  // has a child C, is stored as root 0, A 1, C 2, B 3.
  int ParseNode(const json& j, int parent, const std::string& parentPath) {
    std::string path = parentPath;
    if (!j.is_object()) throw SceneError(td_.path + ": object under '" + parentPath + "' is not a JSON object");
    int idx = static_cast<int>(td_.nodes.size());
    td_.nodes.emplace_back();
    {
      TNode& n = td_.nodes[idx];
      if (j.contains("name")) {
        if (!j["name"].is_string()) Fail(parentPath, "", "", "'name' must be a string");
        n.name = j["name"].get<std::string>();
        n.hasName = true;
      }
      if (j.contains("prefab")) {
        if (!j["prefab"].is_string()) Fail(parentPath, "", "", "'prefab' must be a path");
        n.prefab = Prefab::Load(j["prefab"].get<std::string>()).data_ptr();
        // hasName stays false: the borrowed name serves the object path in messages, while
        // BuildNode leaves the built object the name its template gave it.
        if (!n.hasName) n.name = Prefab(n.prefab).rootName();
      } else if (!n.hasName) {
        n.name = "GameObject";
      }
      path = parentPath.empty() ? n.name : parentPath + "/" + n.name;
    }
    static const std::set<std::string> kKeys = {"id", "name", "tag", "layer", "active", "position", "rotation",
                                                "scale", "components", "children", "prefab", "overrides",
                                                "comment"};
    for (auto& [k, v] : j.items())
      if (!kKeys.count(k)) Fail(path, "", "", "unknown key '" + k + "'");
    // Good only until a child is parsed, because ParseNode grows td_.nodes and may move them. Code
    // from the children loop on has to index again.
    TNode& n = td_.nodes[idx];
    if (j.contains("id")) {
      if (!j["id"].is_string()) Fail(path, "", "", "'id' must be a string");
      std::string id = j["id"].get<std::string>();
      // emplace leaves an existing entry alone and returns false, which is how a repeated id is
      // caught. Ids need to be unique within one file only, as each TemplateData has its own map.
      if (!td_.ids.emplace(id, idx).second) Fail(path, "", "", "duplicate id '" + id + "'");
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) Fail(path, "", "", "'tag' must be a string");
      n.tag = j["tag"].get<std::string>();
      n.hasTag = true;
    }
    if (j.contains("layer")) {
      if (!j["layer"].is_number_integer()) Fail(path, "", "", "'layer' must be an integer");
      n.layer = j["layer"].get<int>();
      n.hasLayer = true;
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) Fail(path, "", "", "'active' must be true or false");
      n.active = j["active"].get<bool>();
      n.hasActive = true;
    }
    float v[4];
    if (j.contains("position")) {
      if (!ReadVec(j["position"], 3, v)) Fail(path, "", "", "'position' must be [x, y, z]");
      n.pos = {v[0], v[1], v[2]};
      n.hasPos = true;
    }
    if (j.contains("rotation")) {
      // The array length picks the form, three numbers or four. Both end up as a quaternion, and
      // four given numbers need not have unit length, since they are normalized.
      if (ReadVec(j["rotation"], 3, v))
        n.rot = Quaternion::Euler(v[0], v[1], v[2]);
      else if (ReadVec(j["rotation"], 4, v))
        n.rot = Quaternion{v[0], v[1], v[2], v[3]}.normalized();
      else
        Fail(path, "", "", "'rotation' must be Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
      n.hasRot = true;
    }
    if (j.contains("scale")) {
      if (!ReadVec(j["scale"], 3, v)) Fail(path, "", "", "'scale' must be [x, y, z]");
      n.scale = {v[0], v[1], v[2]};
      n.hasScale = true;
    }
    // The inside of an instance belongs to its template, so this node ends here. Its overrides are
    // queued, because their fields may refer to ids that come later in the file.
    if (n.prefab) {
      if (j.contains("components") || j.contains("children"))
        Fail(path, "", "", "a template instance takes 'overrides', not 'components' or 'children'");
      if (j.contains("overrides")) {
        if (!j["overrides"].is_array()) Fail(path, "", "", "'overrides' must be an array");
        for (auto& o : j["overrides"]) pendingOverrides_.push_back({idx, &o, path});
      }
      return idx;
    }
    if (j.contains("overrides")) Fail(path, "", "", "'overrides' only applies to template instances");
    if (j.contains("components")) {
      if (!j["components"].is_array()) Fail(path, "", "", "'components' must be an array");
      for (auto& c : j["components"]) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          Fail(path, "", "", "each component needs a 'type'");
        std::string tn = c["type"].get<std::string>();
        const TypeInfo* t = TypeRegistry::Find(tn);
        if (!t) Fail(path, tn, "", "unknown component type");
        if (!t->instantiable()) Fail(path, tn, "", "this type cannot be placed on an object");
        for (auto& [k, vv] : c.items())
          if (k != "type" && k != "enabled" && k != "fields" && k != "comment") Fail(path, tn, "", "unknown key '" + k + "'");
        TComponent tc;
        tc.type = t;
        if (c.contains("enabled")) {
          if (!c["enabled"].is_boolean()) Fail(path, tn, "", "'enabled' must be true or false");
          tc.enabled = c["enabled"].get<bool>();
        }
        // Pushed before the fields are queued, so that size() - 1 below is the position of this
        // component.
        td_.nodes[idx].components.push_back(std::move(tc));
        if (c.contains("fields")) {
          if (!c["fields"].is_object()) Fail(path, tn, "", "'fields' must be an object");
          pendingFields_.push_back({idx, td_.nodes[idx].components.size() - 1, &c["fields"], path});
        }
      }
    }
    if (j.contains("children")) {
      if (!j["children"].is_array()) Fail(path, "", "", "'children' must be an array");
      for (auto& c : j["children"]) {
        // The call may move td_.nodes, so its result is kept in a local and the node is looked up
        // again afterwards.
        int ci = ParseNode(c, idx, path);
        td_.nodes[idx].children.push_back(ci);
      }
    }
    (void)parent;
    return idx;
  }

  void ParseComponentFields(const PendingFields& p) {
    TComponent& tc = td_.nodes[p.node].components[p.comp];
    tc.fields = ParseFieldSet(*p.fields, *tc.type, p.path);
  }

  // Run-time state is the game's to set; a file naming it is as wrong as an unknown field.
  void RequireLoadable(const FieldInfo& f, const std::string& path, const std::string& comp, const std::string& field) {
    if (f.runtime) Fail(path, comp, field, "run-time state, set by the game: scenes and templates cannot set it");
  }

  // Matches each key to a reflected field and parses the value by that field's type. Fields the
  // file leaves out are absent from the result, so they keep the value the component was created
  // with or, for an override, the one the template set.
  TFields ParseFieldSet(const json& fields, const TypeInfo& type, const std::string& path) {
    TFields out;
    for (auto& [k, v] : fields.items()) {
      const FieldInfo* f = type.FindField(k);
      if (!f) Fail(path, type.name(), k, "unknown field");
      RequireLoadable(*f, path, type.name(), k);
      out.emplace_back(f, ParseValue(v, f->type, path, type.name(), k));
    }
    return out;
  }

  // Checks against the parsed nodes what ApplyAll later does with live objects: the path must lead
  // to a node inside the template, and that node must have the component. References in the
  // override's fields are looked up in this file's ids, not the template's, so an instance can be
  // wired to the objects around it.
  void ParseOverride(const PendingOverride& p) {
    const json& o = *p.j;
    if (!o.is_object() || !o.contains("type") || !o["type"].is_string())
      Fail(p.path, "", "", "each override needs a 'type'");
    TOverride ov;
    if (o.contains("path")) {
      if (!o["path"].is_string()) Fail(p.path, "", "", "override 'path' must be a string");
      ov.path = o["path"].get<std::string>();
    }
    std::string tn = o["type"].get<std::string>();
    ov.type = TypeRegistry::Find(tn);
    if (!ov.type) Fail(p.path, tn, "", "unknown component type");
    const TemplateData* ttd;
    int tidx;
    if (!ResolvePath(&td_, p.node, ov.path, ttd, tidx)) Fail(p.path, tn, "", "no object at '" + ov.path + "' inside the template");
    if (!NodeHas(ttd, tidx, *ov.type, nullptr, 0)) Fail(p.path, tn, "", "the template object has no such component");
    if (o.contains("fields")) {
      if (!o["fields"].is_object()) Fail(p.path, tn, "", "'fields' must be an object");
      ov.fields = ParseFieldSet(o["fields"], *ov.type, p.path);
    }
    td_.nodes[p.node].overrides.push_back(std::move(ov));
  }

  // Splits "door/Hinge/Bolt" at the first slash into the id "door" and the path "Hinge/Bolt" below
  // it; without a slash the path is empty. Both parts are checked here, and with needType the
  // component too, while ResolveRef repeats the walk on the built objects. Null is accepted and
  // sets isNull.
  void ParseRef(const json& j, TValue& out, const std::string& path, const std::string& comp, const std::string& field,
                const TypeInfo* needType) {
    if (j.is_null()) {
      out.isNull = true;
      return;
    }
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
      Fail(path, comp, field, "expected a reference {\"ref\": \"id\"} or null, got " + TypeName(j));
    std::string r = j["ref"].get<std::string>();
    size_t slash = r.find('/');
    std::string id = r.substr(0, slash);
    auto it = td_.ids.find(id);
    if (it == td_.ids.end()) Fail(path, comp, field, "dangling reference to '" + id + "'");
    out.refNode = it->second;
    out.refSub = slash == std::string::npos ? "" : r.substr(slash + 1);
    const TemplateData* ttd;
    int tidx;
    if (!ResolvePath(&td_, out.refNode, out.refSub, ttd, tidx)) Fail(path, comp, field, "dangling reference to '" + r + "'");
    if (needType && !NodeHas(ttd, tidx, *needType, nullptr, 0))
      Fail(path, comp, field, "'" + r + "' has no " + needType->name());
  }

  TValue ParseValue(const json& j, const FieldType* ft, const std::string& path, const std::string& comp,
                    const std::string& field) {
    TValue out;
    out.kind = ft->kind;
    // Fail throws, so the lines after a call to bad run only when the value had the right form.
    auto bad = [&](const char* want) { Fail(path, comp, field, std::string("expected ") + want + ", got " + TypeName(j)); };
    switch (ft->kind) {
      case FieldKind::Int:
      case FieldKind::Enum:
        if (!j.is_number_integer()) bad("an integer");
        out.i = j.get<int64_t>();
        break;
      case FieldKind::Float:
        // Integers count as numbers, so both 2 and 2.0 are accepted here, while the integer case
        // above turns 2.0 down.
        if (!j.is_number()) bad("a number");
        out.f = j.get<double>();
        break;
      case FieldKind::Bool:
        if (!j.is_boolean()) bad("true or false");
        out.b = j.get<bool>();
        break;
      case FieldKind::String:
        if (!j.is_string()) bad("a string");
        out.s = j.get<std::string>();
        break;
      case FieldKind::Vector2:
        if (!ReadVec(j, 2, out.v)) bad("[x, y]");
        break;
      case FieldKind::Vector3:
        if (!ReadVec(j, 3, out.v)) bad("[x, y, z]");
        break;
      case FieldKind::Vector4:
        if (!ReadVec(j, 4, out.v)) bad("[x, y, z, w]");
        break;
      case FieldKind::Quaternion:
        // Stored as x, y, z, w whichever form the file used, so Apply has one layout to deal with.
        if (ReadVec(j, 3, out.v)) {
          Quaternion q = Quaternion::Euler(out.v[0], out.v[1], out.v[2]);
          out.v[0] = q.x, out.v[1] = q.y, out.v[2] = q.z, out.v[3] = q.w;
        } else if (!ReadVec(j, 4, out.v)) {
          bad("Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
        }
        break;
      case FieldKind::Color:
        if (ReadVec(j, 3, out.v)) {
          // Three numbers mean an opaque color: [1, 0, 0] is stored as 1, 0, 0, 1.
          out.v[3] = 1.0f;
        } else if (!ReadVec(j, 4, out.v)) {
          bad("[r, g, b] or [r, g, b, a]");
        }
        break;
      case FieldKind::GameObjectRef:
        ParseRef(j, out, path, comp, field, nullptr);
        break;
      case FieldKind::ComponentRef:
        ParseRef(j, out, path, comp, field, &ft->componentType());
        break;
      case FieldKind::AssetRef: {
        if (j.is_null()) {
          out.isNull = true;
          break;
        }
        if (!j.is_string()) bad("an asset name");
        std::string err;
        // The asset is loaded during parsing, so a missing one fails the file here, before any
        // object has been built from it.
        out.asset = AssetRegistry::Load(ft->assetType, j.get<std::string>(), err);
        if (!out.asset) Fail(path, comp, field, err);
        break;
      }
      case FieldKind::Prefab:
        if (j.is_null()) {
          out.isNull = true;
          break;
        }
        if (!j.is_string()) bad("a template path");
        try {
          // This goes through the same check for self-inclusion as a nested instance, so a
          // template loaded by Prefab::Load cannot name itself in a field either. The inner error
          // is wrapped, so the message gives this field as well as the cause.
          out.prefab = Prefab::Load(j.get<std::string>()).data_ptr();
        } catch (const SceneError& e) {
          Fail(path, comp, field, std::string("template failed to load: ") + e.what());
        }
        break;
      case FieldKind::Array:
        if (!j.is_array()) bad("an array");
        // The index becomes part of the field name, so an error in the third item of 'points' is
        // reported for 'points[2]'.
        for (size_t k = 0; k < j.size(); ++k)
          out.items.push_back(ParseValue(j[k], ft->element, path, comp, field + "[" + std::to_string(k) + "]"));
        break;
      case FieldKind::Struct: {
        if (!j.is_object()) bad("an object");
        StructInfo& si = ft->structInfo();
        for (auto& [k, v] : j.items()) {
          const FieldInfo* f = si.FindField(k);
          if (!f) Fail(path, comp, field + "." + k, "unknown field");
          RequireLoadable(*f, path, comp, field + "." + k);
          out.fields.emplace_back(f, ParseValue(v, f->type, path, comp, field + "." + k));
        }
        break;
      }
      case FieldKind::Call: {
        if (!j.is_object() || !j.contains("target") || !j.contains("component") || !j.contains("method") ||
            !j["component"].is_string() || !j["method"].is_string())
          bad("a call {\"target\": {\"ref\": ...}, \"component\": ..., \"method\": ...}");
        std::string tn = j["component"].get<std::string>();
        out.callType = TypeRegistry::Find(tn);
        if (!out.callType) Fail(path, comp, field, "call to unknown component type " + tn);
        ParseRef(j["target"], out, path, comp, field, out.callType);
        // ParseRef lets null through for ordinary references; a call must have something to act
        // on, so null is turned down here.
        if (out.isNull) Fail(path, comp, field, "a call needs a target");
        std::string mn = j["method"].get<std::string>();
        out.method = out.callType->FindMethod(mn);
        if (!out.method) Fail(path, comp, field, tn + " has no operation " + mn);
        const json* a = j.contains("arg") ? &j["arg"] : nullptr;
        // The kind the method declares decides about 'arg': it must be absent for a method without
        // an argument and is required for the others. A float method also takes an integer.
        switch (out.method->arg) {
          case ArgKind::None:
            if (a) Fail(path, comp, field, tn + "." + mn + " takes no argument");
            break;
          case ArgKind::Int:
            if (!a || !a->is_number_integer()) Fail(path, comp, field, tn + "." + mn + " needs an integer 'arg'");
            out.arg = Arg::Int(a->get<int>());
            break;
          case ArgKind::Float:
            if (!a || !a->is_number()) Fail(path, comp, field, tn + "." + mn + " needs a number 'arg'");
            out.arg = Arg::Float(a->get<float>());
            break;
          case ArgKind::String:
            if (!a || !a->is_string()) Fail(path, comp, field, tn + "." + mn + " needs a string 'arg'");
            out.arg = Arg::String(a->get<std::string>());
            break;
        }
        break;
      }
    }
    return out;
  }

  TemplateData& td_;
  std::vector<PendingFields> pendingFields_;
  std::vector<PendingOverride> pendingOverrides_;
};

// Does not use the template cache for the file itself, so a scene is parsed afresh on each load;
// the templates it names go through Prefab::Load and are shared. With exceptions turned off,
// json::parse reports bad input as a discarded value, which becomes a SceneError here.
std::shared_ptr<TemplateData> ParseTemplateFile(const std::string& rel) {
  auto td = std::make_shared<TemplateData>();
  td->path = rel;
  std::string text = ReadFile(AssetFile(rel));
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) throw SceneError(rel + ": not valid JSON");
  Parser(*td).ParseFile(doc);
  return td;
}

}  // namespace

// Returns the cached template or parses the file. If A contains B and B contains A, loading A
// enters A and then B in PrefabLoading, and the second request for A finds it there and throws
// instead of recursing without end. Paths are compared as text, so two spellings of one path count
// as two templates.
Prefab Prefab::Load(const std::string& path) {
  auto& cache = PrefabCache();
  if (auto it = cache.find(path); it != cache.end()) return Prefab(it->second);
  if (PrefabLoading().count(path)) throw SceneError(path + ": template includes itself");
  PrefabLoading().insert(path);
  std::shared_ptr<TemplateData> td;
  try {
    td = ParseTemplateFile(path);
  } catch (...) {
    // Has to be removed on failure too, or a later attempt would be reported as a template that
    // includes itself.
    PrefabLoading().erase(path);
    throw;
  }
  PrefabLoading().erase(path);
  // Checked before the cache is filled, so a file that fails here is not kept. BuildTemplate and
  // ResolvePath use roots[0] without a test and rely on this.
  if (td->roots.size() != 1) throw SceneError(path + ": a template has exactly one root object");
  cache[path] = td;
  return Prefab(td);
}

// Drops just the cache's own shares. A Prefab or parsed template that still holds the data keeps
// it alive, and the next Load parses the file again.
void Prefab::ClearCache() { PrefabCache().clear(); }

// ---- Building --------------------------------------------------------------------------------

class SceneBuilder {
 public:
  // Links one built copy of a template to its live objects: objs and comps are indexed like
  // td.nodes, and comps[i] follows the component order of that node. td is a plain pointer, so the
  // template must outlive the context. Each nested instance gets its own context, which keeps
  // equal node indices apart.
  struct Ctx {
    const TemplateData* td;
    std::vector<GameObject*> objs;
    std::vector<std::vector<Component*>> comps;
  };

  // The Transform comes first among the components. Only a root records the scene and is listed in
  // it, so scene has no effect when a parent is given.
  static GameObject* NewObject(const std::string& name, Transform* parent, Scene* scene, bool staged) {
    auto* go = new GameObject();
    go->name_ = name;
    auto t = std::make_unique<Transform>();
    t->go_ = go;
    go->transform_ = t.get();
    go->components_.push_back(std::move(t));
    go->staged_ = staged;
    if (parent) {
      go->transform_->parent_ = parent;
      parent->children_.push_back(go->transform_);
    } else {
      go->scene_ = scene;
      if (scene) scene->roots_.push_back(go);
    }
    return go;
  }

  // Builds a whole template (all roots) and applies fields. Roots are staged: nothing awakes.
  static void Build(const TemplateData& td, Transform* parent, Scene* scene, std::vector<GameObject*>& roots,
                    size_t firstRoot, size_t rootCount, Ctx& ctx) {
    // Roots can be built in slices that share one ctx. ApplyAll has to wait for the last slice,
    // because a field may refer to a root that is not built yet.
    for (size_t r = firstRoot; r < firstRoot + rootCount && r < td.roots.size(); ++r)
      roots.push_back(BuildNode(td, td.roots[r], parent, scene, ctx, true));
  }

  static void NewCtx(Ctx& ctx, const TemplateData& td) {
    ctx.td = &td;
    ctx.objs.assign(td.nodes.size(), nullptr);
    ctx.comps.assign(td.nodes.size(), {});
  }

  static GameObject* BuildNode(const TemplateData& td, int idx, Transform* parent, Scene* scene, Ctx& ctx,
                               bool staged) {
    // Creates the objects and components below this node and enters them in ctx, leaving component
    // fields to ApplyAll. The staged flag goes to this object alone; its children are created with
    // false.
    const TNode& n = td.nodes[idx];
    GameObject* go;
    if (n.prefab) {
      // The nested template resolves its own references in a separate context. This ctx gets just
      // the instance's root object, so overrides find components by path and type and not through
      // ctx.comps.
      go = BuildTemplate(*n.prefab, parent, scene, staged);
    } else {
      go = NewObject(n.name, parent, scene, staged);
      for (auto& tc : n.components) {
        Component* c = tc.type->Create();
        c->go_ = go;
        if (auto* b = dynamic_cast<Behaviour*>(c)) b->enabled_ = tc.enabled;
        // components_ takes ownership here; the pointer put in ctx is borrowed, for ApplyAll to
        // write the fields through.
        go->components_.emplace_back(c);
        ctx.comps[idx].push_back(c);
      }
      for (int ch : n.children) BuildNode(td, ch, go->transform_, scene, ctx, false);
    }
    // On an instance the template has already set these, so a value is written only where the file
    // gave one. An instance with a position but no scale moves and keeps its template's scale.
    if (n.hasName || !n.prefab) go->name_ = n.name;
    if (n.hasTag || !n.prefab) go->tag_ = n.tag;
    if (n.hasLayer || !n.prefab) go->layer_ = n.layer;
    if (n.hasActive || !n.prefab) go->activeSelf_ = n.active;
    Transform* t = go->transform_;
    if (n.hasPos || !n.prefab) t->localPosition_ = n.pos;
    if (n.hasRot || !n.prefab) t->localRotation_ = n.rot;
    if (n.hasScale || !n.prefab) t->localScale_ = n.scale;
    t->MarkWorldDirty();
    ctx.objs[idx] = go;
    return go;
  }

  // Builds one instance of a template with its own references resolved.
  static GameObject* BuildTemplate(const TemplateData& td, Transform* parent, Scene* scene, bool staged) {
    Ctx ctx;
    NewCtx(ctx, td);
    GameObject* root = BuildNode(td, td.roots[0], parent, scene, ctx, staged);
    // Done before returning, so that overrides from the outer file, applied by the outer ApplyAll,
    // come later and win: a field that is 1 in the template and 5 in the override ends as 5.
    ApplyAll(ctx);
    return root;
  }

  // Runs once the objects of the context exist, which lets references point forward or across
  // roots. An instance node has no components in ctx, so for it only the overrides count.
  static void ApplyAll(Ctx& ctx) {
    const TemplateData& td = *ctx.td;
    for (size_t i = 0; i < td.nodes.size(); ++i) {
      if (!ctx.objs[i]) continue;
      const TNode& n = td.nodes[i];
      for (size_t c = 0; c < n.components.size() && c < ctx.comps[i].size(); ++c)
        ApplyFields(n.components[c].fields, ctx.comps[i][c], ctx);
      for (auto& ov : n.overrides) {
        Transform* t = ov.path.empty() ? ctx.objs[i]->transform_ : ctx.objs[i]->transform_->Find(ov.path);
        if (!t) continue;
        if (Component* c = t->go_->GetComponent(*ov.type)) ApplyFields(ov.fields, c, ctx);
      }
    }
  }

  static void ApplyFields(const TFields& fields, void* owner, Ctx& ctx) {
    for (auto& [f, v] : fields) Apply(f->type, f->address(owner), v, ctx);
  }

  // Turns a symbolic reference into a live object: from the node index to the object, down the
  // path in refSub, then to the component if the field wants one. A step that finds nothing gives
  // null. For a call the component type comes from the value itself.
  static Object* ResolveRef(const TValue& v, const FieldType* ft, Ctx& ctx) {
    if (v.isNull || v.refNode < 0) return nullptr;
    GameObject* go = ctx.objs[v.refNode];
    if (!go) return nullptr;
    if (!v.refSub.empty()) {
      Transform* t = go->transform_->Find(v.refSub);
      if (!t) return nullptr;
      go = t->go_;
    }
    if (ft->kind == FieldKind::GameObjectRef) return go;
    const TypeInfo& type = ft->kind == FieldKind::Call ? *v.callType : ft->componentType();
    return go->GetComponent(type);
  }

  // Writes a parsed value into the field at addr, recursing into arrays and structs. The casts fix
  // the C++ type behind each kind: an Int or Enum field must be stored as an int, and a Float as a
  // float.
  static void Apply(const FieldType* ft, void* addr, const TValue& v, Ctx& ctx) {
    switch (ft->kind) {
      case FieldKind::Int:
      case FieldKind::Enum: *static_cast<int*>(addr) = static_cast<int>(v.i); break;
      case FieldKind::Float: *static_cast<float*>(addr) = static_cast<float>(v.f); break;
      case FieldKind::Bool: *static_cast<bool*>(addr) = v.b; break;
      case FieldKind::String: *static_cast<std::string*>(addr) = v.s; break;
      case FieldKind::Vector2: *static_cast<Vector2*>(addr) = {v.v[0], v.v[1]}; break;
      case FieldKind::Vector3: *static_cast<Vector3*>(addr) = {v.v[0], v.v[1], v.v[2]}; break;
      case FieldKind::Vector4: *static_cast<Vector4*>(addr) = {v.v[0], v.v[1], v.v[2], v.v[3]}; break;
      case FieldKind::Quaternion: *static_cast<Quaternion*>(addr) = {v.v[0], v.v[1], v.v[2], v.v[3]}; break;
      case FieldKind::Color: *static_cast<Color*>(addr) = {v.v[0], v.v[1], v.v[2], v.v[3]}; break;
      case FieldKind::GameObjectRef:
      case FieldKind::ComponentRef: ft->setRef(addr, ResolveRef(v, ft, ctx)); break;
      case FieldKind::AssetRef: ft->setRef(addr, v.asset); break;
      case FieldKind::Prefab: *static_cast<Prefab*>(addr) = v.prefab ? Prefab(v.prefab) : Prefab(); break;
      case FieldKind::Array:
        // Sized first, so that at() has elements to return. The file's list sets the length, so it
        // replaces what the array held before and does not add to it.
        ft->resize(addr, v.items.size());
        for (size_t k = 0; k < v.items.size(); ++k) Apply(ft->element, ft->at(addr, k), v.items[k], ctx);
        break;
      case FieldKind::Struct:
        for (auto& [f, fv] : v.fields) Apply(f->type, f->address(addr), fv, ctx);
        break;
      case FieldKind::Call: {
        auto* bc = static_cast<BoundCall*>(addr);
        bc->target = Ref<Component>(static_cast<Component*>(ResolveRef(v, ft, ctx)));
        bc->method = v.method;
        bc->arg = v.arg;
        break;
      }
    }
  }

  static void Stage(GameObject* g) { g->staged_ = true; }
  static void SetScene(GameObject* g, Scene* s) { g->scene_ = s; }

  // Unstages roots and delivers Awake/OnEnable to the active ones.
  static void Activate(const std::vector<GameObject*>& roots) {
    // Kept as three loops so that all roots are unstaged and prepared before the first is
    // activated. A root that is not active in the hierarchy is prepared but not activated.
    for (GameObject* g : roots) g->staged_ = false;
    for (GameObject* g : roots) Engine::Get().PrepareHierarchy(g);
    for (GameObject* g : roots)
      if (g->activeInHierarchy()) Engine::Get().ActivateHierarchy(g);
  }

  static void Discard(const std::vector<GameObject*>& roots) {
    for (GameObject* g : roots) Engine::Get().DestroyGameObjectNow(g);
  }

  // ---- cloning live objects ----
  static GameObject* CloneTree(const GameObject* src, Transform* parent, Scene* scene,
                               std::unordered_map<const Object*, Object*>& map) {
    // Without a parent the copy is staged from the start; for a copy placed under a parent the
    // caller has to do it, as Instantiate does through Stage. The recursion passes a parent, so
    // inner objects are not staged.
    GameObject* go = NewObject(src->name_, parent, scene, parent == nullptr);
    go->tag_ = src->tag_;
    go->layer_ = src->layer_;
    go->activeSelf_ = src->activeSelf_;
    Transform* t = go->transform_;
    t->localPosition_ = src->transform_->localPosition_;
    t->localRotation_ = src->transform_->localRotation_;
    t->localScale_ = src->transform_->localScale_;
    t->MarkWorldDirty();
    // Pairs each original with its copy. The map must be complete before fields are copied, or
    // CopyValue would leave references pointing into the original tree.
    map[src] = go;
    map[src->transform_] = go->transform_;
    for (auto& c : src->components_) {
      // NewObject has already made the copy's Transform, so a second one must not be added.
      if (c.get() == src->transform_) continue;
      Component* nc = c->GetType().Create();
      if (!nc) continue;
      nc->go_ = go;
      if (auto* b = dynamic_cast<Behaviour*>(nc)) b->enabled_ = static_cast<Behaviour*>(c.get())->enabled_;
      go->components_.emplace_back(nc);
      map[c.get()] = nc;
    }
    for (Transform* ch : src->transform_->children_) CloneTree(ch->go_, go->transform_, scene, map);
    return go;
  }

  static void CopyValue(const FieldType* ft, void* dst, const void* src, const std::unordered_map<const Object*, Object*>& map) {
    // A reference into the cloned tree moves to the copy; one to an outside object, or null, is
    // not in the map and stays as it is. If a door has a field for its own handle, the copied door
    // gets the copied handle, while a field naming an object elsewhere still names that object.
    auto remap = [&](Object* o) -> Object* {
      auto it = map.find(o);
      return it == map.end() ? o : it->second;
    };
    switch (ft->kind) {
      case FieldKind::Int:
      case FieldKind::Enum: *static_cast<int*>(dst) = *static_cast<const int*>(src); break;
      case FieldKind::Float: *static_cast<float*>(dst) = *static_cast<const float*>(src); break;
      case FieldKind::Bool: *static_cast<bool*>(dst) = *static_cast<const bool*>(src); break;
      case FieldKind::String: *static_cast<std::string*>(dst) = *static_cast<const std::string*>(src); break;
      case FieldKind::Vector2: *static_cast<Vector2*>(dst) = *static_cast<const Vector2*>(src); break;
      case FieldKind::Vector3: *static_cast<Vector3*>(dst) = *static_cast<const Vector3*>(src); break;
      case FieldKind::Vector4: *static_cast<Vector4*>(dst) = *static_cast<const Vector4*>(src); break;
      case FieldKind::Quaternion: *static_cast<Quaternion*>(dst) = *static_cast<const Quaternion*>(src); break;
      case FieldKind::Color: *static_cast<Color*>(dst) = *static_cast<const Color*>(src); break;
      case FieldKind::GameObjectRef:
      case FieldKind::ComponentRef: ft->setRef(dst, remap(ft->getRef(src))); break;
      // Assets are shared between original and copy, so the reference is taken over without a
      // remap.
      case FieldKind::AssetRef: ft->setRef(dst, ft->getRef(src)); break;
      case FieldKind::Prefab: *static_cast<Prefab*>(dst) = *static_cast<const Prefab*>(src); break;
      case FieldKind::Array: {
        size_t n = ft->size(src);
        ft->resize(dst, n);
        for (size_t k = 0; k < n; ++k) CopyValue(ft->element, ft->at(dst, k), ft->at(const_cast<void*>(src), k), map);
        break;
      }
      case FieldKind::Struct:
        for (auto& f : ft->structInfo().fields) CopyValue(f.type, f.address(dst), f.address(const_cast<void*>(src)), map);
        break;
      case FieldKind::Call: {
        auto* d = static_cast<BoundCall*>(dst);
        auto* s = static_cast<const BoundCall*>(src);
        *d = *s;
        // The plain copy above still aims at the original's component, so the target is remapped;
        // method and argument stay the same.
        d->target = Ref<Component>(static_cast<Component*>(remap(s->target.get())));
        break;
      }
    }
  }
};

// Builds a staged object, then activates it. With a parent it joins that hierarchy; otherwise it
// becomes a root of the active scene, or of the persistent one when no scene is active. An empty
// template is logged and gives null, which callers have to expect.
GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
  if (!prefab) {
    Debug::LogError("Instantiate: the template reference is empty");
    return nullptr;
  }
  Scene* scene = parent ? nullptr : SceneManager::GetActiveScene();
  if (!parent && !scene) scene = SceneManager::persistentScene();
  GameObject* root = SceneBuilder::BuildTemplate(*prefab.data(), parent, scene, true);
  SceneBuilder::Activate({root});
  return root;
}

GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  if (!prefab) {
    Debug::LogError("Instantiate: the template reference is empty");
    return nullptr;
  }
  Scene* scene = parent ? nullptr : SceneManager::GetActiveScene();
  if (!parent && !scene) scene = SceneManager::persistentScene();
  GameObject* root = SceneBuilder::BuildTemplate(*prefab.data(), parent, scene, true);
  // Placed before Activate, so code that runs on activation already sees the final position.
  root->transform()->SetPositionAndRotation(position, rotation);
  SceneBuilder::Activate({root});
  return root;
}

// Copies in two steps: CloneTree creates the objects and components, then the loop copies field
// values using the finished map. The map has no order, which does not matter, because copying a
// value needs only the source and the map.
GameObject* Instantiate(const GameObject* original, Transform* parent) {
  if (!original) return nullptr;
  std::unordered_map<const Object*, Object*> map;
  Scene* scene = parent ? nullptr : (original->scene() ? original->scene() : SceneManager::GetActiveScene());
  GameObject* root = SceneBuilder::CloneTree(original, parent, scene, map);
  SceneBuilder::Stage(root);
  for (auto& [from, to] : map) {
    auto* sc = dynamic_cast<const Component*>(from);
    // Game objects and transforms are in the map too, but CloneTree has already copied their
    // state.
    if (!sc || dynamic_cast<const Transform*>(from)) continue;
    std::vector<const FieldInfo*> fields;
    sc->GetType().AllFields(fields);
    for (const FieldInfo* f : fields)
      SceneBuilder::CopyValue(f->type, f->address(to), f->address(const_cast<Component*>(sc)), map);
  }
  SceneBuilder::Activate({root});
  return root;
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation) {
  GameObject* g = Instantiate(original, nullptr);
  if (g) g->transform()->SetPositionAndRotation(position, rotation);
  return g;
}

// Moves the whole hierarchy that obj belongs to, since scenes list only roots. A call on a child
// therefore takes its parent and siblings along. A second call changes nothing, as both scenes are
// then the same.
void DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  GameObject* root = obj->transform()->root()->gameObject();
  Scene* from = root->scene();
  Scene* to = SceneManager::persistentScene();
  if (from == to || !to) return;
  if (from) std::erase(from->roots_, root);
  SceneBuilder::SetScene(root, to);
  to->roots_.push_back(root);
}

namespace {
// Walks depth first, an object before its children. An inactive object ends its branch, since
// nothing below it can be active in the hierarchy, and components due to be destroyed are passed
// over. With first set, out must start empty: the test after each child uses it to carry the stop
// upward.
void CollectOfType(GameObject* go, const TypeInfo& type, bool inactive, std::vector<Component*>& out, bool first) {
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

Component* FindObjectOfType(const TypeInfo& type, bool includeInactive) {
  std::vector<Component*> out;
  for (Scene* s : Engine::Get().loadedScenes())
    for (GameObject* r : s->rootObjects()) {
      CollectOfType(r, type, includeInactive, out, true);
      if (!out.empty()) return out.front();
    }
  return nullptr;
}

// Appends to out without clearing it, so a caller that wants just this result has to pass an empty
// list.
void FindObjectsOfType(const TypeInfo& type, std::vector<Component*>& out, bool includeInactive) {
  for (Scene* s : Engine::Get().loadedScenes())
    for (GameObject* r : s->rootObjects()) CollectOfType(r, type, includeInactive, out, false);
}

// ---- Scene manager ---------------------------------------------------------------------------

namespace {
struct SceneState {
  std::vector<BuildEntry> build;
  // An asynchronous load in flight.
  struct Async {
    // State carried from one ProcessSceneChange call to the next. td is null until the file is
    // parsed, nextRoot counts the roots already built, and applied records that fields are set.
    // ctx points into td, so the two are kept together here.
    std::shared_ptr<AsyncOperation> op;
    int index = -1;
    std::shared_ptr<TemplateData> td;
    Scene* scene = nullptr;
    std::vector<GameObject*> roots;
    SceneBuilder::Ctx ctx;
    size_t nextRoot = 0;
    bool applied = false;
  };
  std::unique_ptr<Async> async;
};
SceneState& SS() {
  static SceneState s;
  return s;
}

// Systems are told while the scene's objects still exist; then its roots are destroyed and
// flushed, and loaded_ is cleared last, which marks the scene for removal below.
void UnloadAllButPersistent(Scene* keep) {
  Engine& e = Engine::Get();
  for (auto& s : e.scenes_) {
    if (s->persistent_ || s.get() == keep || !s->loaded_) continue;
    // Loops over a copy, so a callback that changes the list of systems does not upset the
    // iteration.
    for (EngineSystem* sys : std::vector<EngineSystem*>(e.systems())) sys->SceneUnloading(*s);
    // Copied because the scene's own list can change meanwhile. The scene test below leaves out a
    // root that has moved to another scene, as DontDestroyOnLoad does.
    std::vector<GameObject*> roots = s->roots_;
    for (GameObject* g : roots)
      if (g->scene() == s.get()) Destroy(g);
    e.FlushDestroyed();
    s->loaded_ = false;
  }
  // Erasing waits until the loop over scenes_ has ended, because it would invalidate the
  // iteration. A scene that still has roots is kept.
  std::erase_if(e.scenes_, [&](const std::unique_ptr<Scene>& s) { return !s->persistent_ && s.get() != keep && !s->loaded_ && s->roots_.empty(); });
}

// Swaps the finished scene in, and the order matters. Old scenes go first; the new one becomes the
// active scene before its objects are activated, so an Instantiate without a parent during
// activation puts its object there. Systems hear of the load after that, and sceneLoaded listeners
// last.
void FinishLoad(Scene* scene, const std::vector<GameObject*>& roots) {
  Engine& e = Engine::Get();
  UnloadAllButPersistent(scene);
  scene->loaded_ = true;
  e.activeScene_ = scene;
  SceneBuilder::Activate(roots);
  for (EngineSystem* sys : std::vector<EngineSystem*>(e.systems())) sys->SceneLoaded(*scene);
  auto& ev = EngineEvents::Get();
  for (auto& f : ev.sceneLoaded) f(scene->name_, scene->buildIndex_);
}

// Appends, which leaves the front entry of scenes_ in place for persistentScene. The returned
// pointer stays good as the list grows, since the list holds unique_ptrs. FinishLoad sets loaded_
// later.
Scene* NewScene(const std::string& name, const std::string& file, int index) {
  auto s = std::make_unique<Scene>();
  s->name_ = name;
  s->path_ = file;
  s->buildIndex_ = index;
  Scene* p = s.get();
  Engine::Get().scenes_.push_back(std::move(s));
  return p;
}

// Discards the objects before the scene itself. A load dropped before its file was parsed has no
// roots and a null scene, which matches no entry, so the call then changes nothing.
void DropScene(Scene* s, const std::vector<GameObject*>& roots) {
  SceneBuilder::Discard(roots);
  std::erase_if(Engine::Get().scenes_, [&](const std::unique_ptr<Scene>& p) { return p.get() == s; });
}
}  // namespace

// Reads build.json into a local list and installs it only after each entry has passed the checks,
// so on failure the former list stays in place and error says why. An entry's position is its
// build index.
bool SceneManager::LoadBuildList(std::string& error) {
  std::string path = AssetFile("build.json");
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    error = path + ": expected {\"scenes\": [{\"name\": ..., \"file\": ...}]}";
    return false;
  }
  std::vector<BuildEntry> list;
  for (auto& e : j["scenes"]) {
    if (!e.is_object() || !e.contains("name") || !e.contains("file") || !e["name"].is_string() || !e["file"].is_string()) {
      error = path + ": each scene needs a 'name' and a 'file'";
      return false;
    }
    list.push_back({e["name"].get<std::string>(), e["file"].get<std::string>()});
  }
  SS().build = std::move(list);
  return true;
}

void SceneManager::SetBuildList(std::vector<BuildEntry> list) { SS().build = std::move(list); }
const std::vector<BuildEntry>& SceneManager::buildList() { return SS().build; }

// Gives the first match when a name occurs twice, and -1 for an unknown name.
int SceneManager::BuildIndexOf(std::string_view name) {
  auto& b = SS().build;
  for (size_t i = 0; i < b.size(); ++i)
    if (b[i].name == name) return static_cast<int>(i);
  return -1;
}

void SceneManager::LoadScene(std::string_view name) {
  int i = BuildIndexOf(name);
  if (i < 0) {
    Debug::LogError("LoadScene: no scene named " + std::string(name) + " in the build list");
    return;
  }
  LoadScene(i);
}

void SceneManager::LoadScene(int index) {
  if (index < 0 || index >= static_cast<int>(SS().build.size())) {
    Debug::LogError("LoadScene: build index " + std::to_string(index) + " is out of range");
    return;
  }
  // The null operation asks for a load in one go; LoadSceneAsync passes an operation and gets the
  // stepwise one. Both are carried out by Engine::ProcessSceneChange.
  Engine::Get().RequestSceneChange(index, nullptr);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  int i = BuildIndexOf(name);
  if (i < 0) {
    Debug::LogError("LoadSceneAsync: no scene named " + std::string(name) + " in the build list");
    // An unknown name still yields an operation, already failed and done, so a caller that polls
    // it needs no null check and does not wait for nothing.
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
  return sc.empty() ? nullptr : sc.front().get();
}

// The file is parsed before a scene is created, so a failed parse returns false and leaves the
// running scene as it was. error may be null; the message is logged either way.
bool SceneManager::LoadSceneFile(const std::string& file, const std::string& name, int index, std::string* error) {
  std::shared_ptr<TemplateData> td;
  try {
    td = ParseTemplateFile(file);
  } catch (const SceneError& e) {
    Debug::LogError(std::string("scene failed to load: ") + e.what());
    if (error) *error = e.what();
    return false;
  } catch (const std::exception& e) {
    // The parser's own SceneError texts begin with a file path; other exceptions need it added.
    std::string m = file + ": " + e.what();
    Debug::LogError("scene failed to load: " + m);
    if (error) *error = m;
    return false;
  }
  Scene* scene = NewScene(name, file, index);
  SceneBuilder::Ctx ctx;
  SceneBuilder::NewCtx(ctx, *td);
  std::vector<GameObject*> roots;
  SceneBuilder::Build(*td, nullptr, scene, roots, 0, td->roots.size(), ctx);
  SceneBuilder::ApplyAll(ctx);
  FinishLoad(scene, roots);
  return true;
}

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

// Takes one step of a scene change per call. For an asynchronous load with 4 roots, the first call
// sets up the state, the second parses (progress 0.1), the next four build one root each (0.3,
// 0.5, 0.7, 0.9), and the one after applies the fields and, if allowed, finishes at 1.0.
void Engine::ProcessSceneChange() {
  auto& ss = SS();
  if (pendingScene_ >= 0) {
    int index = pendingScene_;
    auto op = std::move(pendingAsync_);
    // Cleared before loading, so that a change requested by code running during the load is kept
    // for the next call.
    pendingScene_ = -1;
    pendingAsync_.reset();
    // A new request replaces an asynchronous load still in flight.
    if (ss.async) {
      DropScene(ss.async->scene, ss.async->roots);
      // Whoever started the replaced load may still hold its operation, so it is marked failed and
      // done to end their wait.
      ss.async->op->failed_ = true;
      ss.async->op->done_ = true;
      ss.async.reset();
    }
    if (!op) {
      SceneManager::LoadSceneNow(index);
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
      a.op->failed_ = true;
      a.op->done_ = true;
      ss.async.reset();
      return;
    }
    a.scene = NewScene(be.name, be.file, a.index);
    SceneBuilder::NewCtx(a.ctx, *a.td);
    a.op->progress_ = 0.1f;
    return;
  }
  // A scene without roots skips this branch, and with it the division by the root count, and goes
  // on to apply its fields.
  if (a.nextRoot < a.td->roots.size()) {
    // One root object per frame keeps frames short and the progress bar moving.
    SceneBuilder::Build(*a.td, nullptr, a.scene, a.roots, a.nextRoot, 1, a.ctx);
    ++a.nextRoot;
    a.op->progress_ =
        std::min(0.9f, 0.1f + 0.8f * static_cast<float>(a.nextRoot) / static_cast<float>(a.td->roots.size()));
    return;
  }
  // The flag keeps fields from being written again on each call while allowSceneActivation is
  // false; progress rests at 0.9 until then.
  if (!a.applied) {
    SceneBuilder::ApplyAll(a.ctx);
    a.applied = true;
    a.op->progress_ = 0.9f;
  }
  if (!a.op->allowSceneActivation) return;
  // a refers into ss.async, so what is still needed is copied out before the reset. The reset
  // precedes FinishLoad, so this load no longer counts as in flight while activation code runs.
  auto op = a.op;
  Scene* scene = a.scene;
  std::vector<GameObject*> roots = a.roots;
  ss.async.reset();
  FinishLoad(scene, roots);
  // Set after FinishLoad, so whoever sees the operation done finds the new scene already active.
  op->progress_ = 1.0f;
  op->done_ = true;
}

}  // namespace wl
