// Internal to the physics module: the records that tie each collider and rigidbody to its Bullet
// objects, and the small conversions every physics file shares.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "platform/physics/Physics.h"

namespace wl::physics_detail {

// What a btCollisionObject's user index says its user pointer is.
enum : int { kColliderObject = 1, kBodyObject = 2 };

struct BodyRec;

// Box, sphere and capsule shapes are rebuilt in place when their size or scale changes, so a
// trigger stretched every frame costs no allocation.
using PrimitiveShape =
    std::variant<std::monostate, btBoxShape, btSphereShape, btCapsuleShape, btCapsuleShapeX, btCapsuleShapeZ>;

struct ColliderRec {
  Collider* owner = nullptr;
  uint32_t id = 0;
  bool built = false;
  bool parked = false;      // a static collider switched off: kept in Bullet, touching nothing
  bool prebuild = false;    // created switched off: a static trigger is built and parked at once
  BodyRec* body = nullptr;  // attachment as built
  bool trigger = false;
  int childIndex = -1;                        // solid part of body->compound
  std::unique_ptr<btCollisionObject> object;  // static collider or a body's trigger
  int layer = 0;
  float friction = 0.5f, bounciness = 0.0f;

  PrimitiveShape prim;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
  std::unique_ptr<btCollisionShape> meshShape;
  btCollisionShape* shape = nullptr;
  ColliderShape desc;
  Vector3 center;
  Vector3 scale{1, 1, 1};
  unsigned meshRevision = 0;
  uint32_t version = 0;                            // static: transform version; attached: version relative to the body
  bool reported = false;                           // a bad size or pose was logged once
  btTransform local = btTransform::getIdentity();  // attached: pose in the body's frame
};

struct BodyRec {
  Rigidbody* owner = nullptr;
  uint32_t id = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  bool inWorld = false;
  std::vector<ColliderRec*> solids;  // in compound child order
  std::vector<ColliderRec*> triggers;
  bool kinematic = false;
  float mass = 1.0f;
  bool useGravity = true;
  bool freezeRotation = false;
  CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
  int layer = 0;
  uint32_t version = 0;
  bool reported = false;
  bool massDirty = true;
  bool readd = false;
  bool direct = false;  // one part at the body's origin: its shape is the body's shape
  Vector3 preVelocity;  // velocity going into the step, for collision reports
};

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

inline btTransform PoseOf(const Transform* t) { return btTransform(ToBt(t->rotation()), ToBt(t->position())); }

inline Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Pose of a collider's shape in the world: its transform, moved by the scaled centre offset.
inline btTransform ShapePose(const Transform* t, const Vector3& center, const Vector3& scale,
                             const ColliderShape& desc) {
  btTransform pose = PoseOf(t);
  if (desc.kind != ColliderShape::Kind::Mesh) pose.setOrigin(pose * ToBt(Vector3::Scale(center, scale)));
  return pose;
}

inline bool IsFiniteVec(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinitePose(const Transform* t) {
  const Quaternion q = t->rotation();
  return IsFiniteVec(t->position()) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
         std::isfinite(q.w);
}

inline bool IsIdentity(const btTransform& t) {
  return t.getOrigin().length2() < 1e-12f && std::fabs(t.getRotation().getW()) > 1.0f - 1e-6f;
}

// The collider a Bullet object and its part index stand for (a body's solid part, or null).
inline ColliderRec* Resolve(const btCollisionObject* o, int index) {
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyObject) return nullptr;
  auto* b = static_cast<BodyRec*>(o->getUserPointer());
  if (b->solids.empty()) return nullptr;
  if (index >= 0 && static_cast<size_t>(index) < b->solids.size()) return b->solids[static_cast<size_t>(index)];
  return b->solids.front();
}

}  // namespace wl::physics_detail
