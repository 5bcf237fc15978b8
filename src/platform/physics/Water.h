// A course's water surface: a plane at the object's world height plus `level`, rising and falling
// with the travelling waves of Waves.h times `swell` and stretched `length` times (the course's sea
// state; swell 0 is a flat calm). The most recently enabled active surface is the one hulls float on.
#pragma once

#include <string>

#include "platform/core/GameObject.h"

namespace wl {

class Water : public Behaviour {
 public:
  WL_COMPONENT(Water, Behaviour)
  float level = 0.0f;
  float swell = 0.0f;
  float length = 1.0f;

  // The mean surface, and the surface at (x, z) at the wave clock's time t (WaveClock).
  float SurfaceHeight() const;
  float SurfaceHeightAt(float x, float z, float t) const;
  // How fast the surface rises there (units per second; 0 on a calm), and its slope (d height /
  // dx, d height / dz).
  float SurfaceRiseAt(float x, float z, float t) const;
  Vector2 SurfaceSlopeAt(float x, float z, float t) const;
  // The surface in use, or null.
  static Water* current();

  void OnEnable() override;
  void OnDisable() override;
};

// A level's sea state: while enabled it sets the surface in use to `height` crest to trough of the
// long swell and `length` the longest wave's wavelength, both in metres (`state` names it: "calm",
// "moderate", "choppy"); switched off it gives the surface back what it had.
class SeaState : public Behaviour {
 public:
  WL_COMPONENT(SeaState, Behaviour)
  std::string state = "calm";
  float height = 0.0f;
  float length = 0.0f;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply();
  Ref<Water> water_;
  float savedSwell_ = 0.0f, savedLength_ = 1.0f;
};

}  // namespace wl
