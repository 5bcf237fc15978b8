#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <map>

namespace wl {

namespace {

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
    for (size_t i = a; i < b; ++i) {
      float u = t(i - a);
      float f = hzEnd > 0 ? hz + (hzEnd - hz) * (u / dur) : hz;
      phase += f / kRate;
      float p = static_cast<float>(phase - std::floor(phase));
      float w = shape == 0 ? std::sin(kTau * p) : (shape == 1 ? (p < 0.5f ? 1.0f : -1.0f) : 2.0f * p - 1.0f);
      float env = std::min(1.0f, u / 0.004f) * std::exp(-decay * u);
      float tail = std::min(1.0f, (dur - u) / 0.01f);  // no click at the end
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

using Maker = std::function<std::vector<float>()>;

std::vector<float> Music() {
  // Eight bars of a I-vi-IV-V loop at 120 beats per minute: bass, a chord pad and a lead.
  const float beat = 0.5f;
  Synth s(32 * beat);
  const float roots[4] = {130.81f, 110.0f, 87.31f, 98.0f};  // C3 A2 F2 G2
  const float chords[4][3] = {{261.63f, 329.63f, 392.0f}, {220.0f, 261.63f, 329.63f},
                              {174.61f, 220.0f, 261.63f}, {196.0f, 246.94f, 293.66f}};
  const float lead[32] = {523.25f, 0, 659.25f, 587.33f, 523.25f, 0, 392.0f, 0, 440.0f, 0, 523.25f, 440.0f,
                          392.0f, 0, 329.63f, 0, 349.23f, 0, 440.0f, 523.25f, 587.33f, 0, 523.25f, 0,
                          493.88f, 0, 587.33f, 0, 783.99f, 0, 587.33f, 0};
  for (int bar = 0; bar < 8; ++bar) {
    int c = bar % 4;
    for (int b = 0; b < 4; ++b) s.Tone((bar * 4 + b) * beat, beat, roots[c], 0.28f, 5.0f, 2);
    for (float hz : chords[c]) s.Tone(bar * 4 * beat, 4 * beat, hz, 0.07f, 0.8f, 0);
  }
  for (int i = 0; i < 32; ++i)
    if (lead[i] > 0) s.Tone(i * beat, beat * 0.9f, lead[i], 0.16f, 3.0f, 1);
  return s.Done();
}

std::vector<float> Engine() {
  // One second of a low two-stroke hum: whole cycles only, so the loop has no seam.
  Synth s(1.0f);
  for (size_t i = 0; i < s.n(); ++i) {
    float u = Synth::t(i);
    float v = 0.45f * std::sin(kTau * 55.0f * u) + 0.25f * std::sin(kTau * 110.0f * u) +
              0.12f * std::sin(kTau * 165.0f * u) + 0.08f * ((static_cast<int>(u * 220.0f) & 1) ? 1.0f : -1.0f);
    float throb = 0.8f + 0.2f * std::sin(kTau * 10.0f * u);
    s.out[i] = v * throb;
  }
  return s.Done();
}

std::vector<float> Nitro() {
  Synth s(1.0f);
  Noise rnd;
  float lp = 0;
  for (size_t i = 0; i < s.n(); ++i) {
    lp += 0.35f * (rnd() - lp);
    s.out[i] = 0.6f * lp + 0.15f * std::sin(kTau * 80.0f * Synth::t(i));
  }
  // Fade the ends into each other so the loop does not click.
  const size_t f = kRate / 50;
  for (size_t i = 0; i < f; ++i) {
    float g = static_cast<float>(i) / f;
    s.out[i] = s.out[i] * g + s.out[s.n() - f + i] * (1 - g);
  }
  s.out.resize(s.n() - f);
  return s.Done();
}

const std::map<std::string, Maker>& Makers() {
  static const std::map<std::string, Maker> m = {
      {"beep", [] { Synth s(0.25f); s.Tone(0, 0.25f, 880, 0.6f, 8); return s.Done(); }},
      {"bip", [] { Synth s(0.18f); s.Tone(0, 0.18f, 440, 0.6f, 10); return s.Done(); }},
      {"go", [] { Synth s(0.6f); s.Tone(0, 0.6f, 1046.5f, 0.5f, 4); s.Tone(0, 0.6f, 523.25f, 0.3f, 4); return s.Done(); }},
      {"click", [] { Synth s(0.05f); s.Tone(0, 0.05f, 2000, 0.5f, 60, 1); return s.Done(); }},
      {"coin", [] { Synth s(0.3f); s.Tone(0, 0.08f, 987.77f, 0.45f, 2, 1); s.Tone(0.08f, 0.22f, 1318.5f, 0.45f, 9, 1); return s.Done(); }},
      {"coin2", [] { Synth s(0.3f); s.Tone(0, 0.08f, 1318.5f, 0.4f, 2, 1); s.Tone(0.08f, 0.22f, 1760, 0.4f, 9, 1); return s.Done(); }},
      {"coinPop", [] { Synth s(0.18f); s.Tone(0, 0.18f, 600, 0.5f, 12, 0, 1600); return s.Done(); }},
      {"coinsCounting", [] {
         Synth s(1.5f);
         for (int i = 0; i < 25; ++i) s.Tone(i * 0.06f, 0.05f, i % 2 ? 1568 : 1760, 0.3f, 40, 1);
         return s.Done();
       }},
      {"purchase", [] {
         Synth s(0.7f);
         const float notes[4] = {523.25f, 659.25f, 783.99f, 1046.5f};
         for (int i = 0; i < 4; ++i) s.Tone(i * 0.1f, 0.4f, notes[i], 0.35f, 6);
         return s.Done();
       }},
      {"levelComplete", [] {
         Synth s(1.8f);
         const float notes[5] = {392.0f, 523.25f, 659.25f, 783.99f, 1046.5f};
         for (int i = 0; i < 4; ++i) s.Tone(i * 0.15f, 0.3f, notes[i], 0.35f, 5, 1);
         s.Tone(0.6f, 1.2f, notes[4], 0.4f, 2, 1);
         s.Tone(0.6f, 1.2f, notes[2], 0.25f, 2, 0);
         return s.Done();
       }},
      {"checkpoint", [] { Synth s(0.5f); s.Tone(0, 0.5f, 783.99f, 0.4f, 5); s.Tone(0.1f, 0.4f, 1174.7f, 0.4f, 5); return s.Done(); }},
      {"splash", [] { Synth s(0.7f); s.NoiseBurst(0, 0.7f, 0.9f, 5, 0.6f, 0.1f); return s.Done(); }},
      {"explosion", [] {
         Synth s(1.4f);
         s.NoiseBurst(0, 1.4f, 1.0f, 3, 0.15f, 0.02f);
         s.Tone(0, 0.8f, 70, 0.6f, 4, 0, 35);
         return s.Done();
       }},
      {"explosion2", [] {
         Synth s(1.0f);
         s.NoiseBurst(0, 1.0f, 1.0f, 4, 0.3f, 0.03f);
         s.Tone(0, 0.5f, 90, 0.5f, 6, 0, 40);
         return s.Done();
       }},
      {"collision", [] { Synth s(0.35f); s.NoiseBurst(0, 0.35f, 0.8f, 14, 0.2f); s.Tone(0, 0.2f, 120, 0.5f, 16, 0, 60); return s.Done(); }},
      {"collision2", [] { Synth s(0.3f); s.NoiseBurst(0, 0.3f, 0.8f, 18, 0.45f); s.Tone(0, 0.15f, 200, 0.4f, 20, 2, 90); return s.Done(); }},
      {"firework", [] {
         Synth s(1.4f);
         s.Tone(0, 0.35f, 400, 0.25f, 1, 0, 1400);
         for (int i = 0; i < 12; ++i) s.NoiseBurst(0.4f + i * 0.07f, 0.12f, 0.5f, 25, 0.8f);
         return s.Done();
       }},
      {"swoosh", [] { Synth s(0.5f); s.NoiseBurst(0, 0.5f, 0.8f, 3, 0.05f, 0.5f); return s.Done(); }},
      {"nitro", Nitro},
      {"engine", Engine},
      {"music", Music},
  };
  return m;
}

bool Loops(const std::string& name) { return name == "engine" || name == "music" || name == "nitro"; }

}  // namespace

const std::vector<std::string>& AudioClip::Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (auto& [k, f] : Makers()) v.push_back(k);
    return v;
  }();
  return names;
}

std::unique_ptr<AudioClip> AudioClip::Synthesize(const std::string& name, std::string& error) {
  auto clip = std::make_unique<AudioClip>();
  clip->frequency = kRate;
  clip->SetName(name);
  if (name.rfind("tone:", 0) == 0) {
    float hz = 0, seconds = 0;
    char extra = 0;
    if (std::sscanf(name.c_str(), "tone:%f:%f%c", &hz, &seconds, &extra) != 2 || hz <= 0 || hz > 20000 ||
        seconds <= 0 || seconds > 60) {
      error = "bad tone '" + name + "': expected tone:HZ:SECONDS (up to 20000 Hz and 60 s)";
      return nullptr;
    }
    clip->samples.resize(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < clip->samples.size(); ++i)
      clip->samples[i] = 0.5f * std::sin(kTau * hz * static_cast<float>(i) / kRate);
    return clip;
  }
  auto it = Makers().find(name);
  if (it == Makers().end()) {
    std::string known;
    for (const std::string& n : Names()) known += (known.empty() ? "" : ", ") + n;
    error = "unknown sound '" + name + "' (the game's sounds are " + known + ", or tone:HZ:SECONDS)";
    return nullptr;
  }
  clip->samples = it->second();
  clip->loopable = Loops(name);
  return clip;
}

// Scenes name their clips; the loader synthesises each once and the asset cache keeps it.
[[maybe_unused]] static const bool kClipLoader = [] {
  AssetRegistry::RegisterLoader("AudioClip", [](const std::string& ref, std::string& error) -> Asset* {
    std::unique_ptr<AudioClip> c = AudioClip::Synthesize(ref, error);
    return c ? AssetRegistry::Adopt(std::move(c)) : nullptr;
  });
  return true;
}();

}  // namespace wl
