// Scene and template files: JSON is parsed and checked against the reflected types into a
// TemplateData once, and templates are cached by path for the run.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/Application.h"
#include "platform/core/InputFiles.h"
#include "platform/core/internal/SceneLoading.h"

namespace wl {

using json = nlohmann::json;

// The state behind a template named but not yet parsed. It is held through a shared pointer, so
// whoever holds the slot sees the outcome of the one load. Until data_ptr() runs, both data and
// error are empty; afterwards one of them tells how the load went.
struct Prefab::Slot {
  std::string path;
  std::shared_ptr<const TemplateData> data;
  std::string error;
};

// Only notes the path and touches no file, so a wrong path shows up when data_ptr() first needs
// the template, not here.
Prefab Prefab::Deferred(const std::string& path) {
  Prefab p;
  p.slot_ = std::make_shared<Slot>();
  p.slot_->path = path;
  return p;
}

// Const to the caller, yet it fills the shared slot on first use. Data given directly wins over
// the slot.
std::shared_ptr<const TemplateData> Prefab::data_ptr() const {
  if (data_ || !slot_) return data_;
  // A load that failed with a SceneError is not tried again: the stored message blocks it and each
  // later call returns null. Other exceptions pass through and leave the slot as it was, so the
  // next call tries once more.
  if (!slot_->data && slot_->error.empty()) {
    try {
      slot_->data = Load(slot_->path).data_ptr();
    } catch (const SceneError& e) {
      slot_->error = e.what();
    }
  }
  return slot_->data;
}

// Reading the error does not start the load: it stays empty until data_ptr() has tried the slot.
const std::string& Prefab::error() const {
  static const std::string none;
  return slot_ ? slot_->error : none;
}

const std::string& Prefab::path() const {
  static const std::string empty;
  if (slot_) return slot_->path;
  return data_ ? data_->path : empty;
}
const std::string& Prefab::rootName() const {
  static const std::string empty;
  const TemplateData* td = data();
  if (!td || td->roots.empty()) return empty;
  const TNode& n = td->nodes[td->roots[0]];
  // An instance without its own name goes by the name of its template's root, through as many
  // templates as needed. The temporary Prefab ends here, but the returned string belongs to
  // template data that n.prefab keeps alive.
  if (n.prefab && !n.hasName) return Prefab(n.prefab).rootName();
  return n.name;
}

std::string AssetFile(const std::string& rel) {
  // A path that starts with '/' is used as it stands; others are taken below the assets folder.
  if (!rel.empty() && rel[0] == '/') return rel;
  return (std::filesystem::path(Application::assetsPath()) / rel).string();
}

namespace {

// Objects nest at most this deep inside one file, and templates inside templates at most
// kMaxTemplateNesting deep, so building, copying and destroying a hierarchy stays well inside
// the stack. The shipped scenes nest 7 objects and 3 templates deep.
constexpr int kMaxObjectDepth = 48;
constexpr size_t kMaxTemplateNesting = 16;

// Turns a read failure into a SceneError, so callers handle unreadable and malformed files the
// same way.
std::string ReadFile(const std::string& path) {
  std::string text, error;
  if (!ReadInputFile(path, text, error)) throw SceneError(error);
  return text;
}

// The words include their article because they end messages such as "expected a string, got an
// array". A number written as 3.0 is "a number", not "an integer".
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

// Finished templates, keyed by the path exactly as it was asked for: two spellings of one file are
// parsed and kept separately. The shared pointers keep each template alive until the cache is
// cleared.
std::map<std::string, std::shared_ptr<const TemplateData>>& PrefabCache() {
  static std::map<std::string, std::shared_ptr<const TemplateData>> c;
  return c;
}
// Paths being parsed right now, outermost template included. Load uses it twice: a path already in
// it means a cycle, and its size is the current nesting depth.
std::set<std::string>& PrefabLoading() {
  static std::set<std::string> s;
  return s;
}

// Finds a node by a '/'-separated path below node idx, following template instances.
bool ResolvePath(const TemplateData* td, int idx, std::string_view path, const TemplateData*& outTd, int& outIdx) {
  // For "Body/Wheel" the loop picks the child Body, then looks for Wheel below it. The jump into a
  // template comes before the test for an empty path, so the result is never an instance node but
  // the template root behind it, where the components are listed. A '/' in a child's own name
  // makes it unreachable, since a part never holds one.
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
    // The first child with the name wins when siblings share it.
    for (int c : n.children) {
      const TNode& cn = td->nodes[c];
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

// Expects a node as ResolvePath returns it: an instance node has no components of its own and
// would answer no to everything but Transform. Every object counts as having a Transform, though
// no component entry lists it.
bool NodeHas(const TemplateData* td, int idx, const TypeInfo& type, const TemplateData* outer, int outerIdx) {
  if (&type == &Transform::StaticType()) return true;
  for (auto& c : td->nodes[idx].components)
    if (c.type->IsA(type)) return true;
  (void)outer;
  (void)outerIdx;
  return false;
}

// Works in two passes. ParseNode builds all nodes and ids and only queues the component fields and
// overrides; once the hierarchy is complete, these are parsed, so a reference may name an object
// further down the file. The queues point into the JSON document, which must outlive ParseFile.
// One Parser serves one file.
class Parser {
 public:
  Parser(TemplateData& td) : td_(td) {}

  void ParseFile(const json& doc) {
    if (!doc.is_object()) throw SceneError(td_.path + ": the file must hold a JSON object");
    for (auto& [k, v] : doc.items())
      if (k != "objects" && k != "root" && k != "name" && k != "comment")
        throw SceneError(td_.path + ": unknown key '" + ShownValue(k) + "'");
    // With 'root' present, 'objects' is not looked at. Top-level objects have parent -1, an empty
    // parent path and depth 1.
    if (doc.contains("root")) {
      if (!doc["root"].is_object()) throw SceneError(td_.path + ": 'root' must be an object");
      td_.roots.push_back(ParseNode(doc["root"], -1, "", 1));
    } else if (doc.contains("objects")) {
      if (!doc["objects"].is_array()) throw SceneError(td_.path + ": 'objects' must be an array");
      for (auto& o : doc["objects"]) td_.roots.push_back(ParseNode(o, -1, "", 1));
    } else {
      throw SceneError(td_.path + ": a scene needs 'objects', a template needs 'root'");
    }
    // Second pass: fields (references may point forward).
    for (auto& p : pendingFields_) ParseComponentFields(p);
    for (auto& p : pendingOverrides_) ParseOverride(p);
  }

 private:
  // Says where the parsed fields go by index, not by pointer, because the node and component
  // vectors still grow and may move while entries are queued. The fields pointer leads into the
  // JSON document, which does not change.
  struct PendingFields {
    int node;
    size_t comp;
    const json* fields;
    std::string path;
  };
  // Queues the whole override object; even its 'type' is checked only in ParseOverride.
  struct PendingOverride {
    int node;
    const json* j;
    std::string path;
  };

  // Always throws, so the code after a failed check may rely on that check having passed. Empty
  // comp or field parts are left out of the message.
  [[noreturn]] void Fail(const std::string& objPath, const std::string& comp, const std::string& field,
                         const std::string& what) {
    // Names come from the file: shown with their control bytes named, and a path cut only when long.
    std::string m = td_.path + ": object '" + ShownValue(objPath, 256) + "'";
    if (!comp.empty()) m += ", component '" + ShownValue(comp) + "'";
    if (!field.empty()) m += ", field '" + ShownValue(field) + "'";
    throw SceneError(m + ": " + what);
  }

  // Numbers as the reflected fields hold them: an int's range, a float's finite range.
  static bool IsInt(const json& j) {
    // Unsigned values must be settled first: is_number_integer() is true for them as well, and
    // 18446744073709551615 read as int64_t would become -1 and pass the range test below. A value
    // such as 3.0 is a float to the JSON library and is refused.
    if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX);
    return j.is_number_integer() && j.get<int64_t>() >= INT_MIN && j.get<int64_t>() <= INT_MAX;
  }
  static bool IsFloat(const json& j) {
    // Whole numbers pass too, so a float field may be written as 3. A value like 1e39 is finite as
    // a double but beyond FLT_MAX, so it is refused before it is narrowed.
    return j.is_number() && std::isfinite(j.get<double>()) && std::fabs(j.get<double>()) <= FLT_MAX;
  }

  // The length must match exactly, which is how callers tell three numbers from four. After a
  // false result, out may be partly written: [1, 2, "a"] leaves 1 and 2 in it.
  static bool ReadVec(const json& j, int n, float* out) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
    for (int k = 0; k < n; ++k) {
      if (!IsFloat(j[k])) return false;
      out[k] = j[k].get<float>();
    }
    return true;
  }

  // Adds the object and everything below it to td_.nodes and returns its index, which the caller
  // stores as a root or child. A parent is added before its children, so its index is lower than
  // theirs.
  int ParseNode(const json& j, int parent, const std::string& parentPath, int depth) {
    std::string path = parentPath;
    if (!j.is_object())
      throw SceneError(td_.path + ": object under '" + ShownValue(parentPath, 256) + "' is not a JSON object");
    // Roots are at depth 1, so 48 levels pass and the 49th is refused. The test comes before the
    // node is added and before any deeper recursion.
    if (depth > kMaxObjectDepth)
      throw SceneError(td_.path + ": objects nest more than " + std::to_string(kMaxObjectDepth) + " deep (under '" +
                       parentPath.substr(0, 200) + (parentPath.size() > 200 ? "...'" : "'") + ")");
    int idx = static_cast<int>(td_.nodes.size());
    td_.nodes.emplace_back();
    {
      TNode& n = td_.nodes[idx];
      if (j.contains("name")) {
        // The object has no path of its own yet, so errors in 'name' and 'prefab' are reported
        // under the parent's path.
        if (!j["name"].is_string()) Fail(parentPath, "", "", "'name' must be a string");
        n.name = j["name"].get<std::string>();
        n.hasName = true;
      }
      if (j.contains("prefab")) {
        if (!j["prefab"].is_string()) Fail(parentPath, "", "", "'prefab' must be a path");
        // An instance's template is loaded at once, as later steps must look inside it. Load fills
        // a separate TemplateData, so n stays valid across the call, and it throws if the template
        // is among those being parsed.
        n.prefab = Prefab::Load(j["prefab"].get<std::string>()).data_ptr();
        if (!n.hasName) n.name = Prefab(n.prefab).rootName();
      } else if (!n.hasName) {
        n.name = "GameObject";
      }
      path = parentPath.empty() ? n.name : parentPath + "/" + n.name;
    }
    static const std::set<std::string> kKeys = {"id",       "name",      "tag",    "layer",      "active",
                                                "position", "rotation",  "scale",  "components", "children",
                                                "prefab",   "overrides", "comment"};
    for (auto& [k, v] : j.items())
      if (!kKeys.count(k)) Fail(path, "", "", "unknown key '" + ShownValue(k) + "'");
    // Valid only until ParseNode runs for a child, which can move the nodes; the code further down
    // indexes td_.nodes afresh.
    TNode& n = td_.nodes[idx];
    if (j.contains("id")) {
      if (!j["id"].is_string()) Fail(path, "", "", "'id' must be a string");
      std::string id = j["id"].get<std::string>();
      // Ids are unique within one file; a template's ids stay in its own data, so an object inside
      // an instance is reached as "id/path". ParseRef cuts at the first '/', so an id containing
      // one cannot be referenced.
      if (!td_.ids.emplace(id, idx).second) Fail(path, "", "", "duplicate id '" + ShownValue(id) + "'");
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) Fail(path, "", "", "'tag' must be a string");
      n.tag = j["tag"].get<std::string>();
      // The has flags keep "set in the file" apart from "left out", which the value alone cannot
      // show when it equals the default.
      n.hasTag = true;
    }
    // IsInt must come first: 4294967296 cut to an int is 0 and would pass the range test.
    if (j.contains("layer")) {
      // Layers select bits of 32-bit masks.
      if (!IsInt(j["layer"]) || j["layer"].get<int>() < 0 || j["layer"].get<int>() > 31)
        Fail(path, "", "", "'layer' must be an integer from 0 to 31");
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
      // The number of elements picks the form: three are Euler degrees, four a quaternion, which
      // is normalized.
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
    // Name, tag, layer, active and the transform values were read above and apply to an instance
    // too. Its components and children come from the template, so it returns here with its
    // overrides queued.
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
        // The type is looked up in the first pass, so every component is already listed when
        // references are checked against it.
        const TypeInfo* t = TypeRegistry::Find(tn);
        if (!t) Fail(path, tn, "", "unknown component type");
        if (!t->instantiable()) Fail(path, tn, "", "this type cannot be placed on an object");
        for (auto& [k, vv] : c.items())
          if (k != "type" && k != "enabled" && k != "fields" && k != "comment")
            Fail(path, tn, "", "unknown key '" + ShownValue(k) + "'");
        TComponent tc;
        tc.type = t;
        if (c.contains("enabled")) {
          if (!c["enabled"].is_boolean()) Fail(path, tn, "", "'enabled' must be true or false");
          tc.enabled = c["enabled"].get<bool>();
        }
        td_.nodes[idx].components.push_back(std::move(tc));
        if (c.contains("fields")) {
          if (!c["fields"].is_object()) Fail(path, tn, "", "'fields' must be an object");
          // The component was pushed just above, so size() - 1 is its index: 2 for the third one.
          pendingFields_.push_back({idx, td_.nodes[idx].components.size() - 1, &c["fields"], path});
        }
      }
    }
    if (j.contains("children")) {
      if (!j["children"].is_array()) Fail(path, "", "", "'children' must be an array");
      for (auto& c : j["children"]) {
        // The recursion can move td_.nodes, so the child's index is fetched first and the parent
        // looked up afterwards. In a single expression, the children vector could be picked before
        // the move and then be a dangling reference.
        int ci = ParseNode(c, idx, path, depth + 1);
        td_.nodes[idx].children.push_back(ci);
      }
    }
    (void)parent;
    return idx;
  }

  void ParseComponentFields(const PendingFields& p) {
    // This reference holds through the parsing, because the second pass adds no nodes or
    // components.
    TComponent& tc = td_.nodes[p.node].components[p.comp];
    tc.fields = ParseFieldSet(*p.fields, *tc.type, p.path);
  }

  // Run-time state is the game's to set; a file naming it is as wrong as an unknown field.
  void RequireLoadable(const FieldInfo& f, const std::string& path, const std::string& comp, const std::string& field) {
    if (f.runtime) Fail(path, comp, field, "run-time state, set by the game: scenes and templates cannot set it");
  }

  // Shared by components and overrides, so both obey the same rules. The JSON library keeps an
  // object's keys sorted, so the result is in key order, not in the order of the file.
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
    // p.node is an instance, so an empty path leads to its template's root object. ttd and tidx
    // are set only on success, and Fail does not return.
    if (!ResolvePath(&td_, p.node, ov.path, ttd, tidx))
      Fail(p.path, tn, "", "no object at '" + ShownValue(ov.path, 256) + "' inside the template");
    if (!NodeHas(ttd, tidx, *ov.type, nullptr, 0)) Fail(p.path, tn, "", "the template object has no such component");
    if (o.contains("fields")) {
      if (!o["fields"].is_object()) Fail(p.path, tn, "", "'fields' must be an object");
      ov.fields = ParseFieldSet(o["fields"], *ov.type, p.path);
    }
    // Kept on the instance's node in this file; the template's data is shared with its other
    // instances and stays as it is.
    td_.nodes[p.node].overrides.push_back(std::move(ov));
  }

  // Fills out from {"ref": "car/Body/Wheel"}: the id is "car", refSub is "Body/Wheel". Null is a
  // valid reference to nothing. A null needType accepts any object.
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
    if (it == td_.ids.end()) Fail(path, comp, field, "dangling reference to '" + ShownValue(id) + "'");
    // The result is an index into this file's nodes plus the remaining path as text. ResolvePath
    // below only proves that the path leads somewhere and finds the object whose components are
    // checked; its answer is not stored.
    out.refNode = it->second;
    out.refSub = slash == std::string::npos ? "" : r.substr(slash + 1);
    const TemplateData* ttd;
    int tidx;
    if (!ResolvePath(&td_, out.refNode, out.refSub, ttd, tidx))
      Fail(path, comp, field, "dangling reference to '" + ShownValue(r) + "'");
    if (needType && !NodeHas(ttd, tidx, *needType, nullptr, 0))
      Fail(path, comp, field, "'" + ShownValue(r) + "' has no " + needType->name());
  }

  // Checks one JSON value against the field's type and converts it, calling itself for array
  // elements and struct members. The field name grows on the way, so an error deep inside reads
  // like "points[2].x".
  TValue ParseValue(const json& j, const FieldType* ft, const std::string& path, const std::string& comp,
                    const std::string& field) {
    TValue out;
    out.kind = ft->kind;
    // Ends in Fail, so the line after a bad(...) runs only for input that passed.
    auto bad = [&](const char* want) {
      Fail(path, comp, field, std::string("expected ") + want + ", got " + TypeName(j));
    };
    switch (ft->kind) {
      case FieldKind::Int:
      case FieldKind::Enum:
        // Enums are written as their number, not by name.
        if (!IsInt(j)) bad("an integer from -2147483648 to 2147483647");
        out.i = j.get<int64_t>();
        break;
      case FieldKind::Float:
        if (!IsFloat(j)) bad("a number a float can hold");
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
        // Euler degrees are converted here, so v holds x, y, z, w in either form; four numbers are
        // stored as given.
        if (ReadVec(j, 3, out.v)) {
          Quaternion q = Quaternion::Euler(out.v[0], out.v[1], out.v[2]);
          out.v[0] = q.x, out.v[1] = q.y, out.v[2] = q.z, out.v[3] = q.w;
        } else if (!ReadVec(j, 4, out.v)) {
          bad("Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
        }
        break;
      case FieldKind::Color:
        // Without a fourth number the colour is opaque.
        if (ReadVec(j, 3, out.v)) {
          out.v[3] = 1.0f;
        } else if (!ReadVec(j, 4, out.v)) {
          bad("[r, g, b] or [r, g, b, a]");
        }
        break;
      case FieldKind::GameObjectRef: ParseRef(j, out, path, comp, field, nullptr); break;
      case FieldKind::ComponentRef: ParseRef(j, out, path, comp, field, &ft->componentType()); break;
      case FieldKind::AssetRef: {
        if (j.is_null()) {
          out.isNull = true;
          break;
        }
        if (!j.is_string()) bad("an asset name");
        std::string err;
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
        {
          // Only the file is checked here (it exists, is a regular file, is not huge); it is parsed
          // when first instantiated, unless an earlier load has parsed it already.
          const std::string rel = j.get<std::string>();
          // Looks up the same path string that Load uses as its key, so a template parsed earlier
          // is shared rather than deferred.
          if (auto it = PrefabCache().find(rel); it != PrefabCache().end()) {
            out.prefab = it->second;
            break;
          }
          std::string err;
          if (!CheckInputFile(AssetFile(rel), err)) Fail(path, comp, field, "template failed to load: " + err);
          // As nothing is parsed here, a template may hold a field naming itself, or two may name
          // each other, without meeting Load's test for cycles. Errors in the file's content
          // appear only at first use.
          out.deferred = Prefab::Deferred(rel);
        }
        break;
      case FieldKind::Array:
        if (!j.is_array()) bad("an array");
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
        // 'target' is only tested for presence here; ParseRef checks its form.
        if (!j.is_object() || !j.contains("target") || !j.contains("component") || !j.contains("method") ||
            !j["component"].is_string() || !j["method"].is_string())
          bad("a call {\"target\": {\"ref\": ...}, \"component\": ..., \"method\": ...}");
        std::string tn = j["component"].get<std::string>();
        out.callType = TypeRegistry::Find(tn);
        if (!out.callType) Fail(path, comp, field, "call to unknown component type " + ShownValue(tn));
        // Passing the call's type makes ParseRef also check that the target has that component.
        ParseRef(j["target"], out, path, comp, field, out.callType);
        // ParseRef accepts null, but a call does not.
        if (out.isNull) Fail(path, comp, field, "a call needs a target");
        std::string mn = j["method"].get<std::string>();
        out.method = out.callType->FindMethod(mn);
        if (!out.method) Fail(path, comp, field, tn + " has no operation " + ShownValue(mn));
        // An "arg" of null still counts as given: it is refused by a method without an argument
        // and has the wrong type for the others.
        const json* a = j.contains("arg") ? &j["arg"] : nullptr;
        switch (out.method->arg) {
          case ArgKind::None:
            if (a) Fail(path, comp, field, tn + "." + mn + " takes no argument");
            break;
          case ArgKind::Int:
            if (!a || !IsInt(*a)) Fail(path, comp, field, tn + "." + mn + " needs an integer 'arg'");
            out.arg = Arg::Int(a->get<int>());
            break;
          case ArgKind::Float:
            // A whole number is fine for a float argument, while an int argument does not take
            // 3.0.
            if (!a || !IsFloat(*a)) Fail(path, comp, field, tn + "." + mn + " needs a number 'arg'");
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

}  // namespace

// Takes either form of file, with 'root' or 'objects', and leaves the cache alone. The tests for
// cycles, nesting and a single root belong to Load.
std::shared_ptr<TemplateData> ParseTemplateFile(const std::string& rel) {
  auto td = std::make_shared<TemplateData>();
  td->path = rel;
  std::string text = ReadFile(AssetFile(rel));
  json doc;
  std::string error;
  if (!ParseJson(text, doc, error)) throw SceneError(rel + ": " + error);
  // The Parser is a temporary that ends with this statement, before doc does, so its queued
  // pointers into doc stay valid.
  Parser(*td).ParseFile(doc);
  return td;
}

// Answers from the cache or parses the file, calling itself through ParseNode for the instances
// inside.
Prefab Prefab::Load(const std::string& path) {
  auto& cache = PrefabCache();
  if (auto it = cache.find(path); it != cache.end()) return Prefab(it->second);
  // If A holds an instance of B and B one of A, the second request for A finds it still in the set
  // and stops what would be endless recursion.
  if (PrefabLoading().count(path)) throw SceneError(path + ": template includes itself");
  // Up to 16 templates may be in progress at once; a seventeenth is refused.
  if (PrefabLoading().size() >= kMaxTemplateNesting)
    throw SceneError(path + ": templates nest more than " + std::to_string(kMaxTemplateNesting) + " deep");
  PrefabLoading().insert(path);
  std::shared_ptr<TemplateData> td;
  try {
    td = ParseTemplateFile(path);
  } catch (...) {
    PrefabLoading().erase(path);
    throw;
  }
  PrefabLoading().erase(path);
  // Checked before caching, so a cached template has exactly one root and ResolvePath can take
  // roots[0] without a test. A failed file is not cached; another Load reads it again.
  if (td->roots.size() != 1) throw SceneError(path + ": a template has exactly one root object");
  cache[path] = td;
  return Prefab(td);
}

// Drops only the cache's own references: data still held elsewhere lives on, and a later Load
// parses the file into a new, separate TemplateData.
void Prefab::ClearCache() { PrefabCache().clear(); }

}  // namespace wl
