#include "packages/vehicles/VehiclePhysicsController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"

namespace wl {

WL_REGISTER(VehiclePhysicsController) {
  WL_RUNTIME(steerInput);
  WL_RUNTIME(throttleInput);
  WL_RUNTIME(brakeInput);
  WL_RUNTIME(handbrakeInput);
  WL_RUNTIME(driveLocked);
  WL_FIELD(tuning);
  WL_FIELD(respawnTags);
  WL_RUNTIME(speed);
  WL_METHOD(ResetVehicle);
  WL_METHOD(Respawn);
}

namespace {
float YawOf(const Vector3& dir) { return std::atan2(dir.x, dir.z) * Mathf::Rad2Deg; }
}  // namespace

void VehiclePhysicsController::Awake() {
  body_ = hull::EnsureBody(gameObject());
  buoyancy_ = hull::EnsureBuoyancy(gameObject());
}

void VehiclePhysicsController::Start() {
  // The race places the vehicle after creating it; by now it stands at its start.
  startPosition_ = transform()->position();
  startYaw_ = YawOf(transform()->forward());
}

void VehiclePhysicsController::OnDisable() {
  if (Buoyancy* b = buoyancy_.get()) b->rollTarget = 0.0f;
}

void VehiclePhysicsController::FixedUpdate() {
  Rigidbody* rb = body_.get();
  if (!rb) return;
  speed = hull::ForwardSpeed(*rb);
  HullInput in;
  in.throttle = std::isfinite(throttleInput) && !driveLocked ? throttleInput : 0.0f;
  in.brake = std::isfinite(brakeInput) ? brakeInput : 0.0f;
  in.handbrake = std::isfinite(handbrakeInput) ? handbrakeInput : 0.0f;
  in.steer = std::isfinite(steerInput) ? steerInput : 0.0f;
  hull::Step(*rb, buoyancy_.get(), tuning, in, Time::fixedDeltaTime());
  inWater = buoyancy_ && buoyancy_->inWater;
}

void VehiclePhysicsController::Update() {
  if (Rigidbody* rb = body_.get()) speed = hull::ForwardSpeed(*rb);
}

void VehiclePhysicsController::OnTriggerEnter(Collider* other) {
  if (std::find(respawnTags.begin(), respawnTags.end(), other->tag()) == respawnTags.end()) return;
  Rigidbody* rb = body_.get();
  Vector3 travel = rb ? rb->velocity() : Vector3::zero();
  travel.y = 0;
  Vector3 facing = transform()->forward();
  facing.y = 0;
  checkpointPosition_ = other->transform()->position();
  checkpointYaw_ = YawOf(travel.magnitude() > 1.0f ? travel : facing);
  hasCheckpoint_ = true;
}

void VehiclePhysicsController::ResetVehicle() {
  if (Rigidbody* rb = body_.get())
    hull::PlaceOnWater(*rb, buoyancy_.get(), transform()->position(), YawOf(transform()->forward()));
}

void VehiclePhysicsController::Respawn() {
  Rigidbody* rb = body_.get();
  if (!rb) return;
  if (hasCheckpoint_)
    hull::PlaceOnWater(*rb, buoyancy_.get(), checkpointPosition_, checkpointYaw_);
  else
    hull::PlaceOnWater(*rb, buoyancy_.get(), startPosition_, startYaw_);
}

}  // namespace wl
