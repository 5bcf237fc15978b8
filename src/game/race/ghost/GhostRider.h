// The translucent bike of the best run: it only shows the pose it is given (no physics, no
// colliders, no spray). Its pose fields are run-time state, so a script can dump them.
#pragma once

#include <string>

#include "game/race/ghost/BestRun.h"
#include "platform/core/GameObject.h"

namespace wl {

class GhostRider : public Behaviour {
 public:
  WL_COMPONENT(GhostRider, Behaviour)
  float replayTime = 0.0f;  // seconds after "Go" of the pose shown
  Vector3 ghostPosition;
  float ghostHeading = 0.0f;
  float ghostLean = 0.0f;

  void ShowPose(float time, const GhostPose& pose);
  // A name floating over the ghost (a friend's run), made on first use, at set-up.
  void ShowLabel(const std::string& text);
};

}  // namespace wl
