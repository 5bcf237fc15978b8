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
  // All three at once: the height, how fast it rises and its slope.
  void SurfaceSampleAt(float x, float z, float t, float& height, float& rise, Vector2& slope) const;
  // The surface in use, or null.
  static Water* current();

  // Wakes: every hull under way leaves a trail of low ridges on the surface (laid at most every
  // kWakeSpacing seconds, each spreading and sinking away over kWakeLife); another hull that
  // crosses them is rocked. `owner` is the hull's body, whose own wake never lifts it.
  static constexpr int kWakeTrails = 8;
  static constexpr int kWakePoints = 24;
  static constexpr float kWakeSpacing = 0.1f;
  static constexpr float kWakeLife = kWakePoints * kWakeSpacing;
  static constexpr float kWakeHeight = 0.3f;  // world units, behind a hull at full strength
  void LayWake(const void* owner, float x, float z, float time, float strength);
  // The height the other hulls' wakes add at (x, z) at game time `time`.
  float WakeHeightAt(const void* except, float x, float z, float time) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct WakePoint {
    float x, z, born, strength;
  };
  struct WakeTrail {
    const void* owner = nullptr;
    int next = 0;  // where the next point goes (a ring)
    float lastLaid = -1e9f;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;  // what the ring's ridges can reach
    WakePoint points[kWakePoints] = {};
  };
  WakeTrail wakes_[kWakeTrails];
  int wakeTrails_ = 0;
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
