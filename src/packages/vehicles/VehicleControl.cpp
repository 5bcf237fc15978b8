/*
 * Turns AI outputs, touch requests or keyboard axes into one hull input per physics step. Reverse
 * requests made while moving forwards become braking, the speed limits and the beach then cut the
 * drive, and hull::Step applies the rest. Collisions write to the same contact state that the
 * beach step takes on each physics step.
 */
#include "packages/vehicles/VehicleControl.h"

#include <cmath>

#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collision.h"

namespace wl {

WL_REGISTER_STRUCT(CarSetting) {
  WL_FIELD(LimitForwardSpeed);
  WL_FIELD(LimitBackwardSpeed);
}

WL_REGISTER(VehicleAIInput) {
  WL_RUNTIME(AIAccel);
  WL_RUNTIME(AISteer);
  WL_RUNTIME(AIBrake);
}

WL_REGISTER(VehicleControl) {
  WL_FIELD(vehicleMode);
  WL_FIELD(controlMode);
  WL_FIELD(carSetting);
  WL_FIELD(tuning);
  WL_RUNTIME(accelFwd);
  WL_RUNTIME(accelBack);
  WL_RUNTIME(steerAmount);
  WL_FIELD(myRigidbody);
  WL_FIELD(bounce);
  WL_FIELD(scrape);
  WL_FIELD(shoreTags);
  WL_FIELD(shoreBounce);
  WL_FIELD(beachDrag);
  WL_FIELD(beachSeconds);
  WL_RUNTIME(speed);
  WL_RUNTIME(lastImpact);
  WL_RUNTIME(impacts);
}

namespace {
// A NaN would pass through the clamps and stay in the steering, which touch mode builds up from
// step to step.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

void VehicleControl::Awake() {
  if (!myRigidbody) myRigidbody = hull::EnsureBody(gameObject());
  buoyancy_ = hull::EnsureBuoyancy(gameObject());
  relayed_ = GetComponent<VehiclePhysicsController>() != nullptr;
}

void VehicleControl::OnDisable() {
  // The target sits on the buoyancy component and would otherwise keep its last value after this
  // one stops.
  if (Buoyancy* b = buoyancy_.get()) b->rollTarget = 0.0f;
}

void VehicleControl::FixedUpdate() {
  Rigidbody* rb = myRigidbody.get();
  if (!rb) return;
  speed = rb->velocity().magnitude() * kSpeedFactor;

  float throttle = 0.0f, wantBrake = 0.0f, handbrake = 0.0f;
  if (vehicleMode == VehicleMode::AICar) {
    // Looked up again each step until one is found, so a driver added later is picked up.
    if (!driver_) driver_ = GetComponent<VehicleAIInput>();
    if (VehicleAIInput* d = driver_.get()) {
      steer = Mathf::Clamp(Finite(d->AISteer), -1.0f, 1.0f);
      throttle = Finite(d->AIAccel);
      wantBrake = d->AIBrake ? 1.0f : 0.0f;
    } else {
      // Steering persists between steps, unlike the local throttle, so it has to be cleared here.
      steer = 0.0f;
    }
  } else if (controlMode == ControlMode::Touch) {
    const float fwd = Finite(accelFwd);
    throttle = fwd != 0.0f ? fwd : -std::fabs(Finite(accelBack));
    // From centre to full lock takes 15 steps: 14 reach 0.98 and the last is cut to fit.
    steer += Mathf::Clamp(Mathf::Clamp(Finite(steerAmount), -1.0f, 1.0f) - steer, -kTouchSteerStep, kTouchSteerStep);
  } else {
    steer = Mathf::Clamp(Input::GetAxis("Horizontal"), -1.0f, 1.0f);
    throttle = Input::GetAxis("Vertical");
    handbrake = Input::GetButton("Jump") ? 1.0f : 0.0f;
  }
  throttle = Mathf::Clamp(throttle, -1.0f, 1.0f);

  const float forward = hull::ForwardSpeed(*rb);
  if (throttle < 0.0f && forward > 0.5f) {
    // Asking for reverse while still going forwards brakes first.
    wantBrake = std::max(wantBrake, -throttle);
    throttle = 0.0f;
  }
  // No drive at or above the limits, and less just below them so one step cannot overshoot.
  float room = 1.0f;
  // With a limit of 250, a reading of 249 leaves half the drive. The reading counts sideways and
  // vertical motion too.
  if (throttle > 0.0f) room = Mathf::Clamp01((carSetting.LimitForwardSpeed - speed) / kLimitEase);
  // Applies only once it moves backwards, so reverse drive is not cut while it still drifts
  // forwards.
  if (throttle < 0.0f && forward < 0.0f) room = Mathf::Clamp01((carSetting.LimitBackwardSpeed - speed) / kLimitEase);
  if (room <= 0.0f) throttle = 0.0f;
  accel = throttle;
  brake = wantBrake;

  // The root is taken before the fade: a throttle of 0.25 gives 0.5, and half the room then makes
  // it 0.25.
  HullInput in;
  // A gentle part throttle still gets under way: the push grows with the square root.
  in.throttle = (throttle >= 0.0f ? std::sqrt(throttle) : -std::sqrt(-throttle)) * room;
  in.throttle *= hull::BeachStep(*rb, Rules(), contact_, Time::fixedDeltaTime());
  in.brake = wantBrake;
  in.handbrake = handbrake;
  in.steer = steer;
  hull::Step(*rb, buoyancy_.get(), tuning, in, Time::fixedDeltaTime());
}

void VehicleControl::OnCollisionEnter(const Collision& collision) {
  Rigidbody* rb = myRigidbody.get();
  // A player's bike relayed through this component has its knocks answered by its own controller.
  if (!rb || relayed_) return;
  // Also updates contact_, so it runs before the early return for a contact that is no knock.
  const float knock = hull::Knock(*rb, collision, tuning.topSpeed, Rules(), contact_);
  if (knock <= 0.0f) return;
  lastImpact = knock;
  ++impacts;
}

}  // namespace wl
