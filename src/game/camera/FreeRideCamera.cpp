#include "game/camera/FreeRideCamera.h"

#include "game/camera/CamerFollow.h"
#include "game/race/GameManager.h"
#include "game/race/modes/RaceModeRules.h"
#include "packages/vehicles/VehicleCameras.h"
#include "platform/core/Application.h"
#include "platform/input/Bindings.h"

namespace wl {

WL_REGISTER(FreeRideCamera) {
  WL_FIELD(raceCamera);
  WL_FIELD(follow);
  WL_FIELD(switchKey);
  WL_METHOD(Switch);
}

namespace {
bool Riding(const GameManager* gm) {
  return gm && gm->Rules().HasFreeCamera() && !gm->isGameOver && !gm->isPaused && gm->vehicleObj;
}
}  // namespace

void FreeRideCamera::Switch() {
  if (Riding(GameManager::instance.get())) Follow(!following_);
}

void FreeRideCamera::Update() {
  GameManager* gm = GameManager::instance.get();
  if (following_ && gm && gm->isGameOver) {
    // The race's end poses belong to the race camera; leave it as the race set it.
    if (CamerFollow* f = follow.get()) f->SetEnabled(false);
    following_ = false;
    return;
  }
  if (!Riding(gm)) return;
  // The camera action's bindings (V and Back unless the player moved them); a scene's own key too.
  const bool ownKey = switchKey != Bindings::Default(Action::Camera).keys[0] && Input::GetKeyDown(switchKey);
  if (Bindings::Down(Action::Camera) || ownKey) Follow(!following_);
  if (following_ && Input::GetGamepadButtonDown(GamepadButton::RightStick))
    if (CamerFollow* f = follow.get()) f->CameraButtonClicked();
}

void FreeRideCamera::Follow(bool on) {
  CamerFollow* f = follow.get();
  GameManager* gm = GameManager::instance.get();
  if (!f || !gm || !gm->vehicleObj) return;
  following_ = on;
  if (on) f->target = gm->vehicleObj->transform();
  if (VehicleCamera* c = raceCamera.get()) c->SetEnabled(!on);
  f->SetEnabled(on);
  Debug::Log(on ? "free ride: follow camera" : "free ride: race camera");
}

}  // namespace wl
