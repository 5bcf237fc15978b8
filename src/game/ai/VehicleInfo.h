// Per-vehicle lap progress for the standings: position checkpoints passed in order, laps, and the
// distance to the checkpoint expected next.
#pragma once

#include <string>

#include "platform/core/GameObject.h"

namespace wl {

class TextMesh;

class VehicleInfo : public Behaviour {
 public:
  WL_COMPONENT(VehicleInfo, Behaviour)
  int totalCheckPoints = 0;
  int lapNo = 0;
  int triggerCount = 0;
  Ref<Transform> nextLapTrigger;
  float distanceToNextTrigger = 0.0f;
  int rank = 0;
  int vehicleNo = 0;
  Ref<TextMesh> textMesh;
  bool isPlayerCar = false;
  std::string CPPosition = "CPPosition";

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider* other) override;

  void EnableTextMesh();
  // The racer's number in the standings (opponents 0 and 1, the player 2), given at set-up.
  void AssignRacer(int number) { vehicleNo = number; }
  // The place the standings gave this racer this frame, 1 for the leader.
  void SetRank(int place) { rank = place; }

 private:
  void RefreshDistance();
  bool lapShown_ = false;  // the label has been hidden for good after the first lap
};

}  // namespace wl
