// Floats a rigid body on the water: each float point pushes up in proportion to its depth, with
// damping while wet, and a splash report when the body drops into the water.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace wl {

class Buoyancy : public Behaviour {
 public:
  WL_COMPONENT(Buoyancy, Behaviour)
  std::vector<Vector3> floatPoints;  // in the body's frame; empty: its origin
  float draft = 1.0f;                // depth at which a point gives its full lift
  float buoyancy = 2.0f;             // full lift as a multiple of the body's weight
  float heaveDamping = 6.0f;         // 1/s, damps bobbing of wet points
  float waterDrag = 1.0f;            // 1/s, linear damping when fully wet
  float waterAngularDrag = 1.0f;     // 1/s
  // Above 0: the points ignore the hull's roll and this rate (1/s) rights it towards rollTarget
  // instead, so a rider can lean the hull into a turn.
  float selfRighting = 0.0f;
  float splashSpeed = 4.0f;  // downward speed at which hitting the water is a splash
  // On a swell the level drag and the turning drag never take more than this share of the points'
  // wetness (0: the share the body floats at still, 1 / buoyancy): a hull driven into a wave's face
  // is not braked by it.
  float swellDragShare = 0.0f;
  BoundCall onSplash;

  // Readings, refreshed every physics step.
  float submerged = 0.0f;  // mean wetness of the points, 0..1
  bool inWater = false;
  int splashCount = 0;
  float rollTarget = 0.0f;  // degrees, positive lifts the right side; set by a vehicle controller
  // What the last step sampled: each float point's world position and the surface height under it
  // (the first kMaxSamples points), and the wave clock it read them at.
  static constexpr int kMaxSamples = 8;
  struct Sample {
    Vector3 point;
    float surface = 0.0f;
  };
  int sampleCount() const { return samples_; }
  const Sample& sample(int i) const { return sampled_[i]; }
  float sampledClock() const { return sampledClock_; }

  void OnEnable() override;
  void FixedUpdate() override;

 private:
  Ref<Rigidbody> body_;
  Sample sampled_[kMaxSamples];
  int samples_ = 0;
  float sampledClock_ = 0.0f;
};

}  // namespace wl
