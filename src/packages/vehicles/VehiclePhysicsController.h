// The player's vehicle: takes steering, throttle, brake and handbrake on its physics step and
// drives the hull on the water. The race's input component writes the inputs; the race's reset
// button calls Respawn.
#pragma once

#include <string>
#include <vector>

#include "packages/vehicles/HullDynamics.h"

namespace wl {

class VehiclePhysicsController : public Behaviour {
 public:
  WL_COMPONENT(VehiclePhysicsController, Behaviour)
  float steerInput = 0.0f;      // -1..1, positive turns right
  float throttleInput = 0.0f;   // -1..1, negative drives backwards
  float brakeInput = 0.0f;      // 0..1
  float handbrakeInput = 0.0f;  // 0..1
  // While set the throttle does nothing (brake and steering still do): the race holds the bike
  // on the grid until its start.
  bool driveLocked = false;
  VehicleTuning tuning;
  // False on vehicles whose hull another physics component steps (the touch vehicle controller
  // relays these inputs to it): this one then keeps only its readings, reset and respawn.
  bool drivesHull = true;
  // Triggers of these tags are the places Respawn brings the vehicle back to.
  std::vector<std::string> respawnTags{"Waypoint", "CPPosition"};

  // Readings.
  float speed = 0.0f;  // signed forward speed, world units per second (negative backwards)
  bool inWater = false;

  // Upright and still on the water where it is, keeping its heading.
  void ResetVehicle();
  // Back on the course: at the last respawn trigger it passed, facing the way it was going
  // through it; before any, where it started. Upright, still, on the water.
  void Respawn();
  bool hasRespawnPoint() const { return hasCheckpoint_; }

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void Update() override;
  void OnTriggerEnter(Collider* other) override;
  // A knock against a steep fixed face (an island's shore, a post) is taken sideways: no pitch, no
  // climb, no speed into it. Ramps (faces that look up) are driven over as before.
  void OnCollisionEnter(const Collision& collision) override;

  // Standing on its tail, on its side, or held against something fixed with the throttle open for
  // this long puts the bike back on the water, upright, beside what it hit.
  static constexpr float kTroubleSeconds = 0.75f;
  int recoveries() const { return recoveries_; }

 private:
  Ref<Rigidbody> body_;
  Ref<Buoyancy> buoyancy_;
  Vector3 startPosition_, checkpointPosition_;
  float startYaw_ = 0.0f, checkpointYaw_ = 0.0f;
  bool hasCheckpoint_ = false;
  Vector3 pushAway_;       // level direction away from the last fixed thing it hit
  float sinceHit_ = 1e9f;  // seconds since that hit
  float troubleSeconds_ = 0.0f;
  int recoveries_ = 0;

  void Recover(Rigidbody& rb);
};

}  // namespace wl
