// Game objects, transforms, components and behaviours.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"

namespace wl {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;

enum class Space { Self, World };

class Component : public Object {
 public:
  using Super = Component;
  static TypeInfo& StaticType();
  virtual const TypeInfo& GetType() const = 0;

  GameObject* gameObject() const { return go_; }
  Transform* transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

 protected:
  friend class GameObject;
  friend class Engine;
  friend class SceneBuilder;
  friend class UISystem;
  GameObject* go_ = nullptr;
  // Which of the UI's interfaces this component implements, found once by the UI system when the
  // component first joins a canvas walk (0: not looked at yet), so the walk casts nothing.
  uint8_t uiKinds_ = 0;
};

// A component with an enable switch and the life-cycle call-backs.
class Behaviour : public Component {
 public:
  using Super = Component;
  static TypeInfo& StaticType();
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const;

  // Life-cycle, called by the engine.
  // Once, when the object has just been made (scene load, Instantiate, AddComponent), switched
  // off or not, after its fields are set and before any Awake: reserve here what the component
  // will need when it is first switched on, so that moment allocates nothing.
  virtual void Prepare() {}
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Rendering call-backs for components on a camera's object, and the IK pass of an animator.
  virtual void OnPreRender() {}
  virtual void OnPostRender() {}
  virtual void OnWillRenderObject() {}
  virtual void OnAnimatorIK(int /*layer*/) {}

  // Routines stop when the object is deactivated or destroyed (not when the behaviour is disabled).
  Coroutine StartCoroutine(Routine r);
  void StopCoroutine(Coroutine c);
  void StopAllCoroutines();

  // Delayed calls of reflected operations by name, in game time.
  // Operation names are looked up, not kept, so passing a literal allocates nothing.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;

 private:
  friend class Engine;
  friend class GameObject;
  friend class SceneBuilder;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledEffective_ = false;  // OnEnable delivered and OnDisable not yet
  bool pendingStart_ = false;
  int32_t updateIndex_ = -1;  // slot in the engine's enabled list
  uint8_t updatePhases_ = 7;  // per-frame calls its type overrides (see TypeInfo::updatePhases)
};

class Transform : public Component {
 public:
  WL_COMPONENT(Transform, Component)
  Transform* parent() const { return parent_; }
  void SetParent(Transform* p, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return (i >= 0 && i < childCount()) ? children_[i] : nullptr; }
  // Finds a descendant by name or by a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  Transform* root() const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* p) const;

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Touch();
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = q.normalized();
    Touch();
  }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Touch();
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
  }
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
  Vector3 InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }

  void Translate(const Vector3& v, Space space = Space::Self);
  void Rotate(const Vector3& euler, Space space = Space::Self);
  void Rotate(const Vector3& axis, float angle, Space space = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float angle);
  void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up());
  void LookAt(const Vector3& point, const Vector3& worldUp = Vector3::up());

  // Bumped whenever this transform or an ancestor moves; physics uses it to follow kinematic bodies.
  uint32_t version() const;

  const std::vector<Transform*>& children() const { return children_; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class SceneBuilder;
  void Touch() {
    ++version_;
    if (!worldDirty_) MarkWorldDirty();
  }
  // The world matrix and rotation are kept until this transform or an ancestor changes. A clean
  // transform always has clean ancestors, so marking stops at the first already-dirty child.
  void MarkWorldDirty() const;
  void RefreshWorld() const;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  uint32_t version_ = 0;
  mutable bool worldDirty_ = true;
  mutable bool rotationDirty_ = true;  // the world rotation is worked out when first asked for
  mutable Matrix4x4 world_;
  mutable Quaternion worldRotation_;
};

class GameObject : public Object {
 public:
  // Creates an empty object under parent, else as a root of the active scene (the persistent one
  // when none is active).
  static GameObject* Create(const std::string& name, Transform* parent = nullptr);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool a);

  Transform* transform() const { return transform_; }
  Scene* scene() const;

  Component* AddComponent(const TypeInfo& type);
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(TypeOf<T>()));
  }
  Component* GetComponent(const TypeInfo& type) const;
  template <class T>
  T* GetComponent() const {
    return static_cast<T*>(GetComponent(TypeOf<T>()));
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (c && !c->destroyRequested() && c->GetType().IsA(TypeOf<T>())) out.push_back(static_cast<T*>(c.get()));
  }
  Component* GetComponentInChildren(const TypeInfo& type, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return static_cast<T*>(GetComponentInChildren(TypeOf<T>(), includeInactive));
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    std::vector<Component*> all;
    CollectInChildren(TypeOf<T>(), includeInactive, all);
    for (Component* c : all) out.push_back(static_cast<T*>(c));
  }
  // Calls f(T*) for every component of type T here and below, without allocating.
  template <class T, class F>
  void ForEachComponentInChildren(F&& f, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (c && !c->destroyRequested() && c->GetType().IsA(TypeOf<T>())) f(static_cast<T*>(c.get()));
    for (Transform* ch : transform_->children()) ch->gameObject()->ForEachComponentInChildren<T>(f, includeInactive);
  }
  Component* GetComponentInParent(const TypeInfo& type) const;
  template <class T>
  T* GetComponentInParent() const {
    return static_cast<T*>(GetComponentInParent(TypeOf<T>()));
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Path from the scene root, names joined by '/'.
  std::string path() const;

  // Finds an active object by name (or a path "A/B/C" from a root) in the loaded scenes.
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out);

 private:
  friend class Engine;
  friend class Transform;
  friend class SceneBuilder;
  GameObject() = default;
  void CollectInChildren(const TypeInfo& t, bool inactive, std::vector<Component*>& out) const;

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool staged_ = false;  // built by an asynchronous load, not yet activated
  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;  // set on roots; children use their root's
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return go_ ? go_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return go_ ? go_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
  return go_ ? go_->GetComponentInParent<T>() : nullptr;
}

}  // namespace wl
