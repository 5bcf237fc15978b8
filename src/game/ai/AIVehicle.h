// Drives one AI opponent: steers toward the next node of its path, part throttle that turns to
// braking on bends past braking nodes, respawn after too long slow, and a stop at the finish. It
// only writes the three inputs that VehicleControl reads in AICar mode.
#pragma once

#include <string>

#include "packages/vehicles/VehicleControl.h"

namespace wl {

class AIVehicle : public VehicleAIInput {
 public:
  WL_COMPONENT(AIVehicle, VehicleAIInput)
  static constexpr float kStuckSpeed = 3.0f;
  static constexpr float kStuckSeconds = 5.0f;
  static constexpr float kBrakeSpeed = 20.0f;
  static constexpr float kCruiseThrottle = 0.2f;
  static constexpr float kMaxBearing = 65.0f;
  static constexpr float kFullLockBearing = 60.0f;
  static constexpr float kFinishDrag = 5.0f;

  float steerSpeed = 1.0f;
  float nextNodeDistance = 5.0f;
  Ref<Transform> frontPoint;
  Ref<Transform> currentNode;
  Ref<Transform> nextNode;
  // AIAccel, AISteer and AIBrake come from VehicleAIInput.
  float targetAngle = 0.0f;
  bool goNextNode = true;
  float idleTimer = 0.0f;
  Ref<Transform> lastSavedPos;
  std::string EndPoint = "EndPoint";
  std::string CPPosition = "CPPosition";
  Ref<VehicleControl> vehicleControl;

  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(Collider* other) override;
  void OnDisable() override;

  void AICarControl();
  // Where the driver heads first: the first node of its path, handed over at set-up.
  void StartOnPath(const Ref<Transform>& firstNode) { nextNode = firstNode; }
  void InvokePlayer();

  // How many times this driver has been put back (for tests and the trace).
  int respawnCount() const { return respawns_; }

 private:
  bool initialised_ = false;
  bool finished_ = false;
  int respawns_ = 0;
};

}  // namespace wl
