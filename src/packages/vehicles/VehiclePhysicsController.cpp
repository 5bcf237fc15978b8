#include "packages/vehicles/VehiclePhysicsController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/physics/Collision.h"

namespace wl {

WL_REGISTER(VehiclePhysicsController) {
  WL_RUNTIME(steerInput);
  WL_RUNTIME(throttleInput);
  WL_RUNTIME(brakeInput);
  WL_RUNTIME(handbrakeInput);
  WL_RUNTIME(driveLocked);
  WL_FIELD(tuning);
  WL_FIELD(drivesHull);
  WL_FIELD(respawnTags);
  WL_RUNTIME(speed);
  WL_METHOD(ResetVehicle);
  WL_METHOD(Respawn);
}

namespace {
float YawOf(const Vector3& dir) { return std::atan2(dir.x, dir.z) * Mathf::Rad2Deg; }
constexpr float kUprightCos = 0.5f;       // tipped past 60 degrees
constexpr float kPinnedWindow = 1.5f;     // seconds after a hit in which a standstill counts as pinned
constexpr float kPinnedSpeed = 1.5f;      // units per second
constexpr float kRecoverDistance = 6.0f;  // how far out from what it hit
constexpr float kSteepFaceUp = 0.6f;      // contact normals with less upward part than this are a wall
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
  if (!drivesHull) {
    inWater = buoyancy_ && buoyancy_->inWater;
    return;
  }
  HullInput in;
  in.throttle = std::isfinite(throttleInput) && !driveLocked ? throttleInput : 0.0f;
  in.brake = std::isfinite(brakeInput) ? brakeInput : 0.0f;
  in.handbrake = std::isfinite(handbrakeInput) ? handbrakeInput : 0.0f;
  in.steer = std::isfinite(steerInput) ? steerInput : 0.0f;
  const float dt = Time::fixedDeltaTime();
  hull::Step(*rb, buoyancy_.get(), tuning, in, dt);
  inWater = buoyancy_ && buoyancy_->inWater;

  // Trouble: tipped far over (nose up against a shore, or on its side), or pinned against what it
  // hit with the throttle open.
  sinceHit_ += dt;
  const bool tipped = transform()->up().y < kUprightCos;
  const bool pinned = sinceHit_ < kPinnedWindow && std::fabs(in.throttle) > 0.5f && std::fabs(speed) < kPinnedSpeed;
  troubleSeconds_ = (tipped || pinned) && !rb->isKinematic ? troubleSeconds_ + dt : 0.0f;
  if (troubleSeconds_ >= kTroubleSeconds) Recover(*rb);
}

void VehiclePhysicsController::OnCollisionEnter(const Collision& collision) {
  Rigidbody* rb = body_.get();
  if (!rb || collision.rigidbody || collision.contactCount() == 0) return;
  Vector3 n;
  for (int i = 0; i < collision.contactCount(); ++i) n = n + collision.GetContact(i).normal;
  if (n.sqrMagnitude() < 1e-6f) return;
  // A surface that faces up (a ramp) is driven over; only a steep face is a knock.
  if (n.normalized().y > kSteepFaceUp) return;
  n.y = 0.0f;
  if (n.sqrMagnitude() < 1e-6f) return;
  pushAway_ = n.normalized();
  sinceHit_ = 0.0f;
  // No pitch or roll from the knock (a sloping shore would lift the nose), and no speed into it.
  const Vector3 w = rb->angularVelocity();
  rb->SetAngularVelocity(Vector3(0.0f, w.y, 0.0f));
  Vector3 v = rb->velocity();
  const float into = Vector3::Dot(v, pushAway_);
  if (into < 0.0f) v = v - pushAway_ * into;
  if (v.y > 0.0f) v.y = 0.0f;
  rb->SetVelocity(v);
}

// Back on the water a few metres out from what it hit, upright, heading along it (the way of the
// old heading), still: the rider carries on round it.
void VehiclePhysicsController::Recover(Rigidbody& rb) {
  troubleSeconds_ = 0.0f;
  ++recoveries_;
  Vector3 away = sinceHit_ < kPinnedWindow * 2.0f ? pushAway_ : Vector3::zero();
  Vector3 heading = transform()->forward();
  heading.y = 0.0f;
  if (heading.sqrMagnitude() < 1e-6f) heading = transform()->up() * -1.0f;
  heading.y = 0.0f;
  if (heading.sqrMagnitude() < 1e-6f) heading = Vector3::forward();
  heading = heading.normalized();
  if (away.sqrMagnitude() < 1e-6f) away = heading * -1.0f;
  Vector3 along = Vector3::Cross(Vector3::up(), away);
  if (Vector3::Dot(along, heading) < 0.0f) along = along * -1.0f;
  const Vector3 p = transform()->position() + away * kRecoverDistance;
  hull::PlaceOnWater(rb, buoyancy_.get(), p, YawOf(along));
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
