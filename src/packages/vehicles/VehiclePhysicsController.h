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
  // Contact. A steep face throws the bike back along it: the speed into the face returns times
  // `bounce`, the speed along it is kept times `scrape`. Sand (colliders of `shoreTags`) gives
  // little back and then drags: for `beachSeconds` the level speed dies at `beachDrag` per second,
  // the jet has almost nothing to push against, and the bike is eased back towards the water.
  float bounce = 0.35f;
  float scrape = 0.85f;
  std::vector<std::string> shoreTags{"Sand"};
  float shoreBounce = 0.2f;
  float beachDrag = 2.5f;
  float beachSeconds = 1.2f;
  // Landing: a level landing keeps `landingKeep` of the speed; every degree of tilt off level
  // (nose down, nose up or on a side) costs more, down to half the speed at 60 degrees.
  float landingKeep = 0.92f;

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
  // A knock against a steep face (a rock, a post, a ramp's high end, a rival's side) bounces the
  // bike back along the face; sand slows it hard. Faces that look up (ramp decks) are driven over.
  void OnCollisionEnter(const Collision& collision) override;
  // How hard a contact is a knock: 0 for a face that looks up (a ramp deck is driven over), else
  // the speed into the face as a fraction of `topSpeed` (0..1). `normal` gets the level direction
  // away from the face.
  static float KnockStrength(const Collision& collision, float topSpeed, Vector3* normal = nullptr);
  // Readings for the rumble and the hit sound: how hard the last knock was (0..1 of the top speed
  // into the face), and how many there were.
  float lastImpact = 0.0f;
  int impacts = 0;
  bool onBeach() const { return contact_.beachLeft > 0.0f; }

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
  hull::ContactState contact_;
  float sinceHit_ = 1e9f;  // seconds since the last knock
  float troubleSeconds_ = 0.0f;
  int recoveries_ = 0;
  float airSeconds_ = 0.0f;  // how long the hull has been out of the water
  float airPeak_ = 0.0f;     // and how high above the surface it has been since

  void Land(Rigidbody& rb);
  hull::ContactRules Rules() const;

  void Recover(Rigidbody& rb);
};

}  // namespace wl
