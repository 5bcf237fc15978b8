// Drives a vehicle whose hull the wheeled physics component (VehicleControl, player mode with
// touch control) steps: relays the steering and throttle requests, and adds three touches of
// life. The hull bobs, a collision throws a spray at the contact point, and a side hurdle hit at
// speed spins the vehicle out sideways. The player's input component still writes the race's
// vehicle controller; on these vehicles that one only keeps the readings, reset and respawn, and
// this component hands its inputs on to the physics component each physics step (the steering
// only while no steering key is held: the keys' own rule wins then).
#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

namespace wl {

class VehicleControl;
class VehiclePhysicsController;
class ParticleSystem;

class M_VehicleController : public Behaviour {
 public:
  WL_COMPONENT(M_VehicleController, Behaviour)
  Ref<VehicleControl> vehicleControl;
  Ref<Transform> body;  // the hull: the vehicle's first child
  Ref<ParticleSystem> psCollision;
  Ref<GameObject> coinParticle;
  Ref<Transform> hitMovePos;
  float currentSteerInputUser = 0.5f;
  float steerInputUser = 0.0f;
  bool isInCollisionState = false;
  float wait = 0.04f;
  float waitSpin = 0.01f;
  std::string roadTag = "Road", grassTag = "Grass", sandTag = "Sand", snowTag = "Snow";
  std::string leftHurdleTag = "LeftHurdle", rightHurdleTag = "RightHurdle";

  static constexpr float kSpinSpeed = 50.0f;  // speed reading above which a hurdle spins the vehicle out
  static constexpr int kSpinSteps = 30;
  static constexpr float kSpinStepDegrees = 12.0f;
  static constexpr float kSpinStepMove = 0.7f;

  void CarSteer(float amount);
  void CarAccelForward(float amount);
  void CarAccelBack(float amount);

  void Start() override;
  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnCollisionEnter(const Collision& c) override;

  bool spinning() const { return isInCollisionState; }
  int bobCycles() const { return bobCycles_; }

 private:
  Routine Bob();
  Routine Spin(bool right);
  void EndSpin();
  bool started_ = false;
  Vector3 bodyScale_ = Vector3::one();
  Vector3 spinStartEuler_;
  int bobCycles_ = 0;
  bool keysSteer_ = false;  // a steering key is held: the relay leaves the steering alone
  Ref<VehiclePhysicsController> relay_;
};

}  // namespace wl
