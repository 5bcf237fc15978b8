/*
 * Gives the race controller's links bodies that mostly return at once; VehicleSpeed reports 0 for
 * every car, and Shatter switches the prop off.
 */
#include "game/race/RaceLinks.h"

#include "game/race/GameManager.h"
#include "game/race/LevelInfo.h"
#include "game/race/CarController.h"

namespace wl::RaceLinks {

void RegisterGameManagerFields(TypeBuilder<GameManager>&) {}
void RegisterLevelInfoFields(TypeBuilder<LevelInfo>&) {}
void SpawnOpponents(GameManager&, LevelInfo&) {}
void ReleaseOpponents(LevelInfo&) {}
void RemoveStandings(GameManager&) {}
void Aim(GameManager&) {}
void EnableCameras(GameManager&, bool, bool) {}
void MoveCameras(GameManager&, const Ref<Transform>&) {}
void CamerasLookAt(GameManager&, Transform*) {}
void RespawnVehicle(GameManager&) {}
void RegisterCarControllerFields(TypeBuilder<CarController>&) {}
void BindVehicleController(CarController&) {}
float VehicleSpeed(const CarController&) { return 0.0f; }
// The prop is deactivated rather than destroyed, and null is ignored.
void Shatter(GameObject* prop) {
  if (prop) prop->SetActive(false);
}

}  // namespace wl::RaceLinks
