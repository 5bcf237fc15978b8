/*
 * Switches off the behaviours that move the race camera, remembering whether each was enabled, and
 * later puts those states back.
 */
#include "game/camera/RaceCameraHold.h"

#include "game/camera/CamerFollow.h"
#include "game/camera/FreeRideCamera.h"
#include "game/race/GameManager.h"
#include "packages/vehicles/VehicleCameras.h"

namespace wl {

void RaceCameraHold::Take(GameManager& gm) {
  // Restores any earlier hold first. Without this, a second Take would record the stopped movers
  // as disabled, and Give would leave them off.
  Give();
  auto hold = [&](Behaviour* b) {
    if (!b || count_ >= kMovers) return;
    movers_[count_] = b;
    were_[count_++] = b->enabled();
    b->SetEnabled(false);
  };
  if (gm.vehicleCamera) {
    GameObject* rig = gm.vehicleCamera->gameObject();
    hold(gm.vehicleCamera.get());
    hold(rig->GetComponent<CamerFollow>());
    hold(rig->GetComponent<FreeRideCamera>());
  }
  hold(gm.camController.get());
}

void RaceCameraHold::Give() {
  for (int k = 0; k < count_; ++k)
    if (Behaviour* b = movers_[k].get()) b->SetEnabled(were_[k]);
  count_ = 0;
}

}  // namespace wl
