/*
 * Works out one still camera pose from the course's points and puts the rig there. Show gathers
 * the points with the vehicle first, because Frame takes the first one as the start, then switches
 * the race cameras and screen off and sets the pose.
 */
#include "game/camera/CourseOverview.h"

#include <algorithm>

#include "game/Activation.h"
#include "game/race/GameManager.h"
#include "game/race/course/LevelInfo.h"

namespace wl {

WL_REGISTER(CourseOverview) {
  WL_FIELD(rig);
  WL_FIELD(hide);
  WL_FIELD(margin);
  WL_FIELD(freeRideRadius);
  WL_FIELD(maxRadius);
  WL_FIELD(back);
  WL_FIELD(up);
  WL_METHOD(Show);
  WL_METHOD(HideScreen);
}

namespace {
void AddChildren(const Transform* parent, std::vector<Vector3>& out) {
  if (!parent) return;
  for (int i = 0; i < parent->childCount(); ++i) out.push_back(parent->GetChild(i)->position());
}
}  // namespace

void CourseOverview::Frame(const std::vector<Vector3>& points, Vector3& eye, Vector3& look) const {
  if (points.empty()) return;
  Vector3 lo = points[0], hi = points[0];
  for (const Vector3& p : points) {
    lo = Vector3(std::min(lo.x, p.x), 0.0f, std::min(lo.z, p.z));
    hi = Vector3(std::max(hi.x, p.x), 0.0f, std::max(hi.z, p.z));
  }
  // The centre of the bounding box on the ground, not the average, so closely spaced gates do not
  // pull the view toward them.
  const Vector3 middle = (lo + hi) * 0.5f;
  float radius = points.size() > 1 ? margin : freeRideRadius;
  for (const Vector3& p : points) {
    Vector3 d = p - middle;
    d.y = 0.0f;
    radius = std::max(radius, d.magnitude() + margin);
  }
  // The cap comes last and wins over the margin. With the default factors a radius of 100 puts the
  // eye 100 behind the middle and 70 above it.
  radius = std::min(radius, maxRadius);
  // Seen from behind the start, so the course runs away from the viewer as the rider sees it.
  Vector3 away = middle - points[0];
  away.y = 0.0f;
  // A start within a metre of the middle gives no usable direction, as with a lone point, which is
  // its own middle.
  away = away.sqrMagnitude() > 1.0f ? away.normalized() : Vector3::forward();
  look = middle;
  eye = middle - away * (back * radius) + Vector3::up() * (up * radius);
}

void CourseOverview::HideScreen() {
  for (const Ref<GameObject>& g : hide) SetActiveIfPresent(g, false);
}

void CourseOverview::Show() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !rig || !gm->vehicleTransform) return;
  std::vector<Vector3> points{gm->vehicleTransform->position()};
  // Without level info the vehicle is the lone point, and Frame falls back to freeRideRadius.
  if (const LevelInfo* li = gm->levelInfo.get()) {
    AddChildren(li->waypoints.get(), points);
    AddChildren(li->checkPointsForPosition.get(), points);
    if (li->endPoint) points.push_back(li->endPoint->position());
  }
  gm->EnableCameras(false, false);
  HideScreen();
  Vector3 eye, look;
  Frame(points, eye, look);
  rig->SetPosition(eye);
  rig->LookAt(look);
}

}  // namespace wl
