// Life on the water behind a jet ski: a foam trail on the surface that widens and fades behind it,
// a plume of spray from the jet that grows with speed, and a splash when it comes down from a
// jump or knocks into something. Fixed pools: the trail's points and the particles are all made when the ski loads.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class LineRenderer;
class ParticleSystem;
class Rigidbody;
class VehiclePhysicsController;

class SkiWake : public Behaviour {
 public:
  WL_COMPONENT(SkiWake, Behaviour)
  static constexpr int kMaxPoints = 40;

  Ref<LineRenderer> wake;     // the foam trail straight behind, in world space
  Ref<LineRenderer> leftArm;  // the two arms of the V that spread from it (optional)
  Ref<LineRenderer> rightArm;
  Ref<ParticleSystem> spray;   // the jet's plume; its rate follows the speed
  Ref<ParticleSystem> splash;  // bursts on landing
  float sternZ = -1.3f;        // where the trail starts, along the ski
  float spacing = 1.5f;        // metres between the trail's points
  float lifetime = 1.1f;       // seconds a point of the trail lasts
  float foamAlpha = 0.35f;     // at the stern, at speed
  float armAlpha = 0.45f;
  float armSpread = 3.2f;        // metres per second the arms move apart
  float sprayFromSpeed = 6.0f;   // m/s: slower makes no spray
  float fullSpraySpeed = 28.0f;  // m/s: the plume's full rate from here
  float sprayRate = 55.0f;       // particles per second at full rate
  float airborneHeight = 0.8f;   // metres above the surface that count as flying
  float minAirTime = 0.3f;       // seconds in the air before a landing splashes
  int splashCount = 26;

  // Readings.
  float airTime = 0;
  int splashes = 0;
  int knockSprays = 0;  // bursts thrown by knocks (the player's ski: its controller's impacts)
  int pointCount() const { return count_; }

  void Awake() override;
  void LateUpdate() override;

 private:
  void Draw(LineRenderer* line, float side, float alpha);
  Vector3 points_[kMaxPoints];
  Vector3 sides_[kMaxPoints];  // the ski's right when each point was left
  float born_[kMaxPoints] = {};
  float heights_[kMaxPoints] = {};  // the surface under each point this frame
  int count_ = 0;
  Vector3 lastPosition_;
  bool hasLast_ = false;
  Ref<Rigidbody> body_;
  Ref<VehiclePhysicsController> drive_;
  int impactsSeen_ = 0;
};

}  // namespace wl
