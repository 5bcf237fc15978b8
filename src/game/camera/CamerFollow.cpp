/*
 * Moves its own transform after the target in LateUpdate, by the step that belongs to the current
 * mode. The chase takes its heading from how far the target moved between frames, while the orbit
 * sums pointer input into angles and a distance; both ease toward their goal and pass the
 * resulting place through ClearCameraSpot. A change of mode is noticed by comparison with the
 * previous one, and restarts the chase state before the step runs.
 */
#include "game/camera/CamerFollow.h"

#include <cmath>

#include "packages/vehicles/VehicleCameras.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"

namespace wl {

WL_REGISTER_STRUCT(CameraOrbitSettings) {
  WL_FIELD(distance);
  WL_FIELD(horizontalSpeed);
  WL_FIELD(verticalSpeed);
  WL_FIELD(distanceSpeed);
  WL_FIELD(minVerticalAngle);
  WL_FIELD(maxVerticalAngle);
  WL_FIELD(minDistance);
  WL_FIELD(maxDistance);
  WL_FIELD(orbitDamping);
  WL_FIELD(distanceDamping);
}

WL_REGISTER_STRUCT(CameraSmoothFollowSettings) {
  WL_FIELD(distance);
  WL_FIELD(height);
  WL_FIELD(viewHeightRatio);
  WL_FIELD(heightDamping);
  WL_FIELD(rotationDamping);
  WL_FIELD(velocityDamping);
}

WL_REGISTER(CamerFollow) {
  WL_FIELD(mode);
  WL_FIELD(target);
  WL_FIELD(changeCameraKey);
  WL_FIELD(orbitSettings);
  WL_FIELD(smoothFollowSettings);
  WL_RUNTIME(m_prevMode);
  WL_RUNTIME(m_smoothTargetAngle);
  WL_RUNTIME(m_orbitX);
  WL_RUNTIME(m_orbitY);
  WL_RUNTIME(m_orbitDistance);
  WL_METHOD(CameraButtonClicked);
  WL_METHOD(ResetCamera);
}

namespace {
// Maps 350 to -10, so a camera tilted slightly upward starts inside the orbit's vertical limits
// instead of being clamped to the maximum.
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }
}  // namespace

CamerFollow::Mode CamerFollow::Next(Mode m) {
  // Fixed is left for SmoothFollow but never returned, so cycling cannot stop the camera.
  return m == Mode::MouseOrbit ? Mode::SmoothFollow : static_cast<Mode>(static_cast<int>(m) + 1);
}

void CamerFollow::CameraButtonClicked() { mode = Next(mode); }
void CamerFollow::ResetCamera() { ResetSmoothFollow(); }

void CamerFollow::OnEnable() {
  m_orbitDistance = orbitSettings.distance;
  const Vector3 e = transform()->eulerAngles();
  m_orbitX = e.y;
  m_orbitY = Signed(e.x);
  ResetSmoothFollow();
}

void CamerFollow::ResetSmoothFollow() {
  Transform* t = target.get();
  if (!t) return;
  m_smoothLastPos = t->position();
  // Starts with a made-up speed along the target's facing, so the first real velocities blend from
  // that heading rather than from zero.
  m_smoothVelocity = t->forward() * 2.0f;
  m_smoothTargetAngle = t->eulerAngles().y;
}

void CamerFollow::LateUpdate() {
  if (Input::GetKeyDown(changeCameraKey)) mode = Next(mode);
  // The last position is not updated while orbiting; without this reset the first chase step would
  // read the whole distance travelled since as one frame's movement.
  if (mode != m_prevMode) {
    ResetSmoothFollow();
    m_prevMode = mode;
  }
  const float dt = Time::deltaTime();
  if (mode == Mode::MouseOrbit)
    OrbitStep(dt);
  else if (mode == Mode::SmoothFollow)
    SmoothFollowStep(dt);
}

void CamerFollow::SmoothFollowStep(float dt) {
  Transform* t = target.get();
  // A zero frame time would divide by zero below.
  if (!t || !(dt > 0.0f)) return;
  const CameraSmoothFollowSettings& s = smoothFollowSettings;
  const Vector3 pos = t->position();
  Vector3 v = (pos - m_smoothLastPos) / dt;
  m_smoothLastPos = pos;
  v.y = 0.0f;
  // A target slower than one unit a second keeps the heading it had.
  if (v.magnitude() > 1.0f) {
    m_smoothVelocity = Vector3::Lerp(m_smoothVelocity, v, s.velocityDamping * dt);
    // The angle is measured from +z toward +x: a velocity of (3, 0, 0) gives 90 degrees.
    m_smoothTargetAngle = std::atan2(m_smoothVelocity.x, m_smoothVelocity.z) * Mathf::Rad2Deg;
  }
  Transform* self = transform();
  const float yaw = Mathf::LerpAngle(self->eulerAngles().y, m_smoothTargetAngle, s.rotationDamping * dt);
  const float h = Mathf::Lerp(self->position().y, pos.y + s.height, s.heightDamping * dt);
  const float r = yaw * Mathf::Deg2Rad;
  Vector3 place = pos - Vector3{std::sin(r), 0.0f, std::cos(r)} * s.distance;
  place.y = h;
  const Vector3 look = pos + Vector3{0.0f, s.height * s.viewHeightRatio, 0.0f};
  self->SetPosition(ClearCameraSpot(look, place, Physics::kAllLayers));
  self->LookAt(look);
}

void CamerFollow::OrbitStep(float dt) {
  Transform* t = target.get();
  if (!t) return;
  CameraOrbitSettings& o = orbitSettings;
  m_orbitX += Input::GetAxis("Mouse X") * o.horizontalSpeed;
  m_orbitY -= Input::GetAxis("Mouse Y") * o.verticalSpeed;
  // The wheel changes the setting itself, so a zoom outlives a change of mode; m_orbitDistance
  // only trails it.
  o.distance -= Input::GetAxis("Mouse ScrollWheel") * o.distanceSpeed;
  m_orbitY = Mathf::Clamp(m_orbitY, o.minVerticalAngle, o.maxVerticalAngle);
  o.distance = Mathf::Clamp(o.distance, o.minDistance, o.maxDistance);
  m_orbitDistance = Mathf::Lerp(m_orbitDistance, o.distance, o.distanceDamping * dt);
  Transform* self = transform();
  const Quaternion want = Quaternion::Euler(m_orbitY, m_orbitX, 0.0f);
  // The place below uses this eased rotation, not the wanted one, so the view stays on the target
  // while it catches up.
  const Quaternion rot = Quaternion::Slerp(self->rotation(), want, o.orbitDamping * dt);
  self->SetRotation(rot);
  self->SetPosition(
      ClearCameraSpot(t->position(), t->position() + rot * Vector3{0.0f, 0.0f, -m_orbitDistance}, Physics::kAllLayers));
}

}  // namespace wl
