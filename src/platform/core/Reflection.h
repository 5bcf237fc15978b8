// Run-time type information for components: fields by name (set by the scene loader, read by
// dumps) and operations callable by name (buttons, delayed calls, scripts).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace wl {

class Component;
class GameObject;
class Transform;
class TypeInfo;
class Behaviour;
struct StructInfo;
class Prefab;
class Asset;

enum class FieldKind {
  Int,
  Float,
  Bool,
  String,
  Enum,
  Vector2,
  Vector3,
  Vector4,
  Quaternion,
  Color,
  GameObjectRef,
  ComponentRef,
  AssetRef,
  Prefab,
  Array,
  Struct,
  Call,
};

const char* FieldKindName(FieldKind k);

// Describes one C++ field type. One static instance per type; never freed.
struct FieldType {
  FieldKind kind = FieldKind::Int;
  const TypeInfo& (*componentType)() = nullptr;  // ComponentRef target type
  const char* assetType = nullptr;               // AssetRef asset type name
  StructInfo& (*structInfo)() = nullptr;         // Struct
  const FieldType* element = nullptr;            // Array element
  size_t (*size)(const void*) = nullptr;         // Array
  void (*resize)(void*, size_t) = nullptr;       // Array
  void* (*at)(void*, size_t) = nullptr;          // Array
  void (*setRef)(void*, Object*) = nullptr;      // refs and assets
  Object* (*getRef)(const void*) = nullptr;      // refs and assets
};

struct FieldInfo {
  std::string name;
  const FieldType* type = nullptr;
  std::function<void*(void*)> address;  // owner -> field
  // Run-time state (counters, timers, references found at start): dumped like any field, but
  // the game sets it, so the scene loader refuses it.
  bool runtime = false;
};

enum class ArgKind { None, Int, Float, String };

struct Arg {
  ArgKind kind = ArgKind::None;
  int i = 0;
  float f = 0.0f;
  std::string s;
  static Arg None() { return {}; }
  static Arg Int(int v) {
    Arg a;
    a.kind = ArgKind::Int;
    a.i = v;
    return a;
  }
  static Arg Float(float v) {
    Arg a;
    a.kind = ArgKind::Float;
    a.f = v;
    return a;
  }
  static Arg String(std::string v) {
    Arg a;
    a.kind = ArgKind::String;
    a.s = std::move(v);
    return a;
  }
};

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component*, const Arg&)> invoke;
};

// A reflected operation bound to a component: what buttons and events call.
struct BoundCall {
  Ref<Component> target;
  const MethodInfo* method = nullptr;
  Arg arg;
  // Calls the operation if the target is alive. Returns false when it is not.
  bool Invoke() const;
};

struct StructInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  const FieldInfo* FindField(std::string_view n) const;
};

class TypeInfo {
 public:
  TypeInfo(std::string name, const TypeInfo* (*base)(), Component* (*factory)());
  const std::string& name() const { return name_; }
  const TypeInfo* base() const { return base_ ? base_() : nullptr; }
  bool IsA(const TypeInfo& other) const;
  bool instantiable() const { return factory_ != nullptr; }
  Component* Create() const { return factory_ ? factory_() : nullptr; }

  const FieldInfo* FindField(std::string_view n) const;    // searches bases too
  const MethodInfo* FindMethod(std::string_view n) const;  // searches bases too
  const std::vector<FieldInfo>& ownFields() const { return fields_; }
  // All fields, base classes first, in declaration order.
  void AllFields(std::vector<const FieldInfo*>& out) const;

  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
  // Optional: how a reference to a component of this type shows in dumps (a text widget as its text).
  std::string (*dumpText)(const Component&) = nullptr;
  // Which of FixedUpdate (bit 0), Update (1) and LateUpdate (2) the type overrides: the loop
  // calls only those, so a scene full of coins and props costs nothing per frame.
  unsigned updatePhases = 7;

 private:
  std::string name_;
  const TypeInfo* (*base_)();
  Component* (*factory_)();
};

class TypeRegistry {
 public:
  static void Add(TypeInfo& t);
  static const TypeInfo* Find(std::string_view name);
  static const std::vector<TypeInfo*>& All();
};

// What the registration macros and the component templates reach through, whatever access the
// class declared them under: the macros make it a friend.
struct TypeAccess {
  template <class T>
  static TypeInfo& Of() {
    return T::StaticType();
  }
  template <class T>
  using Super = typename T::Super;
  template <class T>
  using StructFn = decltype(T::StaticStruct());
};

// The type information of a component class: what GetComponent<T>() and friends look up.
template <class T>
const TypeInfo& TypeOf() {
  return TypeAccess::Of<T>();
}

namespace detail {
// A name registered twice on a type (or over a base type's) would make lookups pick one
// silently and dumps repeat a key. Registration runs in static initialisers, before any log or
// test exists, so this prints the type and the name and aborts the program.
[[noreturn]] void RefuseRegistration(const std::string& owner, const char* what, const std::string& name,
                                     const std::string& why);
}  // namespace detail

// ---- Field type deduction --------------------------------------------------------------------

template <class T>
struct FieldTypeOf;

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
  using Elem = E;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T, class = void>
struct HasStaticStruct : std::false_type {};
template <class T>
struct HasStaticStruct<T, std::void_t<TypeAccess::StructFn<T>>> : std::true_type {};

template <class T>
const FieldType* MakeScalar(FieldKind k) {
  static FieldType ft{k};
  return &ft;
}
}  // namespace detail

template <class T>
struct FieldTypeOf {
  static const FieldType* Get() {
    if constexpr (std::is_same_v<T, int>) {
      return detail::MakeScalar<T>(FieldKind::Int);
    } else if constexpr (std::is_same_v<T, float>) {
      return detail::MakeScalar<T>(FieldKind::Float);
    } else if constexpr (std::is_same_v<T, bool>) {
      return detail::MakeScalar<T>(FieldKind::Bool);
    } else if constexpr (std::is_same_v<T, std::string>) {
      return detail::MakeScalar<T>(FieldKind::String);
    } else if constexpr (std::is_enum_v<T>) {
      static_assert(sizeof(T) == sizeof(int), "reflected enums must be int-sized");
      return detail::MakeScalar<T>(FieldKind::Enum);
    } else if constexpr (std::is_same_v<T, Vector2>) {
      return detail::MakeScalar<T>(FieldKind::Vector2);
    } else if constexpr (std::is_same_v<T, Vector3>) {
      return detail::MakeScalar<T>(FieldKind::Vector3);
    } else if constexpr (std::is_same_v<T, Vector4>) {
      return detail::MakeScalar<T>(FieldKind::Vector4);
    } else if constexpr (std::is_same_v<T, Quaternion>) {
      return detail::MakeScalar<T>(FieldKind::Quaternion);
    } else if constexpr (std::is_same_v<T, Color>) {
      return detail::MakeScalar<T>(FieldKind::Color);
    } else if constexpr (std::is_same_v<T, BoundCall>) {
      return detail::MakeScalar<T>(FieldKind::Call);
    } else if constexpr (std::is_same_v<T, Prefab>) {
      return detail::MakeScalar<T>(FieldKind::Prefab);
    } else if constexpr (detail::IsRef<T>::value) {
      using Target = typename detail::IsRef<T>::Target;
      static FieldType ft = [] {
        FieldType f;
        if constexpr (std::is_same_v<Target, GameObject>) {
          f.kind = FieldKind::GameObjectRef;
        } else if constexpr (std::is_base_of_v<Asset, Target>) {
          f.kind = FieldKind::AssetRef;
          f.assetType = Target::AssetTypeName();
        } else {
          f.kind = FieldKind::ComponentRef;
          f.componentType = []() -> const TypeInfo& { return TypeOf<Target>(); };
        }
        f.setRef = [](void* a, Object* o) { *static_cast<Ref<Target>*>(a) = Ref<Target>(dynamic_cast<Target*>(o)); };
        f.getRef = [](const void* a) -> Object* { return static_cast<const Ref<Target>*>(a)->get(); };
        return f;
      }();
      return &ft;
    } else if constexpr (detail::IsVector<T>::value) {
      using E = typename detail::IsVector<T>::Elem;
      static FieldType ft = [] {
        FieldType f;
        f.kind = FieldKind::Array;
        f.element = FieldTypeOf<E>::Get();
        f.size = [](const void* v) { return static_cast<const T*>(v)->size(); };
        f.resize = [](void* v, size_t n) { static_cast<T*>(v)->resize(n); };
        f.at = [](void* v, size_t i) -> void* { return &(*static_cast<T*>(v))[i]; };
        return f;
      }();
      return &ft;
    } else if constexpr (detail::HasStaticStruct<T>::value) {
      static FieldType ft = [] {
        FieldType f;
        f.kind = FieldKind::Struct;
        f.structInfo = []() -> StructInfo& { return T::StaticStruct(); };
        return f;
      }();
      return &ft;
    } else {
      static_assert(sizeof(T) == 0, "field type not supported by reflection");
      return nullptr;
    }
  }
};

// Builder handed to a component's reflection function. Each name is checked against the names
// already registered on the type and on its base types; a repeat aborts (see RefuseRegistration).
template <class T>
class TypeBuilder {
 public:
  using Owner = T;

  TypeBuilder(std::string owner, std::vector<FieldInfo>& fields, std::vector<MethodInfo>* methods, const TypeInfo* base)
      : owner_(std::move(owner)), fields_(fields), methods_(methods), base_(base) {}

  // A field the scene files supply.
  template <class M>
  TypeBuilder& Field(const char* name, M T::*member) {
    return AddField(name, member, false);
  }
  // Run-time state: dumped, never loaded.
  template <class M>
  TypeBuilder& RuntimeField(const char* name, M T::*member) {
    return AddField(name, member, true);
  }

  // A field published under the owner's name while it lives in a part of the owner: `at` returns
  // it from the owner (for example `[](auto& o) -> auto& { return o.clock().timeLeft; }`).
  template <class F>
  TypeBuilder& FieldIn(const char* name, F at) {
    return AddFieldAt(name, at, false);
  }
  template <class F>
  TypeBuilder& RuntimeFieldIn(const char* name, F at) {
    return AddFieldAt(name, at, true);
  }

  template <class R, class C>
  TypeBuilder& Method(const char* name, R (C::*fn)()) {
    return Add(name, ArgKind::None, [fn](Component* c, const Arg&) { (static_cast<T*>(c)->*fn)(); });
  }
  template <class R, class C>
  TypeBuilder& Method(const char* name, R (C::*fn)(int)) {
    return Add(name, ArgKind::Int, [fn](Component* c, const Arg& a) { (static_cast<T*>(c)->*fn)(a.i); });
  }
  template <class R, class C>
  TypeBuilder& Method(const char* name, R (C::*fn)(float)) {
    return Add(name, ArgKind::Float, [fn](Component* c, const Arg& a) { (static_cast<T*>(c)->*fn)(a.f); });
  }
  template <class R, class C>
  TypeBuilder& Method(const char* name, R (C::*fn)(const std::string&)) {
    return Add(name, ArgKind::String, [fn](Component* c, const Arg& a) { (static_cast<T*>(c)->*fn)(a.s); });
  }
  template <class R, class C>
  TypeBuilder& Method(const char* name, R (C::*fn)(std::string)) {
    return Add(name, ArgKind::String, [fn](Component* c, const Arg& a) { (static_cast<T*>(c)->*fn)(a.s); });
  }

 private:
  template <class M>
  TypeBuilder& AddField(const char* name, M T::*member, bool runtime) {
    return AddFieldAt(
        name, [member](T& owner) -> M& { return owner.*member; }, runtime);
  }
  template <class F>
  TypeBuilder& AddFieldAt(const char* name, F at, bool runtime) {
    using M = std::remove_cvref_t<decltype(at(std::declval<T&>()))>;
    static_assert(std::is_lvalue_reference_v<decltype(at(std::declval<T&>()))>,
                  "a published field must be returned by reference");
    for (const FieldInfo& f : fields_)
      if (f.name == name) detail::RefuseRegistration(owner_, "field", name, "registered twice");
    if (base_ && base_->FindField(name))
      detail::RefuseRegistration(owner_, "field", name, "already registered on a base type");
    FieldInfo f;
    f.name = name;
    f.type = FieldTypeOf<M>::Get();
    f.address = [at](void* owner) -> void* { return &at(*static_cast<T*>(owner)); };
    f.runtime = runtime;
    fields_.push_back(std::move(f));
    return *this;
  }
  TypeBuilder& Add(const char* name, ArgKind k, std::function<void(Component*, const Arg&)> f) {
    if (!methods_) return *this;
    for (const MethodInfo& m : *methods_)
      if (m.name == name) detail::RefuseRegistration(owner_, "operation", name, "registered twice");
    if (base_ && base_->FindMethod(name))
      detail::RefuseRegistration(owner_, "operation", name, "already registered on a base type");
    methods_->push_back(MethodInfo{name, k, std::move(f)});
    return *this;
  }
  std::string owner_;
  std::vector<FieldInfo>& fields_;
  std::vector<MethodInfo>* methods_;
  const TypeInfo* base_;
};

namespace detail {
template <class T>
Component* Factory() {
  if constexpr (std::is_abstract_v<T>) {
    return nullptr;
  } else {
    return new T();
  }
}
template <class T>
constexpr unsigned UpdatePhases() {
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    using Plain = void (Behaviour::*)();
    return (std::is_same_v<decltype(&T::FixedUpdate), Plain> ? 0u : 1u) |
           (std::is_same_v<decltype(&T::Update), Plain> ? 0u : 2u) |
           (std::is_same_v<decltype(&T::LateUpdate), Plain> ? 0u : 4u);
  } else {
    return 0u;
  }
}
template <class T>
TypeInfo& DeclareType(const char* name, void (*reflect)(TypeBuilder<T>&)) {
  static TypeInfo ti(
      name, []() -> const TypeInfo* { return &TypeOf<TypeAccess::Super<T>>(); },
      std::is_abstract_v<T> ? nullptr : &Factory<T>);
  static bool done = [&] {
    ti.updatePhases = UpdatePhases<T>();
    TypeBuilder<T> b(ti.name(), ti.fields_, &ti.methods_, ti.base());
    reflect(b);
    TypeRegistry::Add(ti);
    return true;
  }();
  (void)done;
  return ti;
}
template <class T>
StructInfo& DeclareStruct(const char* name, void (*reflect)(TypeBuilder<T>&)) {
  static StructInfo si;
  static bool done = [&] {
    si.name = name;
    TypeBuilder<T> b(si.name, si.fields, nullptr, nullptr);
    reflect(b);
    return true;
  }();
  (void)done;
  return si;
}
}  // namespace detail

}  // namespace wl

// Inside a component class: declares its type information. Base is the direct base component.
// It leaves the access as it found it; TypeOf<T>() reaches the type from anywhere, T::StaticType()
// only where the macro stands under public.
#define WL_COMPONENT(T, Base)          \
  friend struct ::wl::TypeAccess;      \
  using Super = Base;                  \
  static ::wl::TypeInfo& StaticType(); \
  const ::wl::TypeInfo& GetType() const override { return T::StaticType(); }

// In the component's .cpp: registers the type and opens its reflection function body, where the
// fields and operations are declared with the macros below.
#define WL_REGISTER(T)                                                                          \
  static void wl_reflect_##T(::wl::TypeBuilder<T>& r);                                          \
  ::wl::TypeInfo& T::StaticType() { return ::wl::detail::DeclareType<T>(#T, &wl_reflect_##T); } \
  [[maybe_unused]] static const ::wl::TypeInfo& wl_registrar_##T = ::wl::TypeOf<T>();           \
  static void wl_reflect_##T([[maybe_unused]] ::wl::TypeBuilder<T>& r)

// A plain struct whose fields are reflected (nested settings such as a vehicle's tuning).
#define WL_STRUCT(T)              \
  friend struct ::wl::TypeAccess; \
  static ::wl::StructInfo& StaticStruct();

#define WL_REGISTER_STRUCT(T)                                                                         \
  static void wl_reflect_##T(::wl::TypeBuilder<T>& r);                                                \
  ::wl::StructInfo& T::StaticStruct() { return ::wl::detail::DeclareStruct<T>(#T, &wl_reflect_##T); } \
  static void wl_reflect_##T([[maybe_unused]] ::wl::TypeBuilder<T>& r)

// Inside a registration body: one line per field or operation, named by the member's own
// spelling (the names scenes, scripts and traces use).
#define WL_FIELD(member) r.Field(#member, &std::remove_reference_t<decltype(r)>::Owner::member)
#define WL_RUNTIME(member) r.RuntimeField(#member, &std::remove_reference_t<decltype(r)>::Owner::member)
#define WL_METHOD(member) r.Method(#member, &std::remove_reference_t<decltype(r)>::Owner::member)
// A field of a part of the component, published under the member's own spelling: `part` is how
// the owner reaches the part (a member or an accessor call, such as `clock()`).
#define WL_FIELD_IN(part, member) \
  r.FieldIn(                      \
      #member, [](auto& o) -> auto& { return o.part.member; })
#define WL_RUNTIME_IN(part, member) \
  r.RuntimeFieldIn(                 \
      #member, [](auto& o) -> auto& { return o.part.member; })
