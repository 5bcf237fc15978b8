// The package's two chase cameras. Each moves its own object after a target, smoothly behind and
// above it, after the frame's updates; the camera component itself sits on the object or below
// it. Disabling one leaves it where it is. Neither goes into solid geometry (it pulls in in front
// of whatever stands between it and the target) nor below the water's surface.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

// Where a camera that wants to be at `want`, looking back at `from`, may stand: in front of the
// first solid thing of `layers` between them, and at least a little above the water. Every frame
// it looks at the world as the last physics step left it; `catchUp` (a camera's first placing,
// when what was just made may not have stepped yet) brings the world up to date first.
Vector3 ClearCameraSpot(const Vector3& from, const Vector3& want, int layers, bool catchUp = false);

// Reduced camera motion, the player's choice: the chase cameras follow the target's height only
// slowly and look at that steady height, so the bike's bobbing on the waves does not shake the
// view (the bike and the water move as before).
struct VehicleCameraMotion {
  static bool reduced;
  static constexpr float kSteadyDamping = 1.0f;  // 1/s: how fast the steady height follows
};

// Trails the target's heading with separate damping for turning and for height.
class VehicleCameraController : public Behaviour {
 public:
  WL_COMPONENT(VehicleCameraController, Behaviour)
  Ref<Transform> target;
  float distance = 12.0f;        // behind the target, on the water plane
  float height = 5.0f;           // above the target
  float lookHeight = 1.5f;       // the point looked at, above the target
  float rotationDamping = 3.0f;  // 1/s
  float heightDamping = 3.0f;    // 1/s
  int obstacleLayers = -1;       // layers it keeps clear of (all)

  void SetTarget(const Ref<Transform>& t) { target = t; }
  void LateUpdate() override;
  // Jumps straight to the resting place behind the target.
  void Snap();

 private:
  const Transform* following_ = nullptr;
  float level_ = 0.0f;  // the steady height followed with reduced motion
};

// Springs towards a point behind and above the target and looks a little ahead of it.
class VehicleCamera : public Behaviour {
 public:
  WL_COMPONENT(VehicleCamera, Behaviour)
  Ref<Transform> target;
  float distance = 9.0f;
  float height = 3.5f;
  float lookAhead = 4.0f;        // the point looked at lies this far ahead of the target...
  float lookHeight = 1.0f;       // ...and this far above it
  float followDamping = 5.0f;    // 1/s
  float rotationDamping = 8.0f;  // 1/s
  int obstacleLayers = -1;       // layers it keeps clear of (all)

  void SetTarget(const Ref<Transform>& t) { target = t; }

  void OnEnable() override;
  void LateUpdate() override;
  void Snap();

 private:
  const Transform* following_ = nullptr;
  Vector3 offset_;
  bool hasOffset_ = false;
  float level_ = 0.0f;  // the steady height followed with reduced motion
};

}  // namespace wl
