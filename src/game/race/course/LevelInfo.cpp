/*
 * Registers the level descriptor's fields, hides the later checkpoints on waking, and offers two
 * authoring helpers that edit the child objects in place. Child order stands for course order
 * here.
 */
#include "game/race/course/LevelInfo.h"

#include "game/ai/AIPath.h"
#include "game/ai/AIVehicle.h"
#include "game/race/course/LapTriggerScript.h"
#include "platform/core/Scene.h"

namespace wl {

WL_REGISTER(LevelInfo) {
  WL_FIELD(levelType);
  WL_FIELD(vehiclePos);
  WL_FIELD(waypoints);
  WL_FIELD(endPoint);
  WL_FIELD(cameraEndPos);
  WL_FIELD(vehicleEndPos);
  WL_FIELD(checkPointsForPosition);
  WL_RUNTIME(aiVehicles);
  WL_FIELD(aiPlayersPrefabs);
  WL_FIELD(aiPlayerPositions);
  WL_FIELD(aiPaths);
  WL_FIELD(forwardSpeeds);
  WL_FIELD(fireWorks);
  WL_FIELD(levelReward);
  WL_FIELD(levelTime);
  WL_METHOD(DoThis);
  WL_METHOD(RotateCheckPoints);
}

void LevelInfo::Awake() {
  // Only the next checkpoint is visible: the first one, until it is taken.
  if (!waypoints) return;
  // Starting at 1 leaves the first child as it is; CarController reveals the others one by one.
  for (int i = 1; i < waypoints->childCount(); ++i) waypoints->GetChild(i)->gameObject()->SetActive(false);
}

// Links each child to the next, 0 to 1, 1 to 2 and so on. An existing link is reused, so a second
// run adds no duplicates.
void LevelInfo::DoThis() {
  if (!checkPointsForPosition) return;
  Transform* group = checkPointsForPosition.get();
  for (int i = 0; i + 1 < group->childCount(); ++i) {
    GameObject* go = group->GetChild(i)->gameObject();
    auto* link = go->GetComponent<LapTriggerScript>();
    if (!link) link = go->AddComponent<LapTriggerScript>();
    link->nextTrigger = group->GetChild(i + 1)->gameObject();
  }
}

void LevelInfo::RotateCheckPoints() {
  if (!waypoints) return;
  for (int i = 0; i + 1 < waypoints->childCount(); ++i)
    waypoints->GetChild(i)->Rotate(Vector3(0.0f, 180.0f, 0.0f), Space::World);
}

}  // namespace wl
