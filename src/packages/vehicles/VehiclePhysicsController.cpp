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
  WL_FIELD(bounce);
  WL_FIELD(scrape);
  WL_FIELD(shoreTags);
  WL_FIELD(shoreBounce);
  WL_FIELD(beachDrag);
  WL_FIELD(beachSeconds);
  WL_FIELD(landingKeep);
  WL_RUNTIME(lastImpact);
  WL_RUNTIME(impacts);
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
constexpr float kJumpSeconds = 0.3f;      // out of the water this long...
constexpr float kJumpHeight = 1.5f;       // ...and this high above it, coming down is a landing (not a hop off a swell)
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
    // The beach's time runs out here too, so onBeach() never sticks on a bike another part drives.
    contact_.beachLeft = std::max(0.0f, contact_.beachLeft - Time::fixedDeltaTime());
    return;
  }
  HullInput in;
  in.throttle = std::isfinite(throttleInput) && !driveLocked ? throttleInput : 0.0f;
  in.brake = std::isfinite(brakeInput) ? brakeInput : 0.0f;
  in.handbrake = std::isfinite(handbrakeInput) ? handbrakeInput : 0.0f;
  in.steer = std::isfinite(steerInput) ? steerInput : 0.0f;
  const float dt = Time::fixedDeltaTime();
  in.throttle *= hull::BeachStep(*rb, Rules(), contact_, dt);
  hull::Step(*rb, buoyancy_.get(), tuning, in, dt);
  const bool wasInWater = inWater;
  inWater = buoyancy_ && buoyancy_->inWater;
  if (inWater && !wasInWater && airSeconds_ >= kJumpSeconds && airPeak_ >= kJumpHeight) Land(*rb);
  airSeconds_ = inWater ? 0.0f : airSeconds_ + dt;
  if (inWater) {
    airPeak_ = 0.0f;
  } else if (float surface = 0.0f; Physics::WaterHeightAt(rb->position().x, rb->position().z, surface)) {
    airPeak_ = std::max(airPeak_, rb->position().y - surface);
  }

  // Trouble: tipped far over (nose up against a shore, or on its side), or pinned against what it
  // hit with the throttle open.
  sinceHit_ += dt;
  const bool tipped = transform()->up().y < kUprightCos;
  const bool pinned = sinceHit_ < kPinnedWindow && std::fabs(in.throttle) > 0.5f && std::fabs(speed) < kPinnedSpeed;
  troubleSeconds_ = (tipped || pinned) && !rb->isKinematic ? troubleSeconds_ + dt : 0.0f;
  if (troubleSeconds_ >= kTroubleSeconds) Recover(*rb);
}

float VehiclePhysicsController::KnockStrength(const Collision& collision, float topSpeed, Vector3* normal) {
  return hull::KnockStrength(collision, topSpeed, normal);
}

hull::ContactRules VehiclePhysicsController::Rules() const {
  return {bounce, scrape, shoreBounce, beachDrag, beachSeconds, &shoreTags};
}

void VehiclePhysicsController::OnCollisionEnter(const Collision& collision) {
  Rigidbody* rb = body_.get();
  if (!rb) return;
  const float knock = hull::Knock(*rb, collision, tuning.topSpeed, Rules(), contact_);
  if (knock <= 0.0f) return;
  sinceHit_ = 0.0f;
  lastImpact = knock;
  ++impacts;
}

// Coming down from a jump: the splash takes a little of the speed, more the less level it lands.
void VehiclePhysicsController::Land(Rigidbody& rb) {
  const float tilt = std::acos(Mathf::Clamp(transform()->up().y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  const float keep = Mathf::Lerp(Mathf::Clamp01(landingKeep), 0.5f, Mathf::Clamp01(tilt / 60.0f));
  const Vector3 v = rb.velocity();
  rb.SetVelocity(Vector3(v.x * keep, v.y, v.z * keep));
}

// Back on the water a few metres out from what it hit, upright, heading along it (the way of the
// old heading), still: the rider carries on round it.
void VehiclePhysicsController::Recover(Rigidbody& rb) {
  troubleSeconds_ = 0.0f;
  ++recoveries_;
  Vector3 away = sinceHit_ < kPinnedWindow * 2.0f ? contact_.pushAway : Vector3::zero();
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
  // Reads the speed again each frame, because the value from FixedUpdate was taken before that
  // step's forces acted.
  if (Rigidbody* rb = body_.get()) speed = hull::ForwardSpeed(*rb);
}

void VehiclePhysicsController::OnTriggerEnter(Collider* other) {
  // With an empty tag list no trigger ever becomes a checkpoint.
  if (std::find(respawnTags.begin(), respawnTags.end(), other->tag()) == respawnTags.end()) return;
  Rigidbody* rb = body_.get();
  Vector3 travel = rb ? rb->velocity() : Vector3::zero();
  travel.y = 0;
  Vector3 facing = transform()->forward();
  facing.y = 0;
  checkpointPosition_ = other->transform()->position();
  // Above 1 unit per second the direction of travel sets the respawn heading, so a hull sliding
  // sideways still restarts along its course; travel of (3, 0, 3) gives 45 degrees. Slower than
  // that, the velocity says little and the facing is used.
  checkpointYaw_ = YawOf(travel.magnitude() > 1.0f ? travel : facing);
  hasCheckpoint_ = true;
}

// Rights the vehicle where it is: x, z and heading stay, while tilt and all motion are cleared.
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
