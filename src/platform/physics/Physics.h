// The physics seam: world settings, the layer matrix and queries. Include this for everything
// physical (rigid bodies, colliders, collision reports, water, floating).
#pragma once

#include <limits>

#include "platform/physics/Buoyancy.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Water.h"

namespace wl {

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  Transform* transform() const { return collider ? collider->transform() : nullptr; }
};

// The world's scale: gravity is twice the real one because a world unit is half a metre.
inline constexpr float kMetresPerUnit = 0.5f;

class Physics {
 public:
  static constexpr int kAllLayers = -1;

  // World units per second squared; see docs/physics.md for the world scale.
  static Vector3 gravity();
  static void SetGravity(const Vector3& g);

  // The layer matrix: pairs of ignored layers neither touch nor report. Layers are 0..31.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  // Closest hit along a ray; triggers are skipped unless hitTriggers.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = std::numeric_limits<float>::infinity(), int layerMask = kAllLayers,
                      bool hitTriggers = false);

  // The same against the world as the last physics step left it: what moved since is not caught up
  // with first. For per-frame queries (a camera's) that must neither cost the catch-up nor change
  // what the next step does.
  static bool RaycastAsStepped(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                               int layerMask = kAllLayers);

  // Height of the active water surface; false when the scene has none. WaterLevel is its mean
  // (what a calm sea shows); WaterHeightAt the surface at (x, z) now, swell included.
  static bool WaterLevel(float& y);
  static bool WaterHeightAt(float x, float z, float& y);
};

}  // namespace wl
