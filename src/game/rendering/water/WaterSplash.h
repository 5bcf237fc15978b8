// On a course's water surface: notices the player's bike coming down onto the water after a jump
// (off a ramp, over a wave of the course) and raises the scene's water-contact bindings: the
// splash, the water drops on the screen, and hiding them again a moment later.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"

namespace wl {

class WaterSplash : public Behaviour {
 public:
  WL_COMPONENT(WaterSplash, Behaviour)
  std::vector<BoundCall> onWaterEnter;  // when the bike lands (the race controller's WaterEnter)
  std::vector<BoundCall> onDropsOff;    // dropsSeconds later (the race controller's DisableWaterDrops)
  Ref<GameObject> waterDrops;           // shown on landing
  Ref<Transform> target;                // the bike watched; the race controller's vehicle when unset
  float airborneHeight = 0.8f;          // metres above the surface that count as flying
  float minAirTime = 0.35f;             // seconds in the air before a landing splashes
  float dropsSeconds = 1.2f;
  float airTime = 0;  // of the current jump

  void Update() override;
  void DropsOff();
};

}  // namespace wl
