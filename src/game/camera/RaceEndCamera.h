// The race end camera: from the crossing of the finish line until a result panel shows, the race
// camera's rig rides ahead of the bike and to one side, turned back at it, so the player sees
// their own bike over the line (and the gate behind it) instead of the race's fixed end view.
// The offsets hold the heading the bike crossed with, so the shot does not swing with the bike;
// something solid between the spot and the bike pulls the rig in front of it.
#pragma once

#include "game/race/RaceEvents.h"
#include "platform/core/GameObject.h"

namespace wl {

class GameManager;

class RaceEndCamera : public Behaviour {
 public:
  WL_COMPONENT(RaceEndCamera, Behaviour)
  Ref<Transform> rig;  // the race camera's rig (its camera is a child)
  float ahead = 5.0f;  // metres in front of the bike, along its heading at the line
  float side = 3.2f;   // metres to its right
  float height = 1.6f;
  float lookHeight = 0.7f;  // the point looked at, above the bike's origin
  int obstacleLayers = -1;  // what the rig keeps in front of (a gate post, an island), as the chase cameras do

  bool framing = false;

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  void OnCrossedLine(const race::CrossedLine&);
  // Where the rig stands and what it looks at for a bike at `bike` that crossed heading `heading`.
  void Pose(const Vector3& bike, const Vector3& heading, Vector3& eye, Vector3& look) const;

 private:
  Ref<GameManager> race_;
  Vector3 heading_ = Vector3::forward();
};

}  // namespace wl
