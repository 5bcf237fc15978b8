/*
 * Looks up component types, their fields and their operations by name at run time. Types enter a
 * shared registry through TypeRegistry::Add, and Find returns them by name. From a TypeInfo,
 * lookups walk the chain of base types, and a method found that way can be bound to a component
 * and run through BoundCall.
 */
#include "platform/core/Reflection.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/core/GameObject.h"

namespace wl {

const char* FieldKindName(FieldKind k) {
  switch (k) {
    case FieldKind::Int: return "int";
    case FieldKind::Float: return "float";
    case FieldKind::Bool: return "bool";
    case FieldKind::String: return "string";
    case FieldKind::Enum: return "enum";
    case FieldKind::Vector2: return "Vector2";
    case FieldKind::Vector3: return "Vector3";
    case FieldKind::Vector4: return "Vector4";
    case FieldKind::Quaternion: return "Quaternion";
    case FieldKind::Color: return "Color";
    case FieldKind::GameObjectRef: return "object reference";
    case FieldKind::ComponentRef: return "component reference";
    case FieldKind::AssetRef: return "asset reference";
    case FieldKind::Prefab: return "template reference";
    case FieldKind::Array: return "array";
    case FieldKind::Struct: return "struct";
    case FieldKind::Call: return "call";
  }
  return "?";
}

void detail::RefuseRegistration(const std::string& owner, const char* what, const std::string& name,
                                const std::string& why) {
  std::fprintf(stderr, "reflection: %s: %s '%s' %s\n", owner.c_str(), what, name.c_str(), why.c_str());
  // Flushed explicitly because abort need not flush open streams.
  std::fflush(stderr);
  std::abort();
}

bool BoundCall::Invoke() const {
  Component* c = target.get();
  // An unset method also returns false, so false does not prove the target is gone.
  if (!c || !method) return false;
  method->invoke(c, arg);
  return true;
}

const FieldInfo* StructInfo::FindField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

TypeInfo::TypeInfo(std::string name, const TypeInfo* (*base)(), Component* (*factory)())
    : name_(std::move(name)), base_(base), factory_(factory) {}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base())
    if (t == &other) return true;
  return false;
}

// The type's own fields are searched before its bases. The pointer aims into a vector, so adding
// fields later can invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (auto& f : t->fields_)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (auto& m : t->methods_)
      if (m.name == n) return &m;
  return nullptr;
}

void TypeInfo::AllFields(std::vector<const FieldInfo*>& out) const {
  if (const TypeInfo* b = base()) b->AllFields(out);
  for (auto& f : fields_) out.push_back(&f);
}

namespace {
struct Types {
  // The transparent comparator lets Find search with a string_view without building a string.
  std::map<std::string, TypeInfo*, std::less<>> byName;
  std::vector<TypeInfo*> all;
};
Types& T() {
  // Built on first use, so types registered from static initialisers find it ready whatever order
  // those run in.
  static Types t;
  return t;
}
}  // namespace

void TypeRegistry::Add(TypeInfo& t) {
  auto& r = T();
  auto [it, inserted] = r.byName.emplace(t.name(), &t);
  // Adding the same TypeInfo again is harmless; only a different one under the same name aborts.
  if (!inserted && it->second != &t)
    detail::RefuseRegistration(t.name(), "type", t.name(), "registered by two classes");
  if (inserted) r.all.push_back(&t);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto& r = T();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

const std::vector<TypeInfo*>& TypeRegistry::All() { return T().all; }

}  // namespace wl
