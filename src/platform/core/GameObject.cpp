/*
 * Keeps the object tree of parents and children, works out world poses from local ones, and turns
 * changes of activity into engine and life-cycle calls. A transform holds its local pose as the
 * source of truth; the world matrix and rotation are caches, marked dirty downwards on a change
 * and rebuilt upwards on a read. Activity is not cached: it is worked out by walking to the root,
 * so SetActive and SetParent compare it before and after their change and tell the engine only
 * when it flipped. Routines and delayed calls are passed on to the Scheduler, with the behaviour
 * as their owner.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Guarded.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/core/internal/SceneLoading.h"

namespace wl {

// ---- Component / Behaviour ----

TypeInfo& Component::StaticType() {
  static TypeInfo t("Component", nullptr, nullptr);
  // A function-local static is initialised once, so the type is added to the registry on the first
  // call only.
  static bool reg = (TypeRegistry::Add(t), true);
  (void)reg;
  return t;
}

Transform* Component::transform() const { return go_ ? go_->transform() : nullptr; }
const std::string& Component::name() const {
  // The result is a reference, so the fallback for a component without an object has to outlive
  // the call.
  static const std::string empty;
  return go_ ? go_->name() : empty;
}
const std::string& Component::tag() const {
  static const std::string empty;
  return go_ ? go_->tag() : empty;
}
bool Component::CompareTag(std::string_view t) const { return go_ && go_->CompareTag(t); }

TypeInfo& Behaviour::StaticType() {
  // The base type is given as a function, so it is looked up when asked for and not while this
  // static is being built.
  static TypeInfo t(
      "Behaviour", []() -> const TypeInfo* { return &Component::StaticType(); }, nullptr);
  static bool reg = (TypeRegistry::Add(t), true);
  (void)reg;
  return t;
}

Behaviour::~Behaviour() = default;

bool Behaviour::isActiveAndEnabled() const { return enabled_ && go_ && go_->activeInHierarchy(); }

// Before Awake, or once destruction is requested, only the flag is stored. Otherwise OnEnable and
// OnDisable are delivered in pairs, tracked by enabledEffective_ and not by enabled_, because a
// behaviour can be switched on while its object is inactive.
void Behaviour::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (!go_ || !awoken_ || destroyRequested()) return;
  Engine& eng = Engine::Get();
  if (e) {
    if (!enabledEffective_ && go_->activeInHierarchy()) {
      // Set before the callback, so a nested SetEnabled inside OnEnable sees the state as
      // delivered and does not deliver it twice.
      enabledEffective_ = true;
      eng.NotifyEnabled(this);
      OnEnable();
    }
  } else if (enabledEffective_) {
    enabledEffective_ = false;
    eng.NotifyDisabled(this);
    OnDisable();
  }
}

Coroutine Behaviour::StartCoroutine(Routine r) {
  if (!go_ || !go_->activeInHierarchy()) {
    Debug::LogWarning("StartCoroutine on inactive object " + go_->name() + " ignored");
    return {};
  }
  return Scheduler::Get().Start(this, std::move(r));
}
void Behaviour::StopCoroutine(Coroutine c) { Scheduler::Get().Stop(c); }
void Behaviour::StopAllCoroutines() { Scheduler::Get().StopAll(this); }
// A single call goes through the same Scheduler entry as a repeating one, with a rate of 0.
void Behaviour::Invoke(std::string_view m, float delay) { Scheduler::Get().Invoke(this, m, delay, 0.0f); }
void Behaviour::InvokeRepeating(std::string_view m, float delay, float rate) {
  Scheduler::Get().Invoke(this, m, delay, rate);
}
// A null name stands for no particular method; the overload below passes the address of its name
// instead.
void Behaviour::CancelInvoke() { Scheduler::Get().CancelInvoke(this, nullptr); }
void Behaviour::CancelInvoke(std::string_view m) { Scheduler::Get().CancelInvoke(this, &m); }
bool Behaviour::IsInvoking(std::string_view m) const { return Scheduler::Get().IsInvoking(this, m); }

// ---- Transform ----

WL_REGISTER(Transform) {}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* p) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == p) return true;
  return false;
}

// Sums the counters up to the root, so moving an ancestor changes the result without anything
// being written to its descendants. With counters 2 here and 5 on the parent it gives 7, and 8
// after either one moves.
uint32_t Transform::version() const {
  uint32_t v = 0;
  for (const Transform* t = this; t; t = t->parent_) v += t->version_;
  return v;
}

// Sets its own flag before descending. Children already dirty are skipped, since everything below
// them is dirty too.
void Transform::MarkWorldDirty() const {
  worldDirty_ = true;
  for (const Transform* c : children_)
    if (!c->worldDirty_) c->MarkWorldDirty();
}

void Transform::RefreshWorld() const {
  if (!worldDirty_) return;
  const Matrix4x4 m = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  if (parent_) {
    // The parent has to be current before its matrix is used. The recursion ends at the first
    // clean ancestor, whose own ancestors are clean as well.
    parent_->RefreshWorld();
    world_ = parent_->world_ * m;
  } else {
    world_ = m;
  }
  worldDirty_ = false;
  // Most refreshed transforms are only drawn (their matrix): the rotation waits to be asked for.
  rotationDirty_ = true;
}

// Needs only the parent's matrix, so reading a position does not rebuild this transform's own.
Vector3 Transform::position() const {
  if (!parent_) return localPosition_;
  parent_->RefreshWorld();
  return parent_->world_.MultiplyPoint3x4(localPosition_);
}
void Transform::SetPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Touch();
}
Quaternion Transform::rotation() const {
  // Must come first: a moved ancestor sets only worldDirty_, and it is this refresh that turns it
  // into rotationDirty_.
  RefreshWorld();
  if (rotationDirty_) {
    // The parent is clean here, so its rotation is the one it had when this matrix was made.
    worldRotation_ = parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
    rotationDirty_ = false;
  }
  return worldRotation_;
}
void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent times local, so the local one is the parent's inverse times q.
  // Normalizing keeps rounding errors from building up over repeated calls.
  localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
  Touch();
}
// Multiplies the scales axis by axis and takes no account of rotations in between: a local 2 under
// a parent of 3 gives 6.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s = Vector3::Scale(s, t->localScale_);
  return s;
}
Matrix4x4 Transform::localToWorldMatrix() const {
  RefreshWorld();
  return world_;
}

void Transform::Translate(const Vector3& v, Space space) {
  SetPosition(position() + (space == Space::Self ? TransformDirection(v) : v));
}
void Transform::Rotate(const Vector3& e, Space space) {
  // Multiplying on the right turns about the object's own axes, multiplying on the left about the
  // world's.
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * Quaternion::Euler(e));
  else
    SetRotation(Quaternion::Euler(e) * rotation());
}
void Transform::Rotate(const Vector3& axis, float angle, Space space) {
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
  else
    SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
  Quaternion q = Quaternion::AngleAxis(angle, axis);
  // Swings the offset from the point, then turns the object by the same amount. Half a turn about
  // the up axis through the origin takes (1, 0, 0) to (-1, 0, 0).
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}
void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
  if (target) LookAt(target->position(), worldUp);
}
void Transform::LookAt(const Vector3& point, const Vector3& worldUp) {
  Vector3 d = point - position();
  // The limit is on the squared length, so a target closer than about 1e-6 gives no usable
  // direction and the rotation is left alone.
  if (d.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(d, worldUp));
}

// Takes one name per round: "A/B" looks for A among the children, then for B among A's. The first
// child with a matching name is followed without going back to try a namesake. Inactive objects
// are found too, and an empty path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->go_->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = parent_ ? &parent_->children_ : nullptr;
  if (!list) {
    // Roots have no parent list, so their place is looked up in the scene's list of roots.
    Scene* s = go_->scene();
    if (!s) return 0;
    auto it = std::find(s->roots_.begin(), s->roots_.end(), go_);
    return it == s->roots_.end() ? 0 : static_cast<int>(it - s->roots_.begin());
  }
  auto it = std::find(list->begin(), list->end(), this);
  return static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int i) {
  if (!parent_) return;
  auto& v = parent_->children_;
  auto it = std::find(v.begin(), v.end(), this);
  if (it == v.end()) return;
  v.erase(it);
  // Clamped after the removal, so i is the final index: in [a, b, c], moving a to 2 leaves [b, c]
  // and then gives [b, c, a].
  i = std::clamp(i, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + i, this);
}
void Transform::SetAsLastSibling() {
  // The count is one past the last index; SetSiblingIndex clamps it once this child is taken out.
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == parent_) return;
  // Refused because a cycle would make every walk to the root endless. IsChildOf counts a
  // transform as its own child, so parenting to itself is caught here too.
  if (p && p->IsChildOf(this)) {
    Debug::LogError("SetParent: " + go_->name() + " cannot be parented under its own child");
    return;
  }
  // Activity, world pose and scene are all read through the parent chain, so they must be taken
  // before the link changes.
  const bool wasActive = go_->activeInHierarchy();
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  Scene* scene = go_->scene();
  if (parent_) {
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  } else if (scene) {
    auto& r = scene->roots_;
    r.erase(std::remove(r.begin(), r.end(), go_), r.end());
  }
  parent_ = p;
  if (p) {
    p->children_.push_back(this);  // the scene follows the new root
  } else {
    Scene* target = scene ? scene : SceneManager::GetActiveScene();
    // A child's own scene_ is not consulted while it has a parent, so it has to be set when the
    // object becomes a root.
    go_->scene_ = target;
    if (target) target->roots_.push_back(go_);
  }
  if (worldPositionStays) {
    localPosition_ = p ? p->InverseTransformPoint(wp) : wp;
    localRotation_ = (p ? Quaternion::Inverse(p->rotation()) * wr : wr).normalized();
    Vector3 ps = p ? p->lossyScale() : Vector3::one();
    // Undoes the new parent's scale per axis: a world scale of 6 under a parent of 3 becomes a
    // local 2. An axis on which the parent is 0 cannot be divided and takes the world value.
    localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
  }
  // Needed even when the local values are kept, because the new parent alone changes the world
  // matrix of this transform and those below.
  Touch();
  const bool nowActive = go_->activeInHierarchy();
  // Moving between an active and an inactive parent switches the whole subtree, though no
  // activeSelf_ changed.
  if (wasActive != nowActive) {
    if (nowActive)
      Engine::Get().ActivateHierarchy(go_);
    else
      Engine::Get().DeactivateHierarchy(go_);
  }
}

// ---- GameObject ----

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
  // Stays null under a parent, since a child's scene is found through its root.
  Scene* scene = nullptr;
  if (!parent) {
    scene = SceneManager::GetActiveScene();
    if (!scene) scene = SceneManager::persistentScene();
  }
  return SceneBuilder::NewObject(name, parent, scene, false);
}

GameObject::~GameObject() = default;

Scene* GameObject::scene() const {
  const Transform* r = transform_ ? transform_->root() : nullptr;
  return r ? r->go_->scene_ : scene_;
}

bool GameObject::activeInHierarchy() const {
  // One inactive or staged ancestor is enough to make the object inactive.
  for (const GameObject* g = this; g; g = g->transform_->parent_ ? g->transform_->parent_->go_ : nullptr) {
    if (!g->activeSelf_ || g->staged_) return false;
  }
  return true;
}

void GameObject::SetActive(bool a) {
  if (activeSelf_ == a) return;
  const bool was = activeInHierarchy();
  activeSelf_ = a;
  auto& ev = EngineEvents::Get();
  // The path is built only when someone listens, which saves the string work on ordinary switches.
  if (!ev.activeChanged.empty() && !staged_) {
    std::string p = path();
    for (auto& f : ev.activeChanged) f(p, a);
  }
  // Worked out after the listeners have run, so it includes whatever they changed. Under an
  // inactive parent both values are false and nothing is delivered.
  const bool now = activeInHierarchy();
  if (was == now) return;
  if (now)
    Engine::Get().ActivateHierarchy(this);
  else
    Engine::Get().DeactivateHierarchy(this);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.instantiable()) {
    Debug::LogError("AddComponent: " + type.name() + " cannot be created");
    return nullptr;
  }
  // An object has one transform, so asking for another returns the existing one.
  if (&type == &Transform::StaticType()) return transform_;
  Component* c = type.Create();
  // The owner is set before any callback, as Prepare and Awake may use the object.
  c->go_ = this;
  components_.emplace_back(c);
  if (auto* b = dynamic_cast<Behaviour*>(c)) Guarded(b, "Prepare", [b] { b->Prepare(); });
  // On an inactive object only Prepare runs here, and awoken_ stays false.
  if (auto* b = dynamic_cast<Behaviour*>(c); b && activeInHierarchy()) {
    Engine& e = Engine::Get();
    // Set before Awake so that SetEnabled called inside it takes full effect.
    b->awoken_ = true;
    e.RegisterAwake(b);
    b->Awake();
    // Awake may have disabled, destroyed or deactivated the behaviour, or already caused OnEnable
    // through SetEnabled, so each is checked again.
    if (b->enabled_ && !b->destroyRequested() && activeInHierarchy() && !b->enabledEffective_) {
      b->enabledEffective_ = true;
      e.NotifyEnabled(b);
      b->OnEnable();
    }
  }
  return c;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
  // Components waiting for destruction stay in the list until they are freed, but are treated as
  // gone.
  for (auto& c : components_)
    if (c && !c->destroyRequested() && c->GetType().IsA(type)) return c.get();
  return nullptr;
}

Component* GameObject::GetComponentInChildren(const TypeInfo& type, bool includeInactive) const {
  // Checks this object first and then goes depth first, so a component on the object itself wins
  // over one below it.
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (Component* c = GetComponent(type)) return c;
  for (Transform* ch : transform_->children_) {
    if (Component* c = ch->go_->GetComponentInChildren(type, includeInactive)) return c;
  }
  return nullptr;
}

void GameObject::CollectInChildren(const TypeInfo& type, bool inactive, std::vector<Component*>& out) const {
  if (!inactive && !activeInHierarchy()) return;
  for (auto& c : components_)
    if (c && !c->destroyRequested() && c->GetType().IsA(type)) out.push_back(c.get());
  for (Transform* ch : transform_->children_) ch->go_->CollectInChildren(type, inactive, out);
}

Component* GameObject::GetComponentInParent(const TypeInfo& type) const {
  for (const Transform* t = transform_; t; t = t->parent_)
    if (Component* c = t->go_->GetComponent(type)) return c;
  return nullptr;
}

std::string GameObject::path() const {
  std::vector<const GameObject*> chain;
  // Collected from leaf to root, then joined in reverse to give "A/B/C".
  for (const Transform* t = transform_; t; t = t->parent_) chain.push_back(t->go_);
  std::string p;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!p.empty()) p += '/';
    p += (*it)->name_;
  }
  return p;
}

namespace {
GameObject* FindIn(GameObject* go, std::string_view name) {
  // An inactive object hides its whole subtree, so the descent stops here.
  if (!go->activeInHierarchy()) return nullptr;
  if (go->name() == name) return go;
  for (Transform* c : go->transform()->children())
    if (GameObject* f = FindIn(c->gameObject(), name)) return f;
  return nullptr;
}
void TagIn(GameObject* go, std::string_view tag, std::vector<GameObject*>& out) {
  if (!go->activeInHierarchy()) return;
  // An object about to be destroyed is left out, but its children are still visited.
  if (go->CompareTag(tag) && !go->destroyRequested()) out.push_back(go);
  for (Transform* c : go->transform()->children()) TagIn(c->gameObject(), tag, out);
}
}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
  size_t slash = nameOrPath.find('/');
  for (Scene* s : Engine::Get().loadedScenes()) {
    for (GameObject* r : s->rootObjects()) {
      if (slash != std::string_view::npos) {
        // The first name must match a root and the rest is resolved below it. When the result is
        // missing or inactive, the search goes on with the next root.
        if (r->name() != nameOrPath.substr(0, slash)) continue;
        Transform* t = r->transform()->Find(nameOrPath.substr(slash + 1));
        if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
      } else if (GameObject* f = FindIn(r, nameOrPath)) {
        return f;
      }
    }
  }
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  std::vector<GameObject*> v;
  FindGameObjectsWithTag(tag, v);
  return v.empty() ? nullptr : v.front();
}

// Appends to out without clearing it, scene by scene and depth first within each root.
void GameObject::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) {
  for (Scene* s : Engine::Get().loadedScenes())
    for (GameObject* r : s->rootObjects()) TagIn(r, tag, out);
}

}  // namespace wl
