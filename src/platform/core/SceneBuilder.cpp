// Building objects from parsed templates (which can no longer fail), and copying live objects.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/internal/SceneLoading.h"

namespace wl {

// Creates an object with its transform as the first component, which components_ owns. Only a root
// gets scene_ and a place in the scene's root list; a child is linked through its parent's
// transform alone.
GameObject* SceneBuilder::NewObject(const std::string& name, Transform* parent, Scene* scene, bool staged) {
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

// Builds a slice of the template's roots, clipped to those that exist: start 2 and count 5 with
// four roots builds 2 and 3. NewCtx must have sized ctx before, and component fields stay unset
// until ApplyAll runs with the same ctx.
void SceneBuilder::Build(const TemplateData& td, Transform* parent, Scene* scene, std::vector<GameObject*>& roots,
                         size_t firstRoot, size_t rootCount, Ctx& ctx) {
  for (size_t r = firstRoot; r < firstRoot + rootCount && r < td.roots.size(); ++r)
    roots.push_back(BuildNode(td, td.roots[r], parent, scene, ctx, true));
}

// Both tables are indexed like td.nodes. The context keeps a pointer to td, so the template must
// outlive it.
void SceneBuilder::NewCtx(Ctx& ctx, const TemplateData& td) {
  ctx.td = &td;
  ctx.objs.assign(td.nodes.size(), nullptr);
  ctx.comps.assign(td.nodes.size(), {});
}

GameObject* SceneBuilder::BuildNode(const TemplateData& td, int idx, Transform* parent, Scene* scene, Ctx& ctx,
                                    bool staged) {
  const TNode& n = td.nodes[idx];
  GameObject* go;
  if (n.prefab) {
    // The nested template gets a context of its own, since node indexes count per template, and
    // comes back with its fields already applied.
    go = BuildTemplate(*n.prefab, parent, scene, staged);
  } else {
    go = NewObject(n.name, parent, scene, staged);
    for (auto& tc : n.components) {
      Component* c = tc.type->Create();
      c->go_ = go;
      if (auto* b = dynamic_cast<Behaviour*>(c)) b->enabled_ = tc.enabled;
      go->components_.emplace_back(c);
      // Kept in the order of n.components, because ApplyAll pairs values with components by
      // position.
      ctx.comps[idx].push_back(c);
    }
    // Only the top of a tree carries the staged flag, so children pass false.
    for (int ch : n.children) BuildNode(td, ch, go->transform_, scene, ctx, false);
  }
  // A plain node takes all of these values. A node that places a template overrides just what it
  // states: with only hasPos set, the position changes while name, rotation and scale stay as the
  // template has them.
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

// Builds the first root only, so the template needs at least one. Applying fields before returning
// lets the overrides of an enclosing template come later and win.
GameObject* SceneBuilder::BuildTemplate(const TemplateData& td, Transform* parent, Scene* scene, bool staged) {
  Ctx ctx;
  NewCtx(ctx, td);
  GameObject* root = BuildNode(td, td.roots[0], parent, scene, ctx, staged);
  ApplyAll(ctx);
  return root;
}

// Runs once the nodes exist, so a field may refer to a node that comes later in the template.
// Nodes that were not built are skipped.
void SceneBuilder::ApplyAll(Ctx& ctx) {
  const TemplateData& td = *ctx.td;
  for (size_t i = 0; i < td.nodes.size(); ++i) {
    if (!ctx.objs[i]) continue;
    const TNode& n = td.nodes[i];
    for (size_t c = 0; c < n.components.size() && c < ctx.comps[i].size(); ++c)
      ApplyFields(n.components[c].fields, ctx.comps[i][c], ctx);
    for (auto& ov : n.overrides) {
      // An empty path means the placed object itself. A path or component type that is not found
      // drops that override silently.
      Transform* t = ov.path.empty() ? ctx.objs[i]->transform_ : ctx.objs[i]->transform_->Find(ov.path);
      if (!t) continue;
      if (Component* c = t->go_->GetComponent(*ov.type)) ApplyFields(ov.fields, c, ctx);
    }
  }
}

void SceneBuilder::ApplyFields(const TFields& fields, void* owner, Ctx& ctx) {
  for (auto& [f, v] : fields) Apply(f->type, f->address(owner), v, ctx);
}

// Turns a node index of this context into a live object, or null if any step finds nothing. refSub
// then walks down by path, which reaches objects inside a nested template that have no index here.
Object* SceneBuilder::ResolveRef(const TValue& v, const FieldType* ft, Ctx& ctx) {
  if (v.isNull || v.refNode < 0) return nullptr;
  GameObject* go = ctx.objs[v.refNode];
  if (!go) return nullptr;
  if (!v.refSub.empty()) {
    Transform* t = go->transform_->Find(v.refSub);
    if (!t) return nullptr;
    go = t->go_;
  }
  if (ft->kind == FieldKind::GameObjectRef) return go;
  // A bound call carries its target type in the value; an ordinary component field has it in the
  // field type.
  const TypeInfo& type = ft->kind == FieldKind::Call ? *v.callType : ft->componentType();
  return go->GetComponent(type);
}

void SceneBuilder::Apply(const FieldType* ft, void* addr, const TValue& v, Ctx& ctx) {
  switch (ft->kind) {
    case FieldKind::Int:
    // Enum fields are written as int, so they must have the size of one.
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
    // Uses the parsed template if there is one, otherwise the deferred reference, which is parsed
    // on first use.
    case FieldKind::Prefab: *static_cast<Prefab*>(addr) = v.prefab ? Prefab(v.prefab) : v.deferred; break;
    case FieldKind::Array:
      // Resize first: the element addresses that at() gives depend on the final storage.
      ft->resize(addr, v.items.size());
      for (size_t k = 0; k < v.items.size(); ++k) Apply(ft->element, ft->at(addr, k), v.items[k], ctx);
      break;
    case FieldKind::Struct:
      // Writes only the members the template names; the others keep their defaults.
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

// Works in three full rounds, so callbacks run by the first activation find the other roots
// already unstaged and prepared. Inactive roots are prepared but not activated.
void SceneBuilder::Activate(const std::vector<GameObject*>& roots) {
  for (GameObject* g : roots) g->staged_ = false;
  for (GameObject* g : roots) Engine::Get().PrepareHierarchy(g);
  for (GameObject* g : roots)
    if (g->activeInHierarchy()) Engine::Get().ActivateHierarchy(g);
}

// For roots only, since children hold no place in the list. from may be null, to may not, and the
// object goes to the end of its new scene's list.
void SceneBuilder::MoveRoot(GameObject* root, Scene* from, Scene* to) {
  if (from) std::erase(from->roots_, root);
  root->scene_ = to;
  to->roots_.push_back(root);
}

void SceneBuilder::Discard(const std::vector<GameObject*>& roots) {
  for (GameObject* g : roots) Engine::Get().DestroyGameObjectNow(g);
}

// ---- cloning live objects ----
GameObject* SceneBuilder::CloneTree(const GameObject* src, Transform* parent, Scene* scene,
                                    std::unordered_map<const Object*, Object*>& map) {
  GameObject* go = NewObject(src->name_, parent, scene, parent == nullptr);
  go->tag_ = src->tag_;
  go->layer_ = src->layer_;
  go->activeSelf_ = src->activeSelf_;
  Transform* t = go->transform_;
  t->localPosition_ = src->transform_->localPosition_;
  t->localRotation_ = src->transform_->localRotation_;
  t->localScale_ = src->transform_->localScale_;
  t->MarkWorldDirty();
  map[src] = go;
  map[src->transform_] = go->transform_;
  for (auto& c : src->components_) {
    // NewObject has already made the transform, and its values and map entry are set above.
    if (c.get() == src->transform_) continue;
    Component* nc = c->GetType().Create();
    if (!nc) continue;
    nc->go_ = go;
    // The cast of the source holds because both components have the same type.
    if (auto* b = dynamic_cast<Behaviour*>(nc)) b->enabled_ = static_cast<Behaviour*>(c.get())->enabled_;
    go->components_.emplace_back(nc);
    map[c.get()] = nc;
  }
  for (Transform* ch : src->transform_->children_) CloneTree(ch->go_, go->transform_, scene, map);
  return go;
}

void SceneBuilder::CopyValue(const FieldType* ft, void* dst, const void* src,
                             const std::unordered_map<const Object*, Object*>& map) {
  // References inside the copied tree move to the copies, while those to outside objects, and
  // null, stay as they are. A script pointing at its own child gets the cloned child, but one
  // pointing at another root still shares that root.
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
    // Assets are shared between original and copy, so they are not remapped.
    case FieldKind::AssetRef: ft->setRef(dst, ft->getRef(src)); break;
    case FieldKind::Prefab: *static_cast<Prefab*>(dst) = *static_cast<const Prefab*>(src); break;
    case FieldKind::Array: {
      size_t n = ft->size(src);
      ft->resize(dst, n);
      // The const_cast is there because at() takes a mutable address; the source is only read.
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
      // The whole call was copied first, with method and argument; only its target needs
      // remapping, so a call to a component in the tree reaches the copy.
      d->target = Ref<Component>(static_cast<Component*>(remap(s->target.get())));
      break;
    }
  }
}

}  // namespace wl
