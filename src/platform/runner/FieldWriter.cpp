// Reflected fields as the trace writes them.
#include "platform/runner/FieldWriter.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace wl {

using json = nlohmann::ordered_json;

namespace {

// Accepts an object, a component, which stands for the object it sits on, or null. The casts give
// null for a null pointer, so an empty reference takes the path that reports it as not alive.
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

// addr is cast according to ft->kind without a check, so it must point to a value of exactly that
// type. Arrays and structs recurse into their elements.
json FieldJson(const FieldType* ft, void* addr) {
  switch (ft->kind) {
    case FieldKind::Int:
    // Enums are read through an int pointer, so a reflected enum needs int as its underlying type,
    // as TextAnchor has.
    case FieldKind::Enum: return *static_cast<int*>(addr);
    // The JSON library holds numbers as double, so 0.1f is written as 0.10000000149011612; an
    // infinity or NaN is written as null.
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
      // A type can supply its own text, as TextMesh does. A null reference has no type to ask and
      // falls through to RefJson.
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
      // Starting from an explicit object makes a struct without fields come out as {} and not
      // null. Keys keep the order of the field list.
      json obj = json::object();
      for (auto& f : ft->structInfo().fields) obj[f.name] = FieldJson(f.type, f.address(addr));
      return obj;
    }
    case FieldKind::Call: {
      auto* bc = static_cast<BoundCall*>(addr);
      json obj;
      Component* t = bc->target.get();
      // Target and method are tested separately, so a half-bound call still shows the part it has.
      obj["component"] = t ? json(t->GetType().name()) : json(nullptr);
      obj["method"] = bc->method ? json(bc->method->name) : json(nullptr);
      return obj;
    }
  }
  return nullptr;
}

}  // namespace wl
