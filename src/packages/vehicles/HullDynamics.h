// How a jet-ski hull drives on water: thrust against a drag that settles at the tuned top speed,
// side grip that turns the velocity after the heading, yaw steering, leaning into turns, brakes
// and a handbrake carve. Shared by the player's controller and VehicleControl.
#pragma once

#include <string>
#include <vector>

#include "platform/physics/Physics.h"

namespace wl {

// Per-vehicle handling, in world units and seconds. The showroom's three ratings map onto it:
// race = topSpeed and acceleration, brake = brakeDeceleration, handling = turnRate and grip.
struct VehicleTuning {
  WL_STRUCT(VehicleTuning)
  float topSpeed = 85.0f;      // forward speed at full throttle on open water
  float acceleration = 24.0f;  // from standstill at full throttle
  float reverseSpeed = 21.0f;  // about a quarter of the top speed
  float reverseAcceleration = 12.0f;
  float brakeDeceleration = 40.0f;  // at full brake
  float turnRate = 95.0f;           // degrees per second of yaw at full lock once moving
  float grip = 4.5f;                // 1/s: how fast sideways slip dies out
  float steerResponse = 6.0f;       // 1/s: how fast the yaw rate follows the steering
  float handbrakeTurnBoost = 0.7f;  // extra yaw at full handbrake (0.7: 1.7 times the turn)
  float handbrakeGrip = 0.8f;       // grip multiplier at full handbrake: the tail slides out, about 30 degrees
  float handbrakeDrag = 6.0f;       // speed bled at full handbrake, per second: a carve, not a stop
  float leanAngle = 22.0f;          // degrees of lean into a full-lock turn at speed
  float planingSpeed = 22.0f;       // below it the hull ploughs (extra drag), above it planes
  float planingLift = 0.2f;         // extra lift when planing, as a fraction of the weight
  float humpDrag = 0.35f;           // 1/s of extra drag while ploughing
};

struct HullInput {
  float throttle = 0.0f;   // -1..1, negative drives backwards
  float brake = 0.0f;      // 0..1
  float handbrake = 0.0f;  // 0..1
  float steer = 0.0f;      // -1..1, positive turns right
};

namespace hull {

// Signed speed along the hull's heading on the water plane.
float ForwardSpeed(const Rigidbody& rb);
// Applies one physics step of drive, steering and lean. Nothing when the body is kinematic.
void Step(Rigidbody& rb, Buoyancy* buoyancy, const VehicleTuning& t, const HullInput& in, float dt);
// The rigid body and float set-up a vehicle needs: made if the template has none, and float
// points taken from the object's box collider if it gives none.
Rigidbody* EnsureBody(GameObject* go);
Buoyancy* EnsureBuoyancy(GameObject* go);
// Height of the body's origin above the water when it floats at rest.
float RestHeight(const Buoyancy& b);
// Upright, still, at (x, z) on the water facing yaw degrees (at y when there is no water).
void PlaceOnWater(Rigidbody& rb, const Buoyancy* b, const Vector3& position, float yaw);

// Contact, the same for every hull (the player's and the rivals'). A steep face throws the hull
// back along it: the speed into the face returns times `bounce`, the speed along it is kept times
// `scrape`; against a moving body the two part at half that. Sand (`shoreTags`) returns only
// `shoreBounce` and then, for `beachSeconds`, drags the level speed at `beachDrag` per second,
// leaves the jet little to push against and eases the hull back towards the water.
struct ContactRules {
  float bounce, scrape, shoreBounce, beachDrag, beachSeconds;
  const std::vector<std::string>* shoreTags;
};
// What a hull remembers of its last knock.
struct ContactState {
  Vector3 pushAway;      // level direction away from the last thing it hit
  float beachLeft = 0;   // seconds of beach drag still to come
  float lastImpact = 0;  // 0..1 of the top speed into the face
  int impacts = 0;
};
// How hard a contact is a knock: 0 for a face that looks up (a ramp deck is driven over), else the
// speed into the face as a fraction of `topSpeed` (0..1); `normal` gets the level direction away
// from the face.
float KnockStrength(const Collision& collision, float topSpeed, Vector3* normal = nullptr);
// Answers a collision: when it is a knock, throws the body off and returns its strength (else 0).
float Knock(Rigidbody& rb, const Collision& collision, float topSpeed, const ContactRules& rules, ContactState& state);
// One step on the beach while its time lasts; returns the share of the throttle the jet keeps.
float BeachStep(Rigidbody& rb, const ContactRules& rules, ContactState& state, float dt);

}  // namespace hull
}  // namespace wl
