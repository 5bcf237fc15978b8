// A small additive synthesiser for clips made in code: tones with an attack and a decay, filtered
// noise bursts, and a final level so nothing clips. Deterministic: the same calls give the same
// samples on every run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wl::synth {

constexpr int kRate = 44100;
constexpr float kTau = 6.28318530717958647692f;

// A small deterministic noise source, so clips are the same on every run (and the game's own
// random sequence is left alone).
struct Noise {
  uint32_t s = 0x9E3779B9u;
  float operator()() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

struct Synth {
  std::vector<float> out;
  explicit Synth(float seconds) : out(static_cast<size_t>(seconds * kRate), 0.0f) {}
  size_t n() const { return out.size(); }
  static float t(size_t i) { return static_cast<float>(i) / kRate; }

  // A tone from `start` for `dur` seconds with a short attack and an exponential decay.
  void Tone(float start, float dur, float hz, float amp, float decay = 6.0f, int shape = 0, float hzEnd = -1) {
    size_t a = static_cast<size_t>(start * kRate), b = std::min(n(), static_cast<size_t>((start + dur) * kRate));
    double phase = 0;
    const float step = hz / kRate;
    for (size_t i = a; i < b; ++i) {
      float u = t(i - a);
      phase += hzEnd > 0 ? (hz + (hzEnd - hz) * (u / dur)) / kRate : step;
      float p = static_cast<float>(phase - std::floor(phase));
      float w = shape == 0 ? std::sin(kTau * p) : (shape == 1 ? (p < 0.5f ? 1.0f : -1.0f) : 2.0f * p - 1.0f);
      // The ramps are 1 past their ends: skip their divisions there (the same values either way).
      float env = (u >= 0.004f ? 1.0f : u / 0.004f) * std::exp(-decay * u);
      const float left = dur - u;
      float tail = left >= 0.01f ? 1.0f : left / 0.01f;  // no click at the end
      out[i] += amp * w * env * tail;
    }
  }
  // Low-passed noise with an envelope; `cut` 0..1 (higher is brighter).
  void NoiseBurst(float start, float dur, float amp, float decay, float cut, float cutEnd = -1) {
    Noise rnd;
    size_t a = static_cast<size_t>(start * kRate), b = std::min(n(), static_cast<size_t>((start + dur) * kRate));
    float lp = 0;
    for (size_t i = a; i < b; ++i) {
      float u = t(i - a);
      float c = cutEnd >= 0 ? cut + (cutEnd - cut) * (u / dur) : cut;
      lp += c * (rnd() - lp);
      float env = std::min(1.0f, u / 0.005f) * std::exp(-decay * u) * std::min(1.0f, (dur - u) / 0.01f);
      out[i] += amp * lp * env;
    }
  }
  std::vector<float> Done() {
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    if (peak > 0.95f)
      for (float& v : out) v *= 0.95f / peak;
    return std::move(out);
  }
};

}  // namespace wl::synth
