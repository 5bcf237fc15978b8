// Bodies and shapes: how colliders and rigidbodies become Bullet objects, are attached, parked
// and taken apart. The world decides when; this file knows how.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"

namespace wl::physics_detail {

namespace {

// Smallest half extent or radius a primitive is given, so a size or scale of zero still yields a
// shape with some volume.
constexpr float kMinExtent = 1e-3f;

}  // namespace

// ---- colliders' shapes and rigidbodies' Bullet objects ---------------------------------------

bool World::UnderAnyBody(const Collider* c) {
  // Counts a Rigidbody even when it is switched off, which FindBody does not. Reconcile asks this
  // before prebuilding a trigger: one that sits under a disabled body would have to be taken apart
  // and attached again once that body came on.
  for (Transform* t = c->transform(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Rigidbody>()) return true;
  return false;
}

// Climbs from the collider's own object to the root and returns the nearest body that is
// registered and enabled. A disabled body is passed over, so its colliders go to a body further
// up, or count as static when this returns null.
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
  // Primitives use the scale without its sign. The mesh case reads scaleIn instead, so a mirrored
  // mesh stays mirrored.
  Vector3 s = Abs(scaleIn);
  Vector3 center = r->owner->center;
  if (!IsFiniteVec(desc.size) || !std::isfinite(desc.radius) || !std::isfinite(desc.height) || !IsFiniteVec(s) ||
      !IsFiniteVec(center)) {
    // Keep the last good shape (or a unit one) rather than hand Bullet a NaN.
    if (!r->reported)
      Debug::LogError(r->owner->GetType().name() + " on " + r->owner->gameObject()->path() +
                      ": size, centre or scale is not a finite number; the collider keeps its last good shape");
    // SyncPoses shares this flag for transforms that are not finite, so after one message of
    // either kind the record logs neither again.
    r->reported = true;
    if (r->shape) return false;
    desc = ColliderShape{desc.kind};
    s = Vector3::one();
    center = {};
  }
  // Callers on the sync path take false to mean that mass and inertia still hold. BuildShape
  // clears r->shape beforehand to get past this exit.
  if (r->shape && desc == r->desc && s == r->scale && center == r->center) return false;
  r->desc = desc;
  r->scale = s;
  r->center = center;
  using K = ColliderShape::Kind;
  switch (desc.kind) {
    case K::Box: {
      Vector3 h = Vector3::Scale(Abs(desc.size), s) * 0.5f;
      // Size (2, 0, 1) at scale 1 gives half extents (1, 0.001, 0.5), and the margin below becomes
      // 0.0005. Bullet takes the margin off the half extents to get the box's core, so a margin
      // larger than the thinnest side would turn that core negative.
      h = {std::max(h.x, kMinExtent), std::max(h.y, kMinExtent), std::max(h.z, kMinExtent)};
      // The variant constructs in its own storage, so a Bullet object or compound that already
      // points at this shape sees the new size without being given a new pointer.
      auto& box = r->prim.emplace<btBoxShape>(ToBt(h));
      box.setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
      r->shape = &box;
      break;
    }
    case K::Sphere: {
      // A sphere can't be squashed, so the largest axis wins: radius 0.5 at scale (1, 2, 3)
      // becomes 1.5.
      float rad = std::max(std::fabs(desc.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
      r->shape = &r->prim.emplace<btSphereShape>(rad);
      break;
    }
    case K::Capsule: {
      const int d = std::clamp(desc.direction, 0, 2);
      const float axis = s[d];
      // The two axes across the capsule share one radius, so the larger of their scales is taken.
      const float radial = std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
      const float rad = std::max(std::fabs(desc.radius) * radial, kMinExtent);
      // Height covers the whole capsule, while Bullet wants the distance between the cap centres.
      // Along y with radius 0.5, height 2 and scale (1, 3, 2), the radius is 1 and the middle part
      // 2 * 3 - 2 = 4. A height shorter than both caps gives 0, which is a sphere.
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
      // A convex mesh needs no triangles because its hull comes from the vertices. Indices left
      // over after the last whole triangle are neither checked nor copied: 7 indices count as 2
      // triangles. Once ok is false, the loops below stop.
      bool ok = nv >= 3 && (mc->convex || nt >= 1);
      for (size_t i = 0; ok && i < nt * 3; ++i)
        ok = mc->triangles[i] >= 0 && static_cast<size_t>(mc->triangles[i]) < nv;
      for (size_t i = 0; ok && i < nv; ++i) ok = IsFiniteVec(mc->vertices[i]);
      // The triangle shape points into the arrays object, which points into the vertex and index
      // vectors. They are therefore let go in that order, before the vectors are refilled.
      r->meshShape.reset();
      r->meshArrays.reset();
      r->shape = nullptr;
      if (!ok) {
        Debug::LogError("MeshCollider on " + mc->gameObject()->path() +
                        ": needs at least 3 finite vertices and whole triangles of valid indices; it is left out");
        // True with a null shape means the mesh was refused, so the result alone does not prove
        // there is a shape; BuildShape tests both.
        return true;
      }
      r->meshVertices.resize(nv * 3);
      for (size_t i = 0; i < nv; ++i) {
        // Centre and scale are baked into the vertices: x = 1 with centre 1 and scale 2 is stored
        // as 4. ShapePose therefore adds no centre offset for meshes, and adding one there would
        // apply it twice.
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
        // Bullet keeps these pointers instead of copying the data, so meshVertices and meshIndices
        // must not be resized while the shape is alive. The convex hull above copies its points
        // and has no such tie.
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

// Builds from scratch: with the old shape forgotten, RefreshShape can't take its no-change exit,
// even for equal values. A record left from an earlier attachment thus gets a fresh shape.
bool World::BuildShape(ColliderRec* r) {
  r->shape = nullptr;
  r->prim.emplace<std::monostate>();
  return RefreshShape(r, r->owner->shape(), r->owner->transform()->lossyScale()) && r->shape;
}

// Ties a collider to Bullet in one of two ways. A solid on a body becomes a child of the body's
// compound; a static collider or a trigger gets a collision object of its own. The copies taken
// first are what NeedsRebuild and ScanFieldChanges compare against later. On an early return the
// record stays unbuilt, and the next Reconcile tries again.
void World::Attach(ColliderRec* r, BodyRec* b) {
  Collider* c = r->owner;
  r->trigger = c->isTrigger;
  r->friction = c->friction;
  r->bounciness = c->bounciness;
  r->layer = c->gameObject()->layer();
  // Bullet's triangle mesh shape is meant for things that don't move and has no usable inertia, so
  // a solid one can't be part of a body. As a trigger it is let through.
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
    // Stored as a difference, so it holds as long as both versions advance by the same amount;
    // SyncPoses then skips the part.
    r->version = t->version() - bt->version();
  } else {
    r->version = t->version();
  }
  if (b && !r->trigger) {
    r->childIndex = static_cast<int>(b->solids.size());
    b->compound->addChildShape(r->local, r->shape);
    b->solids.push_back(r);
    b->massDirty = true;
    // A body already in the world has to be rebuilt to choose its shape again and renew its pairs.
    // One still outside gets that anyway when Reconcile adds it.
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
    // PairWanted decides on pairs from the record's layer, trigger and body, not from this group.
    const int group = r->trigger ? btBroadphaseProxy::SensorTrigger
                                 : (b ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::StaticFilter);
    world_->addCollisionObject(o, group, btBroadphaseProxy::AllFilter);
  }
  r->body = b;
  r->built = true;
}

// Switches a static collider off while its Bullet object stays in the world, so switching it on
// again allocates no new object. Needs r->object, hence a collider that is not a solid part. Its
// pairs are forgotten without a TriggerExit.
void World::Park(ColliderRec* r) {
  btCollisionObject* o = r->object.get();
  PurgeContacts(r);
  if (!r->trigger) WakeAround(o);
  r->parked = true;  // the filter now refuses it any new pair
  world_->getPairCache()->removeOverlappingPairsContainingProxy(o->getBroadphaseHandle(), dispatcher_.get());
}

// Undoes Park. The flag is cleared first because PairWanted refuses a parked object, which would
// reject the pairs offered below.
void World::Unpark(ColliderRec* r) {
  r->parked = false;
  btCollisionObject* o = r->object.get();
  Transform* t = r->owner->transform();
  // SyncPoses skips parked colliders, so a move or a change of size made in the meantime is caught
  // up here.
  if (t->version() != r->version || !(r->owner->shape() == r->desc) || r->owner->center != r->center) {
    RefreshShape(r, r->owner->shape(), t->lossyScale());
    r->version = t->version();
    o->setWorldTransform(ShapePose(t, r->center, r->scale, r->desc));
    world_->updateSingleAabb(o);
  }
  // Pair it with what moves and overlaps it now, as the broadphase would have. Only bodies and
  // their triggers can be partners of a static collider.
  btBroadphaseProxy* mine = o->getBroadphaseHandle();
  // The broadphase looks for new overlaps when bounds change, and this object may not have moved
  // at all. Offering a pair twice does no harm: the cache filters it and returns the existing
  // entry.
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

// Reverses Attach but leaves the record and its shape storage in place for a later Attach. Does
// nothing for a collider that was not built.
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
    // Solids must mirror the compound's child order, since contact and ray indices are looked up
    // in it. With parts A, B, C, removing 0 gives C, B in both lists, and C's childIndex becomes
    // 0.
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

// Makes the Bullet body with an empty compound and keeps it out of the world. Reconcile attaches
// the colliders next and adds the body last, so it enters with its parts and true mass; the 1
// given here is a placeholder.
void World::CreateBody(BodyRec* b) {
  Rigidbody* rb = b->owner;
  b->compound = std::make_unique<btCompoundShape>(false);
  btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, b->compound.get());
  ci.m_startWorldTransform = PoseOf(rb->transform());
  // Drag is applied by ApplyForces, so Bullet's own damping stays at zero.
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

// Copies the Rigidbody's settings into Bullet and into the record that ScanFieldChanges compares
// with. Inertia and sweep sizes come from the body's current shape, so ChooseShape has to come
// before this.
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
    // A body that was kinematic still has deactivation disabled and would never sleep. The forced
    // call is needed because setActivationState does not leave that state.
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
    // With this flag, neither addRigidBody nor the world's setGravity overwrites the body's own
    // gravity, which is what lets useGravity work per body.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(b->useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
  }
  body->updateInertiaTensor();
  if (!b->solids.empty()) {
    // A Bullet body has one friction and one restitution for its whole compound, so the first
    // solid part sets them.
    body->setFriction(b->solids.front()->friction);
    body->setRestitution(b->solids.front()->bounciness);
  }
  if (b->ccd == CollisionDetectionMode::Continuous && b->compound->getNumChildShapes() > 0) {
    btVector3 mn, mx;
    body->getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 half = (mx - mn) * 0.5f;
    float minHalf = std::min({half.x(), half.y(), half.z()});
    // Bullet sweeps the body when it moves further than the threshold in one step. A smallest half
    // extent of 0.25 gives a threshold of 0.125 and a sweep sphere of radius 0.1, which fits
    // inside the shape.
    body->setCcdMotionThreshold(minHalf * 0.5f);
    body->setCcdSweptSphereRadius(minHalf * 0.4f);
  } else {
    // Zero turns the sweep off.
    body->setCcdMotionThreshold(0);
  }
  b->massDirty = false;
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
    // Saved before removal because the owner's fields are what gets restored below. A body that
    // was not in the world enters with whatever velocity its owner holds.
    b->owner->velocity_ = FromBt(b->body->getLinearVelocity());
    b->owner->angularVelocity_ = FromBt(b->body->getAngularVelocity());
    world_->removeRigidBody(b->body.get());
    b->inWorld = false;
  }
  // The order matters: mass properties are computed from the chosen shape, and AddBodyToWorld
  // reads the kinematic flag that UpdateMassProps refreshes.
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
  // The parts went first because Detach may still switch the body back to its compound. Now the
  // body leaves the world before it is freed, and the compound it points to goes last.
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
  // Uses the collider's present shape and pose, so a caller that moves it must call once before
  // and once after to reach bodies at both places.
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

// Pairs hold plain record pointers, so they must go before a record is freed. Both lists stay
// sorted, which the binary searches need. No exit event follows for a pair removed here.
void World::PurgeContacts(const ColliderRec* r) {
  std::erase_if(previous_, [r](const Pair& p) { return p.a == r || p.b == r; });
  std::erase_if(current_, [r](const Pair& p) { return p.a == r || p.b == r; });
}

}  // namespace wl::physics_detail
