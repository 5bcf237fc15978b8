/*
 * Places two chase cameras behind a target in the late update. Both work out a wanted place from
 * the target's level heading, pass it through ClearCameraSpot and then turn to a point near the
 * target. One eases its own yaw and height, read back from its transform; the other eases an
 * offset it stores. A missing target leaves the camera where it is, and a target other than the
 * one last followed, the first included, is snapped to instead of eased to.
 */
#include "packages/vehicles/VehicleCameras.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/physics/Physics.h"

namespace wl {

WL_REGISTER(VehicleCameraController) {
  WL_FIELD(target);
  WL_FIELD(distance);
  WL_FIELD(height);
  WL_FIELD(lookHeight);
  WL_FIELD(rotationDamping);
  WL_FIELD(heightDamping);
  WL_FIELD(obstacleLayers);
  WL_METHOD(Snap);
}

WL_REGISTER(VehicleCamera) {
  WL_FIELD(target);
  WL_FIELD(distance);
  WL_FIELD(height);
  WL_FIELD(lookAhead);
  WL_FIELD(lookHeight);
  WL_FIELD(followDamping);
  WL_FIELD(rotationDamping);
  WL_FIELD(obstacleLayers);
  WL_METHOD(Snap);
}

namespace {
constexpr float kWallGap = 0.6f;     // how far in front of what it would go into
constexpr float kAboveWater = 0.6f;  // the lowest it goes above the surface
}  // namespace

// The ray runs kWallGap past the wanted place, so a wall just behind it counts too: wanting 10
// units with a hit at 10.3 gives 9.7. A hit nearer than the gap puts the camera at `from` itself,
// not beyond it. Water comes last, so its lift applies to the pulled-in place as well.
Vector3 ClearCameraSpot(const Vector3& from, const Vector3& want, int layers, bool catchUp) {
  Vector3 p = want;
  const Vector3 d = want - from;
  const float length = d.magnitude();
  // Dividing by a length near zero would give no usable direction, so such a short span skips the
  // cast.
  if (length > 1e-4f) {
    RaycastHit hit;
    const Vector3 dir = d / length;
    const bool blocked = catchUp ? Physics::Raycast(from, dir, hit, length + kWallGap, layers)
                                 : Physics::RaycastAsStepped(from, dir, hit, length + kWallGap, layers);
    if (blocked) p = from + dir * std::max(0.0f, hit.distance - kWallGap);
  }
  float level = 0.0f;
  if (Physics::WaterHeightAt(p.x, p.z, level) && p.y < level + kAboveWater) p.y = level + kAboveWater;
  return p;
}

namespace {
// Degrees about the vertical: 0 along +z, 90 along +x.
float YawOf(const Transform* t) {
  Vector3 f = t->forward();
  return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}
Vector3 Behind(const Vector3& at, float yaw, float distance) {
  return at - Quaternion::Euler(0.0f, yaw, 0.0f) * Vector3::forward() * distance;
}
}  // namespace

bool VehicleCameraMotion::reduced = false;

namespace {
// The height a camera follows: the target's own, or with reduced motion one that eases after it.
float Followed(float& level, float y, float dt) {
  // The level tracks the target even with the option off, so switching it on starts easing from
  // the current height, not a stale one.
  if (!VehicleCameraMotion::reduced) return level = y;
  return level = Mathf::Lerp(level, y, VehicleCameraMotion::kSteadyDamping * dt);
}
}  // namespace

void VehicleCameraController::Snap() {
  Transform* t = target.get();
  if (!t) return;
  following_ = t;
  // Without this the steady height would start from the previous target's.
  level_ = t->position().y;
  Vector3 p = Behind(t->position(), YawOf(t), distance);
  p.y = t->position().y + height;
  const Vector3 look = t->position() + Vector3::up() * lookHeight;
  transform()->SetPosition(ClearCameraSpot(look, p, obstacleLayers, true));
  transform()->LookAt(look);
}

void VehicleCameraController::LateUpdate() {
  Transform* t = target.get();
  if (!t) return;
  if (t != following_) return Snap();
  const float dt = Time::deltaTime();
  // The yaw eased from is the one LookAt left last frame, so the camera's rotation is itself the
  // state of the turn.
  const float yaw = Mathf::LerpAngle(transform()->eulerAngles().y, YawOf(t), rotationDamping * dt);
  Vector3 at = t->position();
  at.y = Followed(level_, at.y, dt);
  // Eases from where the camera really stands, including any lift the water gave it last frame.
  const float y = Mathf::Lerp(transform()->position().y, at.y + height, heightDamping * dt);
  Vector3 p = Behind(at, yaw, distance);
  p.y = y;
  const Vector3 look = at + Vector3::up() * lookHeight;
  transform()->SetPosition(ClearCameraSpot(look, p, obstacleLayers));
  transform()->LookAt(look);
}

namespace {
Vector3 Wanted(const Transform* t, float distance, float height) {
  Vector3 p = Behind(t->position(), YawOf(t), distance);
  p.y = t->position().y + height;
  return p;
}
Vector3 LookPoint(const Transform* t, float ahead, float up) {
  Vector3 f = t->forward();
  // Flattened before normalizing, so a pitching nose neither raises the look point nor shortens
  // its lead.
  f.y = 0;
  return t->position() + f.normalized() * ahead + Vector3::up() * up;
}
}  // namespace

void VehicleCamera::Snap() {
  Transform* t = target.get();
  if (!t) return;
  following_ = t;
  level_ = t->position().y;
  // Kept before walls and water are applied, so later easing starts from the full offset.
  offset_ = Wanted(t, distance, height) - t->position();
  hasOffset_ = true;
  transform()->SetPosition(
      ClearCameraSpot(t->position() + Vector3::up() * lookHeight, t->position() + offset_, obstacleLayers, true));
  transform()->LookAt(LookPoint(t, lookAhead, lookHeight));
}

// Picks up from wherever it was left while disabled.
void VehicleCamera::OnEnable() { hasOffset_ = false; }

void VehicleCamera::LateUpdate() {
  Transform* t = target.get();
  if (!t) return;
  if (t != following_) return Snap();
  const float dt = Time::deltaTime();
  // The offset from the target is what eases, so the camera never falls behind at speed.
  if (!hasOffset_) offset_ = transform()->position() - t->position();
  hasOffset_ = true;
  offset_ = Vector3::Lerp(offset_, Wanted(t, distance, height) - t->position(), followDamping * dt);
  Vector3 at = t->position();
  // With the steady level at 0.2 and the target at 1.0, bob is -0.8 and `at` drops to 0.2.
  const float bob = Followed(level_, at.y, dt) - at.y;  // 0 unless the motion is reduced
  at.y += bob;
  // The eased offset stays where it wants to be; only where the camera stands is pulled clear.
  transform()->SetPosition(ClearCameraSpot(at + Vector3::up() * lookHeight, at + offset_, obstacleLayers));
  // A direction from the camera, not a point. LookPoint uses the target's live height, so bob is
  // added again to match the steady one.
  const Vector3 look = LookPoint(t, lookAhead, lookHeight) + Vector3::up() * bob - transform()->position();
  if (look.sqrMagnitude() > 1e-6f)
    transform()->SetRotation(
        Quaternion::Slerp(transform()->rotation(), Quaternion::LookRotation(look), rotationDamping * dt));
}

}  // namespace wl
