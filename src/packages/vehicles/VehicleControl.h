// The vehicle component the AI opponents drive, also drivable by a player's touch controls or
// the keyboard. Its speed reading is the rigid body's speed times 2.7.
#pragma once

#include "packages/vehicles/HullDynamics.h"

namespace wl {

enum class VehicleMode : int { AICar = 0, Player = 1 };
enum class ControlMode : int { Keyboard = 0, Touch = 1 };

struct CarSetting {
  WL_STRUCT(CarSetting)
  float LimitForwardSpeed = 250.0f;  // no forward drive at or above this speed reading
  float LimitBackwardSpeed = 40.0f;  // no reverse drive at or above this reading backwards
};

// The driver's outputs that VehicleControl reads in AICar mode, every physics step, from the
// component of this type on its own object. The AI driver derives from it and writes them.
class VehicleAIInput : public Behaviour {
 public:
  WL_COMPONENT(VehicleAIInput, Behaviour)
  float AIAccel = 0.0f;  // throttle, negative brakes while moving forwards (and reverses when still)
  float AISteer = 0.0f;  // in units of full lock, positive turns right; beyond +-1 is full lock
  bool AIBrake = false;
};

class VehicleControl : public Behaviour {
 public:
  WL_COMPONENT(VehicleControl, Behaviour)
  static constexpr float kSpeedFactor = 2.7f;
  static constexpr float kTouchSteerStep = 0.07f;  // most the steering moves per step on touch
  static constexpr float kLimitEase = 2.0f;        // drive fades over this much reading below a limit

  VehicleMode vehicleMode = VehicleMode::AICar;
  ControlMode controlMode = ControlMode::Touch;
  CarSetting carSetting;
  VehicleTuning tuning;
  // Touch (and stop) requests: accelFwd forwards 0..1; accelBack reverse, of either sign;
  // steerAmount -1..1.
  float accelFwd = 0.0f;
  float accelBack = 0.0f;
  float steerAmount = 0.0f;
  Ref<Rigidbody> myRigidbody;  // found on the object when not given
  // Contact, as the player's bike has it (hull::ContactRules): knocks throw it off steep faces,
  // sand slows it hard and pushes it back to the water.
  float bounce = 0.35f;
  float scrape = 0.85f;
  std::vector<std::string> shoreTags{"Sand"};
  float shoreBounce = 0.2f;
  float beachDrag = 2.5f;
  float beachSeconds = 1.2f;

  // Readings.
  float speed = 0.0f;  // rigid-body speed x 2.7, refreshed every physics step
  float steer = 0.0f;  // the steering applied on the last step
  float accel = 0.0f;  // the throttle applied on the last step, after the speed limits
  float brake = 0.0f;
  float lastImpact = 0.0f;  // how hard the last knock was (0..1 of the top speed into the face)
  int impacts = 0;
  bool onBeach() const { return contact_.beachLeft > 0.0f; }

  // The top speed reading this vehicle drives forwards to (a racing level sets it per opponent).
  void SetForwardSpeedLimit(float reading) { carSetting.LimitForwardSpeed = reading; }
  void Awake() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;

 private:
  hull::ContactRules Rules() const { return {bounce, scrape, shoreBounce, beachDrag, beachSeconds, &shoreTags}; }
  hull::ContactState contact_;
  bool relayed_ = false;
  Ref<Buoyancy> buoyancy_;
  Ref<VehicleAIInput> driver_;
};

}  // namespace wl
