// In the game scene: raises the scene's race-end bindings (the race controller's
// RaceEndTriggerEnter, which turns the race cameras to the bike) once the player's bike comes
// within reach of the level's finish. The finish lives in the level template, which cannot bind
// to the controller, so this volume follows it from here.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"

namespace wl {

class RaceEndTrigger : public Behaviour {
 public:
  WL_COMPONENT(RaceEndTrigger, Behaviour)
  std::vector<BoundCall> onRaceEnd;  // once per race
  float radius = 30.0f;              // metres from the finish, on the water plane
  bool fired = false;

  void Update() override;
};

}  // namespace wl
