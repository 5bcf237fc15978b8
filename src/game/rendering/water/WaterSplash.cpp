/*
 * Times how long the bike stays above the wave surface and, when it comes back down after long
 * enough, fires the landing bindings and schedules the later ones.
 */
#include "game/rendering/water/WaterSplash.h"

#include "game/race/GameManager.h"
#include "platform/core/Time.h"
#include "platform/physics/Water.h"
#include "platform/physics/Waves.h"

namespace wl {

WL_REGISTER(WaterSplash) {
  WL_FIELD(onWaterEnter);
  WL_FIELD(onDropsOff);
  WL_FIELD(waterDrops);
  WL_FIELD(target);
  WL_FIELD(airborneHeight);
  WL_FIELD(minAirTime);
  WL_FIELD(dropsSeconds);
  WL_RUNTIME(airTime);
  WL_METHOD(DropsOff);
}

void WaterSplash::Update() {
  Transform* bike = target.get();
  if (!bike)
    if (GameManager* gm = GameManager::instance.get()) bike = gm->vehicleTransform.get();
  const Water* water = Water::current();
  if (!bike || !water) return;
  const Vector3 at = bike->position();
  if (at.y - water->SurfaceHeightAt(at.x, at.z, WaveClock(Time::time())) > airborneHeight) {
    airTime += Time::deltaTime();
    return;
  }
  // A hop of 0.2 s against the default 0.35 does nothing, and the reset below keeps short hops
  // from adding up.
  if (airTime >= minAirTime) {
    for (const BoundCall& c : onWaterEnter) c.Invoke();
    if (GameObject* d = waterDrops.get()) d->SetActive(true);
    // A second landing within dropsSeconds restarts the wait, so the first one's call can't cut it
    // short.
    CancelInvoke("DropsOff");
    Invoke("DropsOff", dropsSeconds);
  }
  airTime = 0;
}

void WaterSplash::DropsOff() {
  for (const BoundCall& c : onDropsOff) c.Invoke();
}

}  // namespace wl
