/*
 * Keeps a Bullet world in line with the scene's colliders, rigidbodies and transforms, and runs
 * steps and ray queries on it. Component hooks make or orphan a record and raise dirty_; the
 * Bullet work waits for Sync, which compares fields, reconciles records with enabled components
 * and then copies poses. PhysicsStep follows Sync with forces, the Bullet step, write-back and
 * contact collection. Transform versions kept in the records tell outside moves from the world's
 * own. EngineStarted must run first: without a Bullet world, steps and queries return at once.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"

namespace wl::physics_detail {

namespace {

// Edits that a rebuild of the collider's Bullet object handles rather than an in-place update.
bool NeedsRebuild(const ColliderRec* r, const Collider* c) {
  // The broadphase filter reads both values when a pair is formed, and a trigger is attached
  // differently from a solid, so neither can be changed in place.
  if (c->isTrigger != r->trigger || c->gameObject()->layer() != r->layer) return true;
  const ColliderShape d = c->shape();
  // Another capsule axis means another Bullet shape class.
  if (d.direction != r->desc.direction) return true;
  return d.kind == ColliderShape::Kind::Mesh && static_cast<const MeshCollider*>(c)->meshRevision() != r->meshRevision;
}

// Hands Bullet's pair filtering to PairWanted. While it is installed, it takes the place of
// Bullet's own group and mask test.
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

// Initialising this constant registers the world with the engine before main runs. Get builds the
// world on first use, so it exists by then.
[[maybe_unused]] const bool kRegistered = (Engine::Get().AddSystem(&World::Get()), true);

}  // namespace

World& World::Get() {
  static World w;
  return w;
}

// ---- life of the world ----------------------------------------------------------------------

void World::EngineStarted() {
  // Clears what an earlier run left, so starting again begins with an empty world.
  FreeAll();
  // The Bullet world keeps plain pointers to these parts, so they are made before it and must
  // outlive it.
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
  // getNewManifold reads a contact threshold from the shape, so the dummy object can't go without
  // one.
  btSphereShape sphere(1.0f);
  btCollisionObject dummy;
  dummy.setCollisionShape(&sphere);
  std::vector<btBroadphaseProxy> proxies(48);
  for (size_t i = 0; i < proxies.size(); ++i) {
    proxies[i].m_clientObject = &dummy;
    // The pair cache hashes and compares proxies by this id, so the ids must differ from one
    // another.
    proxies[i].m_uniqueId = 1000000 + static_cast<int>(i);
  }
  btOverlappingPairCache* cache = world_->getPairCache();
  // The dummy has no record behind it, so PairWanted would refuse these pairs; the flag makes it
  // accept them without looking.
  pregrowing_ = true;
  // 48 proxies paired with one another give 48 * 47 / 2 = 1128 pairs. Removing them empties the
  // cache, but its arrays keep their capacity.
  for (size_t i = 0; i < proxies.size(); ++i)
    for (size_t j = i + 1; j < proxies.size(); ++j) cache->addOverlappingPair(&proxies[i], &proxies[j]);
  for (size_t i = 0; i < proxies.size(); ++i)
    for (size_t j = i + 1; j < proxies.size(); ++j)
      cache->removeOverlappingPair(&proxies[i], &proxies[j], dispatcher_.get());
  pregrowing_ = false;
  std::vector<btPersistentManifold*> manifolds;
  // All are held at once before being released; releasing one by one would keep the list at length
  // 1 and grow nothing.
  for (int i = 0; i < 512; ++i) manifolds.push_back(dispatcher_->getNewManifold(&dummy, &dummy));
  for (btPersistentManifold* m : manifolds) dispatcher_->releaseManifold(m);
}

// Objects leave the Bullet world before their records are freed, because the world would otherwise
// hold dead pointers. Components that still exist lose their rec_ for the same reason. The world
// goes before the filter, solver, broadphase, dispatcher and configuration it points to.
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
  // Makes the record, so rec_ is set by the next line. Reconcile uses up the prebuild mark on its
  // first pass over the collider.
  ColliderChanged(c);
  c->rec_->prebuild = true;
}

// Makes the record on the first call; later calls just ask for a Reconcile. Ids are handed out in
// sequence and shared with bodies, and contact pairs are keyed on them.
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
    // The record outlives its component for now, because Bullet objects and contact pairs still
    // point to it. The next Reconcile detaches and frees it; until then, readers must expect a
    // null owner.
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
    // As with colliders, the record waits for Reconcile, since attached colliders still refer to
    // it.
    rb->rec_->owner = nullptr;
    rb->rec_ = nullptr;
  }
  dirty_ = true;
}

void World::WaterEnabled(Water* w) {
  // Erasing first means that enabling twice leaves one entry, and the water enabled last is at the
  // back.
  std::erase(waters_, w);
  waters_.push_back(w);
}
void World::WaterDisabled(Water* w) { std::erase(waters_, w); }

// Null until a Reconcile has put the body into the world, and again after it has left.
btRigidBody* World::LiveBody(const Rigidbody* rb) const {
  return rb->rec_ && rb->rec_->inWorld ? rb->rec_->body.get() : nullptr;
}

// Reports the attachment as it was last built, so a change of parent shows up after the next Sync.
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
  // Bodies carry the flag that shuts out world gravity, so the world's setting doesn't reach them
  // and each one is set here. Kinematic bodies pick it up in UpdateMassProps if they turn dynamic.
  for (auto& b : bodies_)
    if (b->body && !b->kinematic) b->body->setGravity(b->useGravity ? ToBt(g) : btVector3(0, 0, 0));
}

void World::IgnoreLayers(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Debug::LogError("IgnoreLayerCollision: layers run from 0 to 31");
    return;
  }
  // Both rows are written, so LayersIgnored can look at just one: ignoring 2 and 5 sets bit 5 in
  // row 2 and bit 2 in row 5.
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
  // A layer out of range counts as not ignored, and the shift below stays defined.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (ignore_[a] >> b) & 1u;
}

// Sums up a Bullet object for filtering. Motion is 0 for static, 1 for kinematic and 2 for
// dynamic; a trigger on a body takes that body's motion, so it can meet static colliders.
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
  // Keeps a body's triggers from reporting the body's own solid parts.
  if (a.body && a.body == b.body) return false;
  if (LayersIgnored(a.layer, b.layer)) return false;
  if (a.motion == 0 && b.motion == 0) return false;
  // A kinematic platform and a static floor are refused here, as neither can be pushed. If one of
  // them is a trigger, the pair is kept for its events.
  if (!a.trigger && !b.trigger) return a.motion == 2 || b.motion == 2;
  return true;
}

// Brings the set of Bullet objects in line with which components are enabled and where.
void World::Reconcile() {
  // The passes depend on their order: orphaned records go first, bodies are made before colliders
  // because Attach needs their compound, and bodies enter the world last, when their parts are
  // complete.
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
  // Collider and body records point to each other until the two passes above have detached them,
  // so freeing waits until here.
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
    // Null stands for a static collider, or for one that isn't wanted.
    BodyRec* target = want ? FindBody(c) : nullptr;
    if (r->built) {
      // A collider whose body changed, through a new parent or a body switched on or off, no
      // longer fits. It is detached here and attached to its new target further down in the same
      // pass.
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
      // Used once per collider. Solids and triggers under a body are left out, since parking is
      // for colliders without a body.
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
  // Settings are plain fields that can change without a hook being called, so they are compared
  // with the copies in the records. Rebuilds are just flagged here; Attach takes the new copies.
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
      // Bullet derives a kinematic body's velocity from the difference between this pose and the
      // current one. Making them equal keeps the switch from showing up as a sudden speed.
      b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
      b->massDirty = true;
      b->readd = true;
      dirty_ = true;
    } else if (rb->gameObject()->layer() != b->layer) {
      // The filter reads the layer from the record, and existing pairs are judged again when the
      // body is re-added.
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
  // Field changes may raise dirty_, so they come before the test. Poses come last because
  // SyncPoses uses owners unchecked, which holds once Reconcile has cleared out orphaned records.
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
    // WriteBack stores the version its own write produced, so a difference here means something
    // else moved the transform.
    const bool moved = v != b->version;
    if (moved && !IsFinitePose(bt)) {
      if (!b->reported)
        Debug::LogError("Rigidbody on " + b->owner->gameObject()->path() +
                        ": its transform is not finite; the body stays where it was");
      b->reported = true;
      // Remembered although nothing was applied, so the bad pose isn't looked at again until the
      // transform changes.
      b->version = v;
      continue;
    }
    if (moved) {
      btTransform pose = PoseOf(bt);
      b->body->setWorldTransform(pose);
      // A kinematic body keeps its old interpolation pose on purpose: from it Bullet works out the
      // speed with which the body pushes others. A dynamic body is teleported, so the old pose
      // must not count as motion.
      if (!b->kinematic) {
        b->body->setInterpolationWorldTransform(pose);
        b->body->activate(true);
      }
      b->version = v;
    }
    bool partsMoved = false;
    for (ColliderRec* r : b->solids) {
      Transform* t = r->owner->transform();
      // With the body at 10 and the part at 14 this is 4, and it stays 4 when both go up by one.
      // Unsigned arithmetic keeps that true across a wrap.
      const uint32_t rel = t->version() - v;
      const ColliderShape desc = r->owner->shape();
      if (!moved && rel == r->version && desc == r->desc && r->owner->center == r->center) continue;
      if (RefreshShape(r, desc, t->lossyScale())) b->massDirty = true;
      r->local = PoseOf(bt).inverse() * ShapePose(t, r->center, r->scale, r->desc);
      // False puts off the compound's bounds, which are recalculated once after the loop instead
      // of once per part.
      b->compound->updateChildTransform(r->childIndex, r->local, false);
      r->version = rel;
      partsMoved = true;
    }
    if (partsMoved) {
      b->compound->recalculateLocalAabb();
      // A part that moved onto or off the body's origin changes whether its shape can serve as the
      // body's own, and swapping shapes needs a rebuild. Otherwise new mass and bounds are enough.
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
      // Set on each pass because the body may have been moved by the step. Triggers on bodies stay
      // active, so Bullet refreshes their bounds itself during a step.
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
        // A rebuilt mesh shape is a new allocation, unlike a primitive, so the object must be
        // given the new pointer.
        if (r->shape) r->object->setCollisionShape(r->shape);
      }
    } else {
      RefreshShape(r, desc, t->lossyScale());
    }
    r->version = v;
    // Wakes what rested on the collider at its old place; the second call, after the move, wakes
    // what it now touches.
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
      // Dropped rather than kept, or they would all act at once when the body turns dynamic.
      rb->force_ = rb->torque_ = rb->accel_ = rb->angularAccel_ = {};
      rb->wakeRequested_ = rb->sleepRequested_ = false;
      b->preVelocity = FromBt(body->getLinearVelocity());
      continue;
    }
    // Sleep is handled before wake, so wake wins if both were requested. A force further down
    // wakes the body as well.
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
    // An acceleration becomes a force through the mass: with mass 4 the inverse is 0.25, and 3
    // turns into 12. The lower bound avoids dividing by zero.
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
    // Cleared so that a force acts for one step and has to be applied again to go on.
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
    // Kinematic bodies follow their transforms, not the other way round, and a sleeping body has
    // not moved.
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
  // Zero substeps makes Bullet advance by exactly dt in one step, without its own clock or
  // interpolation.
  world_->stepSimulation(dt, 0);
  WriteBack();
  // Events are just queued here; handlers run when DispatchPhysicsEvents is called.
  CollectContacts();
}

// ---- queries ----------------------------------------------------------------------------------

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, const World* w, int mask, bool triggers)
      : ClosestRayResultCallback(from, to), world(w), layerMask(mask), hitTriggers(triggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    World::Side s = World::SideOf(o);
    // The mask is tested as unsigned bits, so kAllLayers, which is -1, has all 32 set.
    if (s.parked || !((static_cast<uint32_t>(layerMask) >> s.layer) & 1u)) return false;
    if (s.trigger && !hitTriggers) return false;
    return o->getUserIndex() == kColliderObject || o->getUserIndex() == kBodyObject;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound this index is the child that was hit. Bullet reports a hit only if it is no
    // farther than the closest so far, so the last one stored belongs to the final result.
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
  // Normalised so that distances come out in world units whatever the length of dir.
  Vector3 d = dir.normalized();
  if (d == Vector3::zero() || !IsFiniteVec(origin)) return false;
  // An endless ray has no end point to pass to Bullet, so infinity and NaN become a long finite
  // distance.
  if (!std::isfinite(maxDistance)) maxDistance = 1e6f;
  // Without catching up, the query sees the poses and attachments that were last synced.
  if (catchUp) Sync();
  const btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);
  RayCallback cb(from, to, this, layerMask, hitTriggers);
  world_->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  ColliderRec* r = Resolve(cb.m_collisionObject, cb.part);
  // Without a Sync, the ray can still hit the object of a component that has gone.
  if (!r || !r->owner) return false;
  hit.collider = r->owner;
  hit.rigidbody = r->body ? r->body->owner : nullptr;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
  // The fraction runs from 0 to 1 along the ray: 0.25 of 40 units is a distance of 10.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return true;
}

}  // namespace wl::physics_detail
