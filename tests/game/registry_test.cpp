// The whole component registry, as linked into the game: names, creating and destroying every
// type, and every loadable field read back through the trace's writer after the scene loader set it.
#include <functional>
#include <map>
#include <set>

#include "game/ai/PositionManager.h"
#include "game/audio/SoundManager.h"
#include "game/localization/LocalizationManager.h"
#include "game/progress/DatabaseManager.h"
#include "game/race/GameManager.h"
#include "packages/rewards/TimedRewards.h"
#include "platform/core/Engine.h"
#include "platform/runner/FieldWriter.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

using json = nlohmann::ordered_json;

class RegistryTest : public EngineTest {};

void CheckUniqueFields(const std::string& owner, const std::vector<FieldInfo>& fields, std::set<std::string>& structs) {
  std::set<std::string> seen;
  for (const FieldInfo& f : fields) {
    EXPECT_TRUE(seen.insert(f.name).second) << owner << "." << f.name << " is registered twice";
    for (const FieldType* t = f.type; t; t = t->kind == FieldKind::Array ? t->element : nullptr)
      if (t->kind == FieldKind::Struct) {
        StructInfo& si = t->structInfo();
        if (structs.insert(si.name).second) CheckUniqueFields(si.name, si.fields, structs);
      }
  }
}

TEST_F(RegistryTest, EveryNameIsUnique) {
  std::set<std::string> types, structs;
  ASSERT_GT(TypeRegistry::All().size(), 80u);
  for (const TypeInfo* t : TypeRegistry::All()) {
    EXPECT_TRUE(types.insert(t->name()).second) << "two types are named " << t->name();
    EXPECT_EQ(TypeRegistry::Find(t->name()), t);
    CheckUniqueFields(t->name(), t->ownFields(), structs);
    std::set<std::string> methods;
    for (const MethodInfo& m : t->methods_) EXPECT_TRUE(methods.insert(m.name).second) << t->name() << "." << m.name;
    for (const TypeInfo* b = t->base(); b; b = b->base()) {
      for (const FieldInfo& f : t->ownFields())
        EXPECT_EQ(b->FindField(f.name), nullptr) << t->name() << "." << f.name << " repeats a field of " << b->name();
      for (const MethodInfo& m : t->methods_)
        EXPECT_EQ(b->FindMethod(m.name), nullptr)
            << t->name() << "." << m.name << " repeats an operation of " << b->name();
    }
  }
  EXPECT_GT(structs.size(), 3u);
}

// What a type needs around it to start without an error; singletons also say what they publish.
struct Context {
  std::string objects;  // objects of the scene besides the host, as JSON array items
  std::string fields;   // the host component's fields
  std::function<Component*()> instance;
};

const std::map<std::string, Context>& Contexts() {
  static const std::map<std::string, Context> c = {
      {"DatabaseManager", {"", "{}", [] { return DatabaseManager::instance.get(); }}},
      {"SoundManager", {"", "{}", [] { return SoundManager::instance.get(); }}},
      {"TimedRewards", {"", "{}", [] { return TimedRewards::instance.get(); }}},
      {"PositionManager", {"", "{}", [] { return PositionManager::instance.get(); }}},
      {"LocalizationManager", {"", "{}", [] { return LocalizationManager::instance.get(); }}},
      // The race controller reads the selections from the store and spawns the chosen vehicle.
      {"GameManager",
       {R"({"name": "Store", "components": [{"type": "DatabaseManager"}]},)",
        R"({"vehiclesPrefabs": ["prefabs/vehicle.json"]})", [] { return GameManager::instance.get(); }}},
      {"LevelSelection", {R"({"name": "Store", "components": [{"type": "DatabaseManager"}]},)", "{}", nullptr}},
      {"MeshCollider", {"", R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [0, 1, 2]})", nullptr}},
  };
  return c;
}

// Every type that can be placed on an object is made in a scene of its own, run for a few frames
// and destroyed; it logs no error, and a singleton publishes itself and is absent once destroyed.
TEST_F(RegistryTest, EveryTypeIsCreatedAndDestroyedInAnEmptyScene) {
  WriteAsset("prefabs/vehicle.json", R"({"root": {"name": "Vehicle"}})");
  WriteAsset("data/LocalizationData.json", R"({"localizationItems": []})");
  int made = 0;
  for (const TypeInfo* t : TypeRegistry::All()) {
    if (!t->instantiable()) continue;
    SCOPED_TRACE(t->name());
    static const Context kNone{"", "{}", nullptr};
    auto it = Contexts().find(t->name());
    const Context& ctx = it == Contexts().end() ? kNone : it->second;
    std::string error;
    ASSERT_TRUE(LoadScene(R"({"objects": [)" + ctx.objects + R"({"name": "Host", "components": [{"type": ")" +
                              t->name() + R"(", "fields": )" + ctx.fields + "}]}]}",
                          &error))
        << error;
    // A handle: some types end their own object in their first frames (a shattered piece's lifetime).
    Ref<GameObject> host = GameObject::Find("Host");
    ASSERT_NE(host.get(), nullptr);
    Component* c = host->GetComponent(*t);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(&c->GetType(), t);
    Frames(3);
    if (ctx.instance) {
      EXPECT_EQ(ctx.instance(), c);
    }
    for (const std::string& l : logs) EXPECT_NE(l.rfind("error: ", 0), 0u) << l;
    logs.clear();
    if (host) Destroy(host.get());
    // Singletons moved to the persistent scene go with the rest, so that no type meets another's.
    for (GameObject* root : SceneManager::persistentScene()->rootObjects()) Destroy(root);
    Frames(1);
    std::vector<Component*> live;
    FindObjectsOfType(*t, live, true);
    EXPECT_TRUE(live.empty());
    if (ctx.instance) {
      EXPECT_EQ(ctx.instance(), nullptr);
    }
    ++made;
  }
  EXPECT_GT(made, 70);
}

// ---- Loader and writer round trip ------------------------------------------------------------

// One field's value as the loader takes it, and what the writer must give back once it is loaded.
struct Value {
  json in;
  std::function<json()> out;
};

class RoundTrip {
 public:
  // Objects the references point at: one per component type, inactive, so nothing runs on them.
  std::string Targets() const {
    std::string s;
    for (const std::string& name : targets_) {
      s += R"({"id": "T_)" + name + R"(", "name": "T_)" + name + R"(", "active": false)";
      if (name != "object") s += R"(, "components": [{"type": ")" + name + R"("}])";
      s += "},";
    }
    return s;
  }

  // A value unlike the default (which the writer gave as def); k varies it between array items.
  Value Make(const FieldType* ft, const json& def, void* defAddr, int k) {
    auto fixed = [](json j) { return Value{j, [j] { return j; }}; };
    auto floats = [&](size_t n) {
      json in = json::array();
      for (size_t i = 0; i < n; ++i) in.push_back(static_cast<float>(def[i].get<double>() + 0.25 * (k + 1) + 0.5 * i));
      return fixed(in);
    };
    switch (ft->kind) {
      case FieldKind::Int: return fixed(def.get<int>() + k + 1);
      case FieldKind::Enum: return fixed(def.get<int>() == 1 ? 0 : 1);
      case FieldKind::Float: return fixed(static_cast<float>(def.get<double>() + 0.5 * (k + 1)));
      case FieldKind::Bool: return fixed(!def.get<bool>());
      case FieldKind::String: return fixed(def.get<std::string>() + "~" + std::to_string(k));
      case FieldKind::Vector2: return floats(2);
      case FieldKind::Vector3: return floats(3);
      case FieldKind::Vector4:
      case FieldKind::Quaternion:
      case FieldKind::Color: return floats(4);
      case FieldKind::GameObjectRef: return Ref("object", "object");
      case FieldKind::ComponentRef: {
        const TypeInfo& want = ft->componentType();
        if (want.IsA(TypeOf<Transform>())) return Ref("object", "object");
        for (const TypeInfo* t : TypeRegistry::All())
          if (t->instantiable() && t->IsA(want) && t != &TypeOf<Transform>()) return Ref(t->name(), t->name());
        return Value{nullptr, [] { return RefNull(); }};
      }
      case FieldKind::AssetRef: {
        // Assets the engine makes without a file; the other kinds round-trip empty.
        static const std::map<std::string, std::string> kBuiltIn = {{"Mesh", "box"}, {"Material", "Unlit #ff3b30"}};
        std::string err;
        auto it = kBuiltIn.find(ft->assetType);
        Asset* a = it == kBuiltIn.end() ? nullptr : AssetRegistry::Load(ft->assetType, it->second, err);
        if (!a) return fixed(nullptr);
        return Value{it->second, [name = a->name()] { return json(name); }};
      }
      case FieldKind::Prefab: return fixed("prefabs/empty.json");
      case FieldKind::Array: {
        // Two items, each unlike a default-made item (read by growing the default array).
        ft->resize(defAddr, 2);
        std::vector<Value> items;
        for (int i = 0; i < 2; ++i) {
          void* at = ft->at(defAddr, static_cast<size_t>(i));
          items.push_back(Make(ft->element, FieldJson(ft->element, at), at, i));
        }
        Value v{json::array(), nullptr};
        for (auto& item : items) v.in.push_back(item.in);
        v.out = [items] {
          json a = json::array();
          for (auto& item : items) a.push_back(item.out());
          return a;
        };
        return v;
      }
      case FieldKind::Struct: {
        std::vector<std::pair<std::string, Value>> fields;
        Value v{json::object(), nullptr};
        for (const FieldInfo& f : ft->structInfo().fields) {
          void* at = f.address(defAddr);
          json d = FieldJson(f.type, at);
          fields.emplace_back(f.name, f.runtime ? fixed(d) : Make(f.type, d, at, k));
          if (!f.runtime) v.in[f.name] = fields.back().second.in;
        }
        v.out = [fields] {
          json o = json::object();
          for (auto& [name, item] : fields) o[name] = item.out();
          return o;
        };
        return v;
      }
      case FieldKind::Call: {
        // The first operation without an argument of any type that can be placed.
        for (const TypeInfo* t : TypeRegistry::All())
          if (t->instantiable())
            for (const MethodInfo& m : t->methods_)
              if (m.arg == ArgKind::None) {
                targets_.insert(t->name());
                json in = {{"target", {{"ref", "T_" + t->name()}}}, {"component", t->name()}, {"method", m.name}};
                return Value{in, [out = json{{"component", t->name()}, {"method", m.name}}] { return out; }};
              }
        return fixed(json{{"component", nullptr}, {"method", nullptr}});
      }
    }
    return fixed(nullptr);
  }

 private:
  static json RefNull() { return {{"path", nullptr}, {"alive", false}, {"active", false}}; }
  Value Ref(const std::string& target, const std::string& componentType) {
    targets_.insert(target);
    Value v;
    v.in = {{"ref", "T_" + target}};
    v.out = [target, componentType] {
      GameObject* go = nullptr;
      for (GameObject* r : SceneManager::GetActiveScene()->rootObjects())
        if (r->name() == "T_" + target) go = r;
      if (!go) return json("no target object");
      if (componentType != "object") {
        Component* c = go->GetComponent(*TypeRegistry::Find(componentType));
        if (c && c->GetType().dumpText) return json(c->GetType().dumpText(*c));
      }
      return json{{"path", go->path()}, {"alive", true}, {"active", false}};
    };
    return v;
  }
  std::set<std::string> targets_;
};

Component* Host(const TypeInfo& t) {
  for (GameObject* r : SceneManager::GetActiveScene()->rootObjects())
    if (r->name() == "Host") return r->GetComponent(t);
  return nullptr;
}

// Each type's loadable fields are all set to values unlike their defaults through a scene file,
// on an inactive object (so no call-back changes them), and read back through the trace's writer.
TEST_F(RegistryTest, EveryLoadableFieldRoundTripsThroughTheLoaderAndTheTraceWriter) {
  WriteAsset("prefabs/empty.json", R"({"root": {"name": "Empty"}})");
  int checked = 0;
  for (const TypeInfo* t : TypeRegistry::All()) {
    if (!t->instantiable()) continue;
    SCOPED_TRACE(t->name());
    const std::string host = R"({"name": "Host", "active": false, "components": [{"type": ")" + t->name() +
                             R"(", "fields": )";
    std::string error;
    ASSERT_TRUE(LoadScene(R"({"objects": [)" + host + "{}}]}]}", &error)) << error;
    Component* fresh = Host(*t);
    ASSERT_NE(fresh, nullptr);
    std::vector<const FieldInfo*> fields;
    t->AllFields(fields);
    RoundTrip trip;
    json set = json::object();
    std::vector<std::pair<const FieldInfo*, Value>> expect;
    for (const FieldInfo* f : fields) {
      if (f->runtime) continue;
      void* at = f->address(fresh);
      Value v = trip.Make(f->type, FieldJson(f->type, at), at, 0);
      set[f->name] = v.in;
      expect.emplace_back(f, std::move(v));
    }
    ASSERT_TRUE(LoadScene(R"({"objects": [)" + trip.Targets() + host + set.dump() + "}]}]}", &error, "set")) << error;
    Component* loaded = Host(*t);
    ASSERT_NE(loaded, nullptr);
    for (auto& [f, v] : expect) {
      EXPECT_EQ(FieldJson(f->type, f->address(loaded)), v.out())
          << t->name() << "." << f->name << " was set to " << v.in;
      ++checked;
    }
  }
  EXPECT_GT(checked, 400);
}

}  // namespace
}  // namespace wl::test
