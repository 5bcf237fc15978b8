/*
 * Exposes a level's fields and two of its methods to reflection under string names, and prepares
 * its checkpoint groups. On Awake the waypoints after the first are hidden. The two registered
 * methods work on the direct children of a group and do nothing when that group is missing.
 */
#include "game/race/LevelInfo.h"

#include "game/race/LapTriggerScript.h"
#include "game/ai/AIPath.h"
#include "game/ai/AIVehicle.h"
#include "platform/core/Scene.h"

namespace wl {

WL_REGISTER(LevelInfo) {
  r.Field("levelType", &LevelInfo::levelType);
  r.Field("vehiclePos", &LevelInfo::vehiclePos);
  r.Field("waypoints", &LevelInfo::waypoints);
  r.Field("endPoint", &LevelInfo::endPoint);
  r.Field("cameraEndPos", &LevelInfo::cameraEndPos);
  r.Field("vehicleEndPos", &LevelInfo::vehicleEndPos);
  r.Field("checkPointsForPosition", &LevelInfo::checkPointsForPosition);
  r.Field("aiVehicles", &LevelInfo::aiVehicles);
  r.Field("aiPlayersPrefabs", &LevelInfo::aiPlayersPrefabs);
  r.Field("aiPlayerPositions", &LevelInfo::aiPlayerPositions);
  r.Field("aiPaths", &LevelInfo::aiPaths);
  r.Field("forwardSpeeds", &LevelInfo::forwardSpeeds);
  r.Field("fireWorks", &LevelInfo::fireWorks);
  r.Field("levelReward", &LevelInfo::levelReward);
  r.Field("levelTime", &LevelInfo::levelTime);
  r.Method("DoThis", &LevelInfo::DoThis);
  r.Method("RotateCheckPoints", &LevelInfo::RotateCheckPoints);
}

void LevelInfo::Awake() {
  // Only the next checkpoint is visible: the first one, until it is taken.
  if (!waypoints) return;
  for (int i = 1; i < waypoints->childCount(); ++i) waypoints->GetChild(i)->gameObject()->SetActive(false);
}

void LevelInfo::DoThis() {
  if (!checkPointsForPosition) return;
  Transform* group = checkPointsForPosition.get();
  // Stops one short because the last child has no successor: children 0, 1 and 2 get the links 0
  // to 1 and 1 to 2.
  for (int i = 0; i + 1 < group->childCount(); ++i) {
    GameObject* go = group->GetChild(i)->gameObject();
    auto* link = go->GetComponent<LapTriggerScript>();
    // An existing component is reused, so running this again overwrites the links instead of
    // stacking duplicates.
    if (!link) link = go->AddComponent<LapTriggerScript>();
    link->nextTrigger = group->GetChild(i + 1)->gameObject();
  }
}

void LevelInfo::RotateCheckPoints() {
  if (!waypoints) return;
  // The last waypoint is left as it is. The turn is relative, so a second call undoes the first.
  for (int i = 0; i + 1 < waypoints->childCount(); ++i)
    waypoints->GetChild(i)->Rotate(Vector3(0.0f, 180.0f, 0.0f), Space::World);
}

}  // namespace wl
