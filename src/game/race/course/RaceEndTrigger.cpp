#include "game/race/course/RaceEndTrigger.h"

#include "game/race/GameManager.h"
#include "game/race/course/LevelInfo.h"

namespace wl {

WL_REGISTER(RaceEndTrigger) {
  WL_FIELD(onRaceEnd);
  WL_FIELD(radius);
  WL_RUNTIME(fired);
}

void RaceEndTrigger::Update() {
  if (fired) return;
  const GameManager* gm = GameManager::instance.get();
  // Free ride has no level and so no finish to approach.
  if (!gm || !gm->levelInfo || !gm->levelInfo->endPoint || !gm->vehicleTransform) return;
  Vector3 d = gm->vehicleTransform->position() - gm->levelInfo->endPoint->position();
  d.y = 0.0f;
  if (d.sqrMagnitude() > radius * radius) return;
  fired = true;
  for (const BoundCall& c : onRaceEnd) c.Invoke();
}

}  // namespace wl
