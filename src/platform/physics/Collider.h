// Collider components. A collider on an object (or below it) that carries an enabled Rigidbody
// moves with that body; any other collider is static. A trigger reports entries and exits but
// never pushes anything.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"

namespace wl {

class Rigidbody;
namespace physics_detail {
struct ColliderRec;
class World;
}  // namespace physics_detail

// The geometry of a collider in its own frame, before the transform's scale.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vector3 size = Vector3::one();  // box edge lengths
  float radius = 0.5f;            // sphere, capsule
  float height = 2.0f;            // capsule, end to end
  int direction = 1;              // capsule axis: 0 x, 1 y, 2 z
  bool operator==(const ColliderShape&) const = default;
};

class Collider : public Behaviour {
 public:
  WL_COMPONENT(Collider, Behaviour)
  bool isTrigger = false;
  Vector3 center;         // offset of the shape in the object's frame
  float friction = 0.5f;  // for a collider on a rigid body, the body's first solid collider decides
  float bounciness = 0.0f;

  ~Collider() override;
  void Prepare() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  virtual ColliderShape shape() const = 0;
  // The rigid body this collider moves with, or null when it is static (as of the last step).
  Rigidbody* attachedRigidbody() const;
  // World-space box around the collider, from its shape and the transform as they are now.
  void GetWorldBounds(Vector3& min, Vector3& max) const;

 private:
  friend class physics_detail::World;
  physics_detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  WL_COMPONENT(BoxCollider, Collider)
  Vector3 size = Vector3::one();
  ColliderShape shape() const override;
};

class SphereCollider : public Collider {
 public:
  WL_COMPONENT(SphereCollider, Collider)
  float radius = 0.5f;
  ColliderShape shape() const override;
};

class CapsuleCollider : public Collider {
 public:
  WL_COMPONENT(CapsuleCollider, Collider)
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // 0 x, 1 y, 2 z
  ColliderShape shape() const override;
};

// Triangles for shores and props. Static unless `convex`, in which case the hull of the points is
// used and it may sit on a rigid body. The mesh is read when the collider is enabled; call
// MarkMeshChanged() after editing the arrays of an enabled collider.
class MeshCollider : public Collider {
 public:
  WL_COMPONENT(MeshCollider, Collider)
  std::vector<Vector3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle
  bool convex = false;
  ColliderShape shape() const override;
  void MarkMeshChanged() { ++meshRevision_; }
  unsigned meshRevision() const { return meshRevision_; }

 private:
  unsigned meshRevision_ = 0;
};

}  // namespace wl
