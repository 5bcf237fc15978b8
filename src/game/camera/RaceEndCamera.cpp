/*
 * Holds the camera rig on the bike once it crosses the finish line. Start subscribes to the race's
 * event, the crossing stores a level heading and turns framing on, and LateUpdate then places the
 * rig each frame. Framing ends when a result panel shows or the manager, bike or rig is gone.
 */
#include "game/camera/RaceEndCamera.h"

#include "game/race/GameManager.h"
#include "packages/vehicles/VehicleCameras.h"

namespace wl {

WL_REGISTER(RaceEndCamera) {
  WL_FIELD(rig);
  WL_FIELD(ahead);
  WL_FIELD(side);
  WL_FIELD(height);
  WL_FIELD(lookHeight);
  WL_FIELD(obstacleLayers);
  WL_RUNTIME(framing);
}

namespace {
bool Showing(const Ref<GameObject>& panel) { return panel && panel->activeSelf(); }
}  // namespace

void RaceEndCamera::Start() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  gm->events().crossedLine.Subscribe<&RaceEndCamera::OnCrossedLine>(this);
  race_ = gm;
}

void RaceEndCamera::OnDestroy() {
  if (GameManager* gm = race_.get()) gm->events().Unsubscribe(this);
  race_ = nullptr;
}

void RaceEndCamera::OnCrossedLine(const race::CrossedLine&) {
  GameManager* gm = race_.get();
  if (!gm || !gm->vehicleTransform || !rig) return;
  Vector3 f = gm->vehicleTransform->forward();
  f.y = 0.0f;
  // A bike pointing almost straight up or down has no usable level direction, so the world's
  // forward stands in.
  heading_ = f.sqrMagnitude() > 1e-6f ? f.normalized() : Vector3::forward();
  framing = true;
  // Places the rig at once instead of leaving it for the next LateUpdate.
  LateUpdate();
}

void RaceEndCamera::Pose(const Vector3& bike, const Vector3& heading, Vector3& eye, Vector3& look) const {
  // With the default offsets, a bike at the origin heading (0, 0, 1) has its right at (1, 0, 0),
  // which puts eye at (3.2, 1.6, 5) and look at (0, 0.7, 0).
  const Vector3 right = Vector3::Cross(Vector3::up(), heading);
  eye = bike + heading * ahead + right * side + Vector3::up() * height;
  look = bike + Vector3::up() * lookHeight;
}

// After the controller's own per-frame turn of the cameras, until the result panel takes the view.
void RaceEndCamera::LateUpdate() {
  if (!framing) return;
  GameManager* gm = race_.get();
  if (!gm || !gm->vehicleTransform || !rig || Showing(gm->missionCompletePanel) || Showing(gm->missionFailPanel)) {
    framing = false;
    return;
  }
  Vector3 eye, look;
  Pose(gm->vehicleTransform->position(), heading_, eye, look);
  rig->SetPosition(ClearCameraSpot(look, eye, obstacleLayers));
  rig->LookAt(look);
}

}  // namespace wl
