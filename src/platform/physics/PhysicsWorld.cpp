#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"

namespace wl::physics_detail {

namespace {

constexpr float kMinExtent = 1e-3f;

uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (static_cast<uint64_t>(a) << 32) | b : (static_cast<uint64_t>(b) << 32) | a;
}

btTransform PoseOf(const Transform* t) { return btTransform(ToBt(t->rotation()), ToBt(t->position())); }

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Pose of a collider's shape in the world: its transform, moved by the scaled centre offset.
btTransform ShapePose(const Transform* t, const Vector3& center, const Vector3& scale, const ColliderShape& desc) {
  btTransform pose = PoseOf(t);
  if (desc.kind != ColliderShape::Kind::Mesh) pose.setOrigin(pose * ToBt(Vector3::Scale(center, scale)));
  return pose;
}

// Edits that a rebuild of the collider's Bullet object handles rather than an in-place update.
bool NeedsRebuild(const ColliderRec* r, const Collider* c) {
  if (c->isTrigger != r->trigger || c->gameObject()->layer() != r->layer) return true;
  const ColliderShape d = c->shape();
  if (d.direction != r->desc.direction) return true;
  return d.kind == ColliderShape::Kind::Mesh && static_cast<const MeshCollider*>(c)->meshRevision() != r->meshRevision;
}

bool IsFiniteVec(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinitePose(const Transform* t) {
  const Quaternion q = t->rotation();
  return IsFiniteVec(t->position()) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
         std::isfinite(q.w);
}

class LayerFilter : public btOverlapFilterCallback {
 public:
  explicit LayerFilter(const World* w) : w_(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return w_->PairWanted(static_cast<const btCollisionObject*>(p0->m_clientObject),
                          static_cast<const btCollisionObject*>(p1->m_clientObject));
  }

 private:
  const World* w_;
};

template <class F>
void Guarded(Behaviour* b, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& ex) {
    Debug::LogError(b->GetType().name() + "." + what + " failed: " + ex.what());
  }
}

void CollectReceivers(Collider* c, Rigidbody* rb, std::vector<Ref<Behaviour>>& out) {
  out.clear();
  auto add = [&](GameObject* go) {
    for (auto& comp : go->components())
      if (auto* b = dynamic_cast<Behaviour*>(comp.get())) out.emplace_back(b);
  };
  add(c->gameObject());
  if (rb && rb->gameObject() != c->gameObject()) add(rb->gameObject());
}

[[maybe_unused]] const bool kRegistered = (Engine::Get().AddSystem(&World::Get()), true);

}  // namespace

World& World::Get() {
  static World w;
  return w;
}

// ---- life of the world ----------------------------------------------------------------------

void World::EngineStarted() {
  FreeAll();
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ =
      std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  filter_ = std::make_unique<LayerFilter>(this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Static colliders only need new bounds when they move, which Sync tells the world itself.
  world_->setForceUpdateAllAabbs(false);
  gravity_ = {0, -19.62f, 0};
  world_->setGravity(ToBt(gravity_));
  std::fill(std::begin(ignore_), std::end(ignore_), 0u);
  // Room for a course's worth of contacts, so steady play never grows these.
  PregrowCaches();
  touching_.reserve(256);
  current_.reserve(256);
  previous_.reserve(256);
  events_.reserve(128);
  receiversA_.reserve(32);
  receiversB_.reserve(32);
  detachScratch_.reserve(64);
}

void World::EngineStopping() { FreeAll(); }

// Bullet's pair cache and manifold list double as they fill. Growing them once here means a race
// never allocates in the middle of a step when more things than ever before touch at once.
void World::PregrowCaches() {
  btSphereShape sphere(1.0f);
  btCollisionObject dummy;
  dummy.setCollisionShape(&sphere);
  std::vector<btBroadphaseProxy> proxies(48);
  for (size_t i = 0; i < proxies.size(); ++i) {
    proxies[i].m_clientObject = &dummy;
    proxies[i].m_uniqueId = 1000000 + static_cast<int>(i);
  }
  btOverlappingPairCache* cache = world_->getPairCache();
  pregrowing_ = true;
  for (size_t i = 0; i < proxies.size(); ++i)
    for (size_t j = i + 1; j < proxies.size(); ++j) cache->addOverlappingPair(&proxies[i], &proxies[j]);
  for (size_t i = 0; i < proxies.size(); ++i)
    for (size_t j = i + 1; j < proxies.size(); ++j)
      cache->removeOverlappingPair(&proxies[i], &proxies[j], dispatcher_.get());
  pregrowing_ = false;
  std::vector<btPersistentManifold*> manifolds;
  for (int i = 0; i < 512; ++i) manifolds.push_back(dispatcher_->getNewManifold(&dummy, &dummy));
  for (btPersistentManifold* m : manifolds) dispatcher_->releaseManifold(m);
}

void World::FreeAll() {
  for (auto& r : colliders_) {
    if (world_ && r->object && r->built) world_->removeCollisionObject(r->object.get());
    if (r->owner) r->owner->rec_ = nullptr;
  }
  for (auto& b : bodies_) {
    if (world_ && b->inWorld) world_->removeRigidBody(b->body.get());
    if (b->owner) b->owner->rec_ = nullptr;
  }
  colliders_.clear();
  bodies_.clear();
  waters_.clear();
  touching_.clear();
  current_.clear();
  previous_.clear();
  events_.clear();
  receiversA_.clear();
  receiversB_.clear();
  world_.reset();
  filter_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
  dirty_ = false;
  refilter_ = false;
}

// ---- component hooks --------------------------------------------------------------------------

// Every collider is known from the moment it exists, even on an object that starts switched off,
// so a checkpoint shown for the first time mid-race finds its Bullet object already made.
void World::ColliderCreated(Collider* c) {
  ColliderChanged(c);
  c->rec_->prebuild = true;
}

void World::ColliderChanged(Collider* c) {
  if (!c->rec_) {
    auto r = std::make_unique<ColliderRec>();
    r->owner = c;
    r->id = nextId_++;
    c->rec_ = r.get();
    colliders_.push_back(std::move(r));
  }
  dirty_ = true;
}

void World::ColliderGone(Collider* c) {
  if (c->rec_) {
    c->rec_->owner = nullptr;
    c->rec_ = nullptr;
  }
  dirty_ = true;
}

void World::BodyChanged(Rigidbody* rb) {
  if (!rb->rec_) {
    auto b = std::make_unique<BodyRec>();
    // Room for a prop's parts now, so attaching them when it is switched on allocates nothing.
    b->solids.reserve(4);
    b->triggers.reserve(2);
    b->owner = rb;
    b->id = nextId_++;
    rb->rec_ = b.get();
    bodies_.push_back(std::move(b));
  }
  dirty_ = true;
}

void World::BodyGone(Rigidbody* rb) {
  if (rb->rec_) {
    rb->rec_->owner = nullptr;
    rb->rec_ = nullptr;
  }
  dirty_ = true;
}

void World::WaterEnabled(Water* w) {
  std::erase(waters_, w);
  waters_.push_back(w);
}
void World::WaterDisabled(Water* w) { std::erase(waters_, w); }

btRigidBody* World::LiveBody(const Rigidbody* rb) const {
  return rb->rec_ && rb->rec_->inWorld ? rb->rec_->body.get() : nullptr;
}

Rigidbody* World::AttachedBody(const Collider* c) const {
  return c->rec_ && c->rec_->body ? c->rec_->body->owner : nullptr;
}

int World::bodyCount() const {
  int n = 0;
  for (auto& b : bodies_) n += b->inWorld ? 1 : 0;
  return n;
}
int World::colliderObjectCount() const {
  int n = 0;
  for (auto& r : colliders_) n += r->built ? 1 : 0;
  return n;
}

// ---- settings ---------------------------------------------------------------------------------

void World::SetGravity(const Vector3& g) {
  gravity_ = g;
  if (world_) world_->setGravity(ToBt(g));
  for (auto& b : bodies_)
    if (b->body && !b->kinematic) b->body->setGravity(b->useGravity ? ToBt(g) : btVector3(0, 0, 0));
}

void World::IgnoreLayers(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Debug::LogError("IgnoreLayerCollision: layers run from 0 to 31");
    return;
  }
  const uint32_t ba = 1u << b, bb = 1u << a;
  if (ignore) {
    ignore_[a] |= ba;
    ignore_[b] |= bb;
  } else {
    ignore_[a] &= ~ba;
    ignore_[b] &= ~bb;
  }
  refilter_ = true;
  dirty_ = true;
}

bool World::LayersIgnored(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (ignore_[a] >> b) & 1u;
}

World::Side World::SideOf(const btCollisionObject* o) {
  Side s;
  if (o->getUserIndex() == kBodyObject) {
    auto* b = static_cast<const BodyRec*>(o->getUserPointer());
    s.layer = b->layer;
    s.motion = b->kinematic ? 1 : 2;
    s.body = b;
  } else if (o->getUserIndex() == kColliderObject) {
    auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
    s.layer = r->layer;
    s.trigger = r->trigger;
    s.parked = r->parked;
    s.body = r->body;
    s.motion = r->body ? (r->body->kinematic ? 1 : 2) : 0;
  }
  return s;
}

// Which pairs the broadphase keeps: never parts of one body, never ignored layers, never two
// static things; solid pairs only when something in them is dynamic.
bool World::PairWanted(const btCollisionObject* oa, const btCollisionObject* ob) const {
  if (pregrowing_) return true;
  Side a = SideOf(oa), b = SideOf(ob);
  if (a.parked || b.parked) return false;
  if (a.body && a.body == b.body) return false;
  if (LayersIgnored(a.layer, b.layer)) return false;
  if (a.motion == 0 && b.motion == 0) return false;
  if (!a.trigger && !b.trigger) return a.motion == 2 || b.motion == 2;
  return true;
}

// ---- building ---------------------------------------------------------------------------------

bool World::UnderAnyBody(const Collider* c) {
  for (Transform* t = c->transform(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Rigidbody>()) return true;
  return false;
}

BodyRec* World::FindBody(Collider* c) const {
  for (Transform* t = c->transform(); t; t = t->parent()) {
    auto* rb = t->gameObject()->GetComponent<Rigidbody>();
    if (rb && rb->rec_ && rb->isActiveAndEnabled()) return rb->rec_;
  }
  return nullptr;
}

// Makes r->shape match the collider's geometry at this scale. Returns true when it changed.
bool World::RefreshShape(ColliderRec* r, const ColliderShape& descIn, const Vector3& scaleIn) {
  ColliderShape desc = descIn;
  Vector3 s = Abs(scaleIn);
  Vector3 center = r->owner->center;
  if (!IsFiniteVec(desc.size) || !std::isfinite(desc.radius) || !std::isfinite(desc.height) || !IsFiniteVec(s) ||
      !IsFiniteVec(center)) {
    // Keep the last good shape (or a unit one) rather than hand Bullet a NaN.
    if (!r->reported)
      Debug::LogError(r->owner->GetType().name() + " on " + r->owner->gameObject()->path() +
                      ": size, centre or scale is not a finite number; the collider keeps its last good shape");
    r->reported = true;
    if (r->shape) return false;
    desc = ColliderShape{desc.kind};
    s = Vector3::one();
    center = {};
  }
  if (r->shape && desc == r->desc && s == r->scale && center == r->center) return false;
  r->desc = desc;
  r->scale = s;
  r->center = center;
  using K = ColliderShape::Kind;
  switch (desc.kind) {
    case K::Box: {
      Vector3 h = Vector3::Scale(Abs(desc.size), s) * 0.5f;
      h = {std::max(h.x, kMinExtent), std::max(h.y, kMinExtent), std::max(h.z, kMinExtent)};
      auto& box = r->prim.emplace<btBoxShape>(ToBt(h));
      box.setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
      r->shape = &box;
      break;
    }
    case K::Sphere: {
      float rad = std::max(std::fabs(desc.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
      r->shape = &r->prim.emplace<btSphereShape>(rad);
      break;
    }
    case K::Capsule: {
      const int d = std::clamp(desc.direction, 0, 2);
      const float axis = s[d];
      const float radial = std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
      const float rad = std::max(std::fabs(desc.radius) * radial, kMinExtent);
      const float cyl = std::max(std::fabs(desc.height) * axis - 2.0f * rad, 0.0f);
      if (d == 0)
        r->shape = &r->prim.emplace<btCapsuleShapeX>(rad, cyl);
      else if (d == 2)
        r->shape = &r->prim.emplace<btCapsuleShapeZ>(rad, cyl);
      else
        r->shape = &r->prim.emplace<btCapsuleShape>(rad, cyl);
      break;
    }
    case K::Mesh: {
      auto* mc = static_cast<MeshCollider*>(r->owner);
      r->meshRevision = mc->meshRevision();
      const size_t nv = mc->vertices.size();
      const size_t nt = mc->triangles.size() / 3;
      bool ok = nv >= 3 && (mc->convex || nt >= 1);
      for (size_t i = 0; ok && i < nt * 3; ++i)
        ok = mc->triangles[i] >= 0 && static_cast<size_t>(mc->triangles[i]) < nv;
      for (size_t i = 0; ok && i < nv; ++i) ok = IsFiniteVec(mc->vertices[i]);
      r->meshShape.reset();
      r->meshArrays.reset();
      r->shape = nullptr;
      if (!ok) {
        Debug::LogError("MeshCollider on " + mc->gameObject()->path() +
                        ": needs at least 3 finite vertices and whole triangles of valid indices; it is left out");
        return true;
      }
      r->meshVertices.resize(nv * 3);
      for (size_t i = 0; i < nv; ++i) {
        Vector3 v = Vector3::Scale(mc->vertices[i] + center, scaleIn);
        r->meshVertices[i * 3] = v.x;
        r->meshVertices[i * 3 + 1] = v.y;
        r->meshVertices[i * 3 + 2] = v.z;
      }
      if (mc->convex) {
        auto hull =
            std::make_unique<btConvexHullShape>(r->meshVertices.data(), static_cast<int>(nv), 3 * sizeof(btScalar));
        hull->optimizeConvexHull();
        r->meshShape = std::move(hull);
      } else {
        r->meshIndices.assign(mc->triangles.begin(), mc->triangles.begin() + static_cast<long>(nt * 3));
        r->meshArrays = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(nt), r->meshIndices.data(), 3 * static_cast<int>(sizeof(int)), static_cast<int>(nv),
            r->meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        r->meshShape = std::make_unique<btBvhTriangleMeshShape>(r->meshArrays.get(), true);
      }
      r->shape = r->meshShape.get();
      break;
    }
  }
  return true;
}

bool World::BuildShape(ColliderRec* r) {
  r->shape = nullptr;
  r->prim.emplace<std::monostate>();
  return RefreshShape(r, r->owner->shape(), r->owner->transform()->lossyScale()) && r->shape;
}

void World::Attach(ColliderRec* r, BodyRec* b) {
  Collider* c = r->owner;
  r->trigger = c->isTrigger;
  r->friction = c->friction;
  r->bounciness = c->bounciness;
  r->layer = c->gameObject()->layer();
  if (c->shape().kind == ColliderShape::Kind::Mesh && b && !r->trigger && !static_cast<MeshCollider*>(c)->convex) {
    Debug::LogError("MeshCollider on " + c->gameObject()->path() +
                    " sits on a rigid body but is not convex; it is left out");
    return;
  }
  if (!BuildShape(r)) return;
  Transform* t = c->transform();
  if (b) {
    Transform* bt = b->owner->transform();
    r->local = PoseOf(bt).inverse() * ShapePose(t, r->center, r->scale, r->desc);
    r->version = t->version() - bt->version();
  } else {
    r->version = t->version();
  }
  if (b && !r->trigger) {
    r->childIndex = static_cast<int>(b->solids.size());
    b->compound->addChildShape(r->local, r->shape);
    b->solids.push_back(r);
    b->massDirty = true;
    b->readd = b->inWorld;
  } else {
    r->object = std::make_unique<btCollisionObject>();
    btCollisionObject* o = r->object.get();
    o->setCollisionShape(r->shape);
    o->setUserIndex(kColliderObject);
    o->setUserPointer(r);
    o->setFriction(r->friction);
    o->setRestitution(r->bounciness);
    int flags = r->trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (b) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      o->setActivationState(DISABLE_DEACTIVATION);
      o->setWorldTransform(b->body->getWorldTransform() * r->local);
      b->triggers.push_back(r);
    } else {
      flags |= btCollisionObject::CF_STATIC_OBJECT;
      o->setActivationState(ISLAND_SLEEPING);
      o->setWorldTransform(ShapePose(t, r->center, r->scale, r->desc));
    }
    o->setCollisionFlags(flags);
    const int group = r->trigger ? btBroadphaseProxy::SensorTrigger
                                 : (b ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::StaticFilter);
    world_->addCollisionObject(o, group, btBroadphaseProxy::AllFilter);
  }
  r->body = b;
  r->built = true;
}

void World::Park(ColliderRec* r) {
  btCollisionObject* o = r->object.get();
  PurgeContacts(r);
  if (!r->trigger) WakeAround(o);
  r->parked = true;  // the filter now refuses it any new pair
  world_->getPairCache()->removeOverlappingPairsContainingProxy(o->getBroadphaseHandle(), dispatcher_.get());
}

void World::Unpark(ColliderRec* r) {
  r->parked = false;
  btCollisionObject* o = r->object.get();
  Transform* t = r->owner->transform();
  if (t->version() != r->version || !(r->owner->shape() == r->desc) || r->owner->center != r->center) {
    RefreshShape(r, r->owner->shape(), t->lossyScale());
    r->version = t->version();
    o->setWorldTransform(ShapePose(t, r->center, r->scale, r->desc));
    world_->updateSingleAabb(o);
  }
  // Pair it with what moves and overlaps it now, as the broadphase would have. Only bodies and
  // their triggers can be partners of a static collider.
  btBroadphaseProxy* mine = o->getBroadphaseHandle();
  btOverlappingPairCache* cache = world_->getPairCache();
  auto offer = [&](btCollisionObject* other) {
    btBroadphaseProxy* p = other->getBroadphaseHandle();
    if (p && TestAabbAgainstAabb2(mine->m_aabbMin, mine->m_aabbMax, p->m_aabbMin, p->m_aabbMax))
      cache->addOverlappingPair(mine, p);
  };
  for (auto& b : bodies_) {
    if (!b->inWorld) continue;
    offer(b->body.get());
    for (ColliderRec* tr : b->triggers) offer(tr->object.get());
  }
  if (!r->trigger) WakeAround(o);
}

void World::Detach(ColliderRec* r) {
  if (!r->built) return;
  r->parked = false;
  PurgeContacts(r);
  BodyRec* b = r->body;
  if (b && r->childIndex >= 0) {
    const int i = r->childIndex;
    // The body may be using this part's shape itself; never leave it pointing at one that may go.
    if (b->direct) {
      b->body->setCollisionShape(b->compound.get());
      b->direct = false;
    }
    b->compound->removeChildShapeByIndex(i);  // moves the last child into i
    auto& s = b->solids;
    s[static_cast<size_t>(i)] = s.back();
    s.pop_back();
    if (static_cast<size_t>(i) < s.size()) s[static_cast<size_t>(i)]->childIndex = i;
    b->compound->recalculateLocalAabb();
    b->massDirty = true;
    b->readd = b->inWorld;
  } else if (r->object) {
    if (!b && !r->trigger) WakeAround(r->object.get());  // what rested on it must fall
    world_->removeCollisionObject(r->object.get());
    r->object.reset();
    if (b) std::erase(b->triggers, r);
  }
  r->body = nullptr;
  r->childIndex = -1;
  r->built = false;
}

void World::CreateBody(BodyRec* b) {
  Rigidbody* rb = b->owner;
  b->compound = std::make_unique<btCompoundShape>(false);
  btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, b->compound.get());
  ci.m_startWorldTransform = PoseOf(rb->transform());
  ci.m_linearDamping = 0;
  ci.m_angularDamping = 0;
  b->body = std::make_unique<btRigidBody>(ci);
  b->body->setUserIndex(kBodyObject);
  b->body->setUserPointer(b);
  // Bullet's defaults suit metres; in this world's smaller units they would stop slow rollers.
  b->body->setSleepingThresholds(0.1f, 0.1f);
  b->kinematic = rb->isKinematic;
  b->mass = rb->mass;
  b->useGravity = rb->useGravity;
  b->freezeRotation = rb->freezeRotation;
  b->ccd = rb->collisionDetectionMode;
  b->layer = rb->gameObject()->layer();
  b->version = rb->transform()->version();
  b->massDirty = true;
  b->inWorld = false;
}

void World::UpdateMassProps(BodyRec* b) {
  btRigidBody* body = b->body.get();
  Rigidbody* rb = b->owner;
  b->kinematic = rb->isKinematic;
  b->mass = rb->mass;
  b->useGravity = rb->useGravity;
  b->freezeRotation = rb->freezeRotation;
  b->ccd = rb->collisionDetectionMode;
  int flags = body->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b->kinematic) {
    body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setMassProps(0, btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(flags);
    float m = rb->mass;
    if (!std::isfinite(m) || m <= 0.0f) {
      if (!b->reported)
        Debug::LogError("Rigidbody on " + rb->gameObject()->path() + ": mass must be a positive number; using 1");
      b->reported = true;
      m = 1.0f;
    }
    btVector3 inertia(m * 0.4f, m * 0.4f, m * 0.4f);
    if (b->compound->getNumChildShapes() > 0) body->getCollisionShape()->calculateLocalInertia(m, inertia);
    body->setMassProps(m, inertia);
    body->setAngularFactor(b->freezeRotation ? 0.0f : 1.0f);
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(b->useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
  }
  body->updateInertiaTensor();
  if (!b->solids.empty()) {
    body->setFriction(b->solids.front()->friction);
    body->setRestitution(b->solids.front()->bounciness);
  }
  if (b->ccd == CollisionDetectionMode::Continuous && b->compound->getNumChildShapes() > 0) {
    btVector3 mn, mx;
    body->getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 half = (mx - mn) * 0.5f;
    float minHalf = std::min({half.x(), half.y(), half.z()});
    body->setCcdMotionThreshold(minHalf * 0.5f);
    body->setCcdSweptSphereRadius(minHalf * 0.4f);
  } else {
    body->setCcdMotionThreshold(0);
  }
  b->massDirty = false;
}

bool IsIdentity(const btTransform& t) {
  return t.getOrigin().length2() < 1e-12f && std::fabs(t.getRotation().getW()) > 1.0f - 1e-6f;
}

// A body made of one part at its origin uses that part's shape itself: Bullet's compound pairs
// drop their contacts now and then, and a lone shape gets its exact inertia.
void World::ChooseShape(BodyRec* b) {
  b->direct = b->solids.size() == 1 && IsIdentity(b->solids.front()->local);
  b->body->setCollisionShape(b->direct ? b->solids.front()->shape : b->compound.get());
  b->massDirty = true;
}

// Out of the world and back with a fresh choice of shape, keeping its motion.
void World::RebuildBody(BodyRec* b) {
  if (b->inWorld) {
    b->owner->velocity_ = FromBt(b->body->getLinearVelocity());
    b->owner->angularVelocity_ = FromBt(b->body->getAngularVelocity());
    world_->removeRigidBody(b->body.get());
    b->inWorld = false;
  }
  ChooseShape(b);
  UpdateMassProps(b);
  AddBodyToWorld(b);
  b->body->setLinearVelocity(ToBt(b->owner->velocity_));
  b->body->setAngularVelocity(ToBt(b->owner->angularVelocity_));
}

void World::AddBodyToWorld(BodyRec* b) {
  const int group = b->kinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter;
  world_->addRigidBody(b->body.get(), group, btBroadphaseProxy::AllFilter);
  // addRigidBody resets gravity for dynamic bodies without the flag; ours carry it, but be sure.
  if (!b->kinematic) b->body->setGravity(b->useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
  b->inWorld = true;
  b->readd = false;
}

void World::RemoveBody(BodyRec* b) {
  // Detaching edits the lists, so walk copies (in a kept scratch list: no allocation).
  detachScratch_.assign(b->solids.begin(), b->solids.end());
  for (ColliderRec* r : detachScratch_) Detach(r);
  detachScratch_.assign(b->triggers.begin(), b->triggers.end());
  for (ColliderRec* r : detachScratch_) Detach(r);
  detachScratch_.clear();
  if (b->inWorld) world_->removeRigidBody(b->body.get());
  b->inWorld = false;
  b->body.reset();
  b->compound.reset();
  // A body that leaves the world comes back still (a resumed vehicle gets its velocity back
  // from whoever saved it).
  if (Rigidbody* rb = b->owner) {
    rb->velocity_ = rb->angularVelocity_ = {};
    rb->force_ = rb->torque_ = rb->accel_ = rb->angularAccel_ = {};
  }
}

// Wakes the sleeping bodies near a static collider that moves or goes away.
void World::WakeAround(const btCollisionObject* o) {
  btVector3 mn, mx;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
  const btVector3 pad(0.1f, 0.1f, 0.1f);
  for (auto& b : bodies_) {
    if (!b->inWorld || b->kinematic || b->body->isActive()) continue;
    btVector3 bmn, bmx;
    b->body->getAabb(bmn, bmx);
    if (TestAabbAgainstAabb2(mn - pad, mx + pad, bmn, bmx)) b->body->activate(true);
  }
}

void World::PurgeContacts(const ColliderRec* r) {
  std::erase_if(previous_, [r](const Pair& p) { return p.a == r || p.b == r; });
  std::erase_if(current_, [r](const Pair& p) { return p.a == r || p.b == r; });
}

// Brings the set of Bullet objects in line with which components are enabled and where.
void World::Reconcile() {
  dirty_ = false;
  if (refilter_) {
    // A changed layer matrix: take every object out and put it back so pairs are filtered again.
    refilter_ = false;
    for (auto& r : colliders_)
      if (r->built) Detach(r.get());
    for (auto& b : bodies_) b->readd = b->inWorld;  // rebuilt below, keeping their motion
  }
  // Records whose component went away.
  for (auto& r : colliders_)
    if (!r->owner) Detach(r.get());
  for (auto& b : bodies_)
    if (!b->owner && b->body) RemoveBody(b.get());
  std::erase_if(colliders_, [](const std::unique_ptr<ColliderRec>& r) { return !r->owner; });
  std::erase_if(bodies_, [](const std::unique_ptr<BodyRec>& b) { return !b->owner; });

  // Bodies that left, bodies that came.
  for (auto& b : bodies_) {
    const bool want = b->owner->isActiveAndEnabled();
    if (!want && b->body) RemoveBody(b.get());
    if (want && !b->body) CreateBody(b.get());
  }
  // Colliders: built where they now belong.
  for (auto& rp : colliders_) {
    ColliderRec* r = rp.get();
    Collider* c = r->owner;
    const bool want = c->isActiveAndEnabled();
    BodyRec* target = want ? FindBody(c) : nullptr;
    if (r->built) {
      const bool fits = r->body == target && !NeedsRebuild(r, c);
      if (want && fits) {
        if (r->parked) Unpark(r);
      } else if (!want && r->object && !r->body && !NeedsRebuild(r, c)) {
        // Coins and checkpoints go on and off all race: parking them allocates nothing.
        if (!r->parked) Park(r);
      } else {
        Detach(r);
      }
    }
    if (want && !r->built) Attach(r, target);
    if (r->prebuild) {
      r->prebuild = false;
      if (!want && !r->built && c->isTrigger && !UnderAnyBody(c)) {
        Attach(r, nullptr);
        if (r->built) Park(r);
      }
    }
  }
  for (auto& b : bodies_) {
    if (!b->body) continue;
    if (b->readd || !b->inWorld)
      RebuildBody(b.get());  // new parts, a new layer, a kinematic switch
    else if (b->massDirty)
      UpdateMassProps(b.get());
  }
}

// Field edits that change what the world is made of.
void World::ScanFieldChanges() {
  for (auto& rp : colliders_) {
    ColliderRec* r = rp.get();
    Collider* c = r->owner;
    if (!c || !r->built) continue;
    if (NeedsRebuild(r, c)) dirty_ = true;
    if (c->friction != r->friction || c->bounciness != r->bounciness) {
      r->friction = c->friction;
      r->bounciness = c->bounciness;
      if (r->object) {
        r->object->setFriction(r->friction);
        r->object->setRestitution(r->bounciness);
      } else if (r->body) {
        r->body->massDirty = true;
      }
    }
  }
  for (auto& b : bodies_) {
    Rigidbody* rb = b->owner;
    if (!rb || !b->inWorld) continue;
    if (rb->isKinematic != b->kinematic) {
      // Switching either way starts still; the body is re-added so its pairs are filtered again.
      rb->velocity_ = rb->angularVelocity_ = {};
      b->body->setLinearVelocity(btVector3(0, 0, 0));
      b->body->setAngularVelocity(btVector3(0, 0, 0));
      b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
      b->massDirty = true;
      b->readd = true;
      dirty_ = true;
    } else if (rb->gameObject()->layer() != b->layer) {
      b->layer = rb->gameObject()->layer();
      b->readd = true;
      dirty_ = true;
    } else if (rb->mass != b->mass || rb->useGravity != b->useGravity || rb->freezeRotation != b->freezeRotation ||
               rb->collisionDetectionMode != b->ccd) {
      b->massDirty = true;
      dirty_ = true;
    }
  }
}

void World::Sync() {
  if (!world_) return;
  ScanFieldChanges();
  if (dirty_) Reconcile();
  SyncPoses();
}

// Moves Bullet's objects to where their transforms are, when something else moved them.
void World::SyncPoses() {
  for (auto& bp : bodies_) {
    BodyRec* b = bp.get();
    if (!b->inWorld) continue;
    Transform* bt = b->owner->transform();
    const uint32_t v = bt->version();
    const bool moved = v != b->version;
    if (moved && !IsFinitePose(bt)) {
      if (!b->reported)
        Debug::LogError("Rigidbody on " + b->owner->gameObject()->path() +
                        ": its transform is not finite; the body stays where it was");
      b->reported = true;
      b->version = v;
      continue;
    }
    if (moved) {
      btTransform pose = PoseOf(bt);
      b->body->setWorldTransform(pose);
      if (!b->kinematic) {
        b->body->setInterpolationWorldTransform(pose);
        b->body->activate(true);
      }
      b->version = v;
    }
    bool partsMoved = false;
    for (ColliderRec* r : b->solids) {
      Transform* t = r->owner->transform();
      const uint32_t rel = t->version() - v;
      const ColliderShape desc = r->owner->shape();
      if (!moved && rel == r->version && desc == r->desc && r->owner->center == r->center) continue;
      if (RefreshShape(r, desc, t->lossyScale())) b->massDirty = true;
      r->local = PoseOf(bt).inverse() * ShapePose(t, r->center, r->scale, r->desc);
      b->compound->updateChildTransform(r->childIndex, r->local, false);
      r->version = rel;
      partsMoved = true;
    }
    if (partsMoved) {
      b->compound->recalculateLocalAabb();
      if (b->direct != (b->solids.size() == 1 && IsIdentity(b->solids.front()->local))) {
        RebuildBody(b);
      } else {
        if (b->massDirty) UpdateMassProps(b);
        world_->updateSingleAabb(b->body.get());
      }
    }
    const btTransform& bodyPose = b->body->getWorldTransform();
    for (ColliderRec* r : b->triggers) {
      Transform* t = r->owner->transform();
      const uint32_t rel = t->version() - v;
      const ColliderShape desc = r->owner->shape();
      if (moved || rel != r->version || !(desc == r->desc) || r->owner->center != r->center) {
        RefreshShape(r, desc, t->lossyScale());
        r->local = PoseOf(bt).inverse() * ShapePose(t, r->center, r->scale, r->desc);
        r->version = rel;
      }
      r->object->setWorldTransform(bodyPose * r->local);
    }
  }
  for (auto& rp : colliders_) {
    ColliderRec* r = rp.get();
    if (!r->built || r->body || !r->owner || r->parked) continue;
    Transform* t = r->owner->transform();
    const uint32_t v = t->version();
    const ColliderShape desc = r->owner->shape();
    if (v == r->version && desc == r->desc && r->owner->center == r->center) continue;
    if (!IsFinitePose(t)) {
      if (!r->reported)
        Debug::LogError(r->owner->GetType().name() + " on " + r->owner->gameObject()->path() +
                        ": its transform is not finite; the collider stays where it was");
      r->reported = true;
      r->version = v;
      continue;
    }
    if (desc.kind == ColliderShape::Kind::Mesh && v != r->version) {
      // Scale is baked into the triangles; rebuild only if it changed.
      if (Abs(t->lossyScale()) != r->scale) {
        RefreshShape(r, desc, t->lossyScale());
        if (r->shape) r->object->setCollisionShape(r->shape);
      }
    } else {
      RefreshShape(r, desc, t->lossyScale());
    }
    r->version = v;
    if (!r->trigger) WakeAround(r->object.get());
    r->object->setWorldTransform(ShapePose(t, r->center, r->scale, r->desc));
    world_->updateSingleAabb(r->object.get());
    if (!r->trigger) WakeAround(r->object.get());
  }
}

void World::ApplyForces(float dt) {
  for (auto& bp : bodies_) {
    BodyRec* b = bp.get();
    if (!b->inWorld) continue;
    Rigidbody* rb = b->owner;
    btRigidBody* body = b->body.get();
    if (b->kinematic) {
      rb->force_ = rb->torque_ = rb->accel_ = rb->angularAccel_ = {};
      rb->wakeRequested_ = rb->sleepRequested_ = false;
      b->preVelocity = FromBt(body->getLinearVelocity());
      continue;
    }
    if (rb->sleepRequested_) {
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
      body->setActivationState(ISLAND_SLEEPING);
      rb->sleepRequested_ = false;
    }
    if (rb->wakeRequested_) {
      body->activate(true);
      rb->wakeRequested_ = false;
    }
    const Vector3 f = rb->force_ + rb->accel_ * (1.0f / std::max(body->getInvMass(), 1e-6f));
    Vector3 tq = rb->torque_;
    if (rb->angularAccel_ != Vector3::zero()) {
      btMatrix3x3 inertia = body->getInvInertiaTensorWorld().inverse();
      tq += FromBt(inertia * ToBt(rb->angularAccel_));
    }
    if (f != Vector3::zero() || tq != Vector3::zero()) {
      body->applyCentralForce(ToBt(f));
      if (!b->freezeRotation) body->applyTorque(ToBt(tq));
      body->activate(true);
    }
    rb->force_ = rb->torque_ = rb->accel_ = rb->angularAccel_ = {};
    if (body->isActive()) {
      // Negative or NaN drag counts as none.
      if (rb->drag > 0) body->setLinearVelocity(body->getLinearVelocity() / (1.0f + rb->drag * dt));
      if (rb->angularDrag > 0) body->setAngularVelocity(body->getAngularVelocity() / (1.0f + rb->angularDrag * dt));
    }
    b->preVelocity = FromBt(body->getLinearVelocity());
  }
}

void World::WriteBack() {
  for (auto& bp : bodies_) {
    BodyRec* b = bp.get();
    if (!b->inWorld || b->kinematic || !b->body->isActive()) continue;
    const btTransform& pose = b->body->getWorldTransform();
    Transform* t = b->owner->transform();
    t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    b->version = t->version();
  }
}

// ---- the step -------------------------------------------------------------------------------

void World::PhysicsStep(float dt) {
  if (!world_) return;
  Sync();
  ApplyForces(dt);
  world_->stepSimulation(dt, 0);
  WriteBack();
  CollectContacts();
}

namespace {
ColliderRec* Resolve(const btCollisionObject* o, int index) {
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyObject) return nullptr;
  auto* b = static_cast<BodyRec*>(o->getUserPointer());
  if (b->solids.empty()) return nullptr;
  if (index >= 0 && static_cast<size_t>(index) < b->solids.size()) return b->solids[static_cast<size_t>(index)];
  return b->solids.front();
}
bool KeyLess(const auto& p, uint64_t k) { return p.key < k; }
}  // namespace

// Reads which collider pairs touch after the step and turns the differences into events.
void World::CollectContacts() {
  touching_.clear();
  auto wasTouching = [this](uint64_t key) {
    auto it = std::lower_bound(previous_.begin(), previous_.end(), key, KeyLess<Pair>);
    return it != previous_.end() && it->key == key;
  };
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int nc = m->getNumContacts();
    if (nc == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int j = 0; j < nc; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      ColliderRec* c0 = Resolve(o0, pt.m_index0);
      ColliderRec* c1 = Resolve(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const uint64_t key = PairKey(c0->id, c1->id);
      // Entering needs real overlap; a pair already touching stays so while Bullet keeps a point,
      // which stops resting contacts from flickering.
      if (pt.getDistance() > 0 && !wasTouching(key)) continue;
      Contact* t = nullptr;
      for (auto it = touching_.rbegin(); it != touching_.rend(); ++it)
        if (it->pair.key == key) {
          t = &*it;
          break;
        }
      if (!t) {
        touching_.emplace_back();
        t = &touching_.back();
        t->pair = {key, c0, c1, c0->trigger || c1->trigger};
        t->contacts.clear();
        t->impulse = {};
      }
      const bool flip = t->pair.a != c0;
      Vector3 normal = FromBt(pt.m_normalWorldOnB);  // from body1 towards body0
      if (flip) normal = -normal;
      ContactPoint cp;
      cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      cp.normal = normal;
      cp.separation = pt.getDistance();
      t->contacts.push_back(cp);
      t->impulse += normal * pt.getAppliedImpulse();
    }
  }
  current_.clear();
  for (const Contact& t : touching_) current_.push_back(t.pair);
  std::sort(current_.begin(), current_.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
  // A pair that loses every point for a single step is still touching: Bullet rebuilds some
  // contacts from scratch, and a rolling ball would otherwise re-enter the floor every second.
  const size_t found = current_.size();
  for (const Pair& p : previous_) {
    auto it = std::lower_bound(current_.begin(), current_.begin() + static_cast<long>(found), p.key, KeyLess<Pair>);
    if (it != current_.begin() + static_cast<long>(found) && it->key == p.key) continue;
    if (p.missed > 0) continue;
    Pair kept = p;
    kept.missed = 1;
    current_.push_back(kept);
  }
  std::sort(current_.begin(), current_.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });

  auto velocityOf = [](const ColliderRec* r) { return r->body ? r->body->preVelocity : Vector3{}; };
  for (const Contact& t : touching_) {
    if (wasTouching(t.pair.key)) continue;
    Event& e = events_.emplace_back();
    e.kind = t.pair.trigger ? Event::TriggerEnter : Event::CollisionEnter;
    e.a = t.pair.a->owner;
    e.b = t.pair.b->owner;
    e.ra = t.pair.a->body ? t.pair.a->body->owner : nullptr;
    e.rb = t.pair.b->body ? t.pair.b->body->owner : nullptr;
    e.contacts = t.contacts;
    e.relativeVelocity = velocityOf(t.pair.a) - velocityOf(t.pair.b);
    e.impulse = t.impulse;
  }
  // Trigger pairs that stopped touching (for two steps).
  for (const Pair& p : previous_) {
    auto it = std::lower_bound(current_.begin(), current_.end(), p.key, KeyLess<Pair>);
    if (it != current_.end() && it->key == p.key) continue;
    if (!p.trigger) continue;
    Event& e = events_.emplace_back();
    e.kind = Event::TriggerExit;
    e.a = p.a->owner;
    e.b = p.b->owner;
    e.contacts.clear();
  }
  previous_.swap(current_);
}

void World::DispatchPhysicsEvents() {
  for (size_t i = 0; i < events_.size(); ++i) {
    Event& e = events_[i];
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
    CollectReceivers(a, e.ra.get(), receiversA_);
    CollectReceivers(b, e.rb.get(), receiversB_);
    switch (e.kind) {
      case Event::TriggerEnter:
      case Event::TriggerExit: {
        const bool enter = e.kind == Event::TriggerEnter;
        for (auto& r : receiversA_)
          if (Behaviour* h = r.get(); h && h->isActiveAndEnabled())
            Guarded(h, enter ? "OnTriggerEnter" : "OnTriggerExit", [&] {
              if (enter)
                h->OnTriggerEnter(b);
              else
                h->OnTriggerExit(b);
            });
        for (auto& r : receiversB_)
          if (Behaviour* h = r.get(); h && h->isActiveAndEnabled())
            Guarded(h, enter ? "OnTriggerEnter" : "OnTriggerExit", [&] {
              if (enter)
                h->OnTriggerEnter(a);
              else
                h->OnTriggerExit(a);
            });
        break;
      }
      case Event::CollisionEnter: {
        for (int side = 0; side < 2; ++side) {
          Collider* self = side == 0 ? a : b;
          Collider* other = side == 0 ? b : a;
          Rigidbody* otherBody = side == 0 ? e.rb.get() : e.ra.get();
          const float sign = side == 0 ? 1.0f : -1.0f;
          collision_.collider = other;
          collision_.rigidbody = otherBody;
          collision_.gameObject = otherBody ? otherBody->gameObject() : other->gameObject();
          collision_.transform = collision_.gameObject->transform();
          collision_.relativeVelocity = e.relativeVelocity * sign;
          collision_.impulse = e.impulse * sign;
          collision_.contacts.clear();
          for (const ContactPoint& cp : e.contacts) {
            ContactPoint c = cp;
            c.normal = cp.normal * sign;
            c.thisCollider = self;
            c.otherCollider = other;
            collision_.contacts.push_back(c);
          }
          for (auto& r : side == 0 ? receiversA_ : receiversB_)
            if (Behaviour* h = r.get(); h && h->isActiveAndEnabled())
              Guarded(h, "OnCollisionEnter", [&] { h->OnCollisionEnter(collision_); });
        }
        break;
      }
    }
  }
  events_.clear();
}

// ---- queries ----------------------------------------------------------------------------------

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, const World* w, int mask, bool triggers)
      : ClosestRayResultCallback(from, to), world(w), layerMask(mask), hitTriggers(triggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    World::Side s = World::SideOf(o);
    if (s.parked || !((static_cast<uint32_t>(layerMask) >> s.layer) & 1u)) return false;
    if (s.trigger && !hitTriggers) return false;
    return o->getUserIndex() == kColliderObject || o->getUserIndex() == kBodyObject;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  const World* world;
  int layerMask;
  bool hitTriggers;
  int part = -1;
};
}  // namespace

bool World::Raycast(const Vector3& origin, const Vector3& dir, RaycastHit& hit, float maxDistance, int layerMask,
                    bool hitTriggers, bool catchUp) {
  hit = {};
  if (!world_) return false;
  Vector3 d = dir.normalized();
  if (d == Vector3::zero() || !IsFiniteVec(origin)) return false;
  if (!std::isfinite(maxDistance)) maxDistance = 1e6f;
  if (catchUp) Sync();
  const btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);
  RayCallback cb(from, to, this, layerMask, hitTriggers);
  world_->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  ColliderRec* r = Resolve(cb.m_collisionObject, cb.part);
  if (!r || !r->owner) return false;
  hit.collider = r->owner;
  hit.rigidbody = r->body ? r->body->owner : nullptr;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return true;
}

}  // namespace wl::physics_detail
