// The race controller's links to the components of other subsystems: the player input, the vehicle
// package's controller and cameras, the opponents and the standings. Kept apart so the controller
// reads as the race's own rules.
#pragma once

#include "platform/core/Reflection.h"

namespace wl {

class GameManager;
class CarController;
class GameObject;
class LevelInfo;
class Transform;

namespace RaceLinks {

void RegisterGameManagerFields(TypeBuilder<GameManager>& r);
void RegisterLevelInfoFields(TypeBuilder<LevelInfo>& r);
// Racing set-up: opponents at their start poses on their paths, and the standings entries.
void SpawnOpponents(GameManager& gm, LevelInfo& level);
// At the end of the countdown in racing mode.
void ReleaseOpponents(LevelInfo& level);
// Outside racing: the standings object and the player's rank label and info go.
void RemoveStandings(GameManager& gm);
// Input target, both cameras' targets and the main camera.
void Aim(GameManager& gm);
void EnableCameras(GameManager& gm, bool controller, bool vehicleCamera);
void MoveCameras(GameManager& gm, const Ref<Transform>& pose);
void CamerasLookAt(GameManager& gm, Transform* target);
void RespawnVehicle(GameManager& gm);

void RegisterCarControllerFields(TypeBuilder<CarController>& r);
// Takes the vehicle package's controller on the same object.
void BindVehicleController(CarController& car);
float VehicleSpeed(const CarController& car);
// Breaks a prop apart with the fracture package.
void Shatter(GameObject* prop);

}  // namespace RaceLinks
}  // namespace wl
