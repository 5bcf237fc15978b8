// Free ride's second camera: V (or the pad's Back button) hands the view from the race's chase
// camera to the follow camera on the same rig and back; there C (or a click of the right stick)
// cycles the follow camera between its chase and its orbit. The race camera takes over again when
// the ride ends.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace wl {

class VehicleCamera;
class CamerFollow;

class FreeRideCamera : public Behaviour {
 public:
  WL_COMPONENT(FreeRideCamera, Behaviour)
  Ref<VehicleCamera> raceCamera;
  Ref<CamerFollow> follow;
  KeyCode switchKey = KeyCode::V;

  bool following() const { return following_; }
  void Switch();
  void Update() override;

 private:
  void Follow(bool on);
  bool following_ = false;
};

}  // namespace wl
