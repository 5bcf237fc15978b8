// The water's travelling waves, written once: the water shader's normals and its swell are
// generated from this table, and the hulls float on the same waves, so a bike rides what is drawn.
#pragma once

#include <cmath>

#include "platform/core/Math.h"

namespace wl {

// One travelling wave: the surface's slope along (dirX, dirZ) is slope * cos(number * (dir . p) +
// speed * t), p in world units and t in game seconds. A sea state stretches every wave `length`
// times longer (number / length, speed / sqrt(length): deep water) and scales the heights apart.
struct Wave {
  float dirX, dirZ;  // unit direction of travel on the water plane
  float number;      // radians per world unit
  float slope;       // peak slope (rise over run)
  float speed;       // radians per second (deep-water dispersion: grows with the root of number)
};

inline constexpr Wave kWaves[] = {
    {0.80f, 0.60f, 0.45f, 0.22f, 2.1f},
    {-0.55f, 0.83f, 0.83f, 0.18f, 2.85f},
    {0.95f, -0.31f, 1.7f, 0.12f, 4.1f},
    {-0.20f, -0.98f, 3.3f, 0.09f, 5.7f},
};
inline constexpr int kWaveCount = static_cast<int>(sizeof(kWaves) / sizeof(kWaves[0]));
// The first waves are the long swell a hull follows; the shorter ripples after them it bridges.
inline constexpr int kSwellWaves = 2;

// The clock the waves run on: game time wrapped so the phases stay precise in long sessions.
inline float WaveClock(float gameTime) { return std::fmod(gameTime, 3600.0f); }

// Every wave stretched `length` times: its number divided by it, its speed by its root.
struct WaveStretch {
  float inv, rate;
  explicit WaveStretch(float length) : inv(1.0f / length), rate(1.0f / std::sqrt(length)) {}
};

// The phase of wave w at (x, z), time t, stretched.
inline float WavePhase(const Wave& w, float x, float z, float t, const WaveStretch& s) {
  return (w.dirX * x + w.dirZ * z) * (w.number * s.inv) + t * (w.speed * s.rate);
}

// The height of the first `count` waves at (x, z), time t, in world units: each wave rises
// slope / number above the mean surface and sinks as far below it (the integral of its slope).
inline float WaveHeight(float x, float z, float t, int count = kWaveCount, float length = 1.0f) {
  const WaveStretch st(length);
  float h = 0.0f;
  for (int i = 0; i < count && i < kWaveCount; ++i) {
    const Wave& w = kWaves[i];
    h += w.slope / w.number * std::sin(WavePhase(w, x, z, t, st));
  }
  return h;
}

// How fast the surface of the first `count` waves rises at (x, z), time t (d height / dt).
inline float WaveRise(float x, float z, float t, int count = kWaveCount, float length = 1.0f) {
  const WaveStretch st(length);
  float v = 0.0f;
  for (int i = 0; i < count && i < kWaveCount; ++i) {
    const Wave& w = kWaves[i];
    v += w.slope / w.number * w.speed * st.rate * std::cos(WavePhase(w, x, z, t, st));
  }
  return v;
}

// The surface slope (d height / dx, d height / dz) of the first `count` waves at (x, z), time t.
inline Vector2 WaveSlope(float x, float z, float t, int count = kWaveCount, float length = 1.0f) {
  const WaveStretch st(length);
  Vector2 s{0, 0};
  for (int i = 0; i < count && i < kWaveCount; ++i) {
    const Wave& w = kWaves[i];
    const float a = w.slope * st.inv * std::cos(WavePhase(w, x, z, t, st));
    if (i == 0) {
      s = {w.dirX * a, w.dirZ * a};
    } else {
      s.x += w.dirX * a;
      s.y += w.dirZ * a;
    }
  }
  return s;
}

// All three of every wave at once (one sine and one cosine a wave): what a float point needs.
struct WaveState {
  float height = 0.0f, rise = 0.0f;
  Vector2 slope{0, 0};
};
inline WaveState WaveSample(float x, float z, float t, float length = 1.0f) {
  const WaveStretch st(length);
  WaveState r;
  for (int i = 0; i < kWaveCount; ++i) {
    const Wave& w = kWaves[i];
    const float a = WavePhase(w, x, z, t, st);
    const float c = std::cos(a);
    r.height += w.slope / w.number * std::sin(a);
    r.rise += w.slope / w.number * w.speed * st.rate * c;
    const float g = w.slope * st.inv * c;
    r.slope.x += w.dirX * g;
    r.slope.y += w.dirZ * g;
  }
  return r;
}

// A sea state's figures turned into the water's factors: `heightUnits` crest to trough of the long
// swell (the first kSwellWaves at their highest) and `lengthUnits` the first wave's wavelength.
inline float SwellForHeight(float heightUnits) {
  float crest = 0.0f;
  for (int i = 0; i < kSwellWaves; ++i) crest += kWaves[i].slope / kWaves[i].number;
  return heightUnits > 0.0f ? heightUnits / (2.0f * crest) : 0.0f;
}
inline float SwellLengthFor(float lengthUnits) {
  const float base = 2.0f * 3.14159265f / kWaves[0].number;
  return lengthUnits > 0.0f ? lengthUnits / base : 1.0f;
}

}  // namespace wl
