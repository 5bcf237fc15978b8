#include "game/audio/MusicTracks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace wl::music {

namespace {

constexpr float kTau = 6.28318530717958647692f;

// What each track is made of. Degrees count from 0 in the track's mode; the tunes come from the
// seed, bar by bar, so no two phrases are the same.
struct Recipe {
  const char* name;
  float bpm;
  int root;      // MIDI note of the key
  int mode[7];   // semitones of the mode's degrees
  int verse[8];  // a chord (degree) per bar, twice through a phrase of sixteen
  int chorus[8];
  uint32_t seed;
  bool fourOnTheFloor;  // kick on every beat (else one and three)
  int leadShape;        // 0 sine, 1 square, 2 saw
};

constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
constexpr int kDorian[7] = {0, 2, 3, 5, 7, 9, 10};
constexpr int kMixolydian[7] = {0, 2, 4, 5, 7, 9, 10};

struct RecipeTable {
  Recipe r[kTracks];
};

RecipeTable Table() {
  auto make = [](const char* name, float bpm, int root, const int(&mode)[7], std::initializer_list<int> verse,
                 std::initializer_list<int> chorus, uint32_t seed, bool four, int shape) {
    Recipe r{name, bpm, root, {}, {}, {}, seed, four, shape};
    std::copy(mode, mode + 7, r.mode);
    std::copy(verse.begin(), verse.end(), r.verse);
    std::copy(chorus.begin(), chorus.end(), r.chorus);
    return r;
  };
  return {{
      // The menus: unhurried, major, no four-on-the-floor.
      make("menuMusic", 96, 60, kMajor, {0, 5, 3, 4, 0, 5, 1, 4}, {3, 4, 2, 5, 3, 4, 0, 0}, 0x5EA5u, false, 0),
      // Racing: faster, driving, each with its own colour.
      make("raceMusic1", 132, 57, kMinor, {0, 5, 2, 6, 0, 5, 3, 4}, {5, 6, 0, 0, 3, 4, 0, 4}, 0xB0A7u, true, 1),
      make("raceMusic2", 140, 62, kDorian, {0, 3, 0, 3, 6, 3, 4, 0}, {3, 4, 6, 0, 3, 4, 1, 4}, 0x3A11u, true, 2),
      make("raceMusic3", 124, 55, kMixolydian, {0, 6, 3, 0, 0, 6, 3, 4}, {3, 0, 6, 3, 3, 0, 4, 4}, 0x77E5u, false, 1),
  }};
}

float Hz(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

struct Rng {
  uint32_t s;
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  float Unit() { return static_cast<float>(Next() & 0xFFFFFF) / 16777216.0f; }
};

struct Track {
  std::vector<float> out;
  float Seconds() const { return static_cast<float>(out.size()) / kRate; }

  // A note: a short attack, an exponential decay, a release at its end.
  void Note(float start, float dur, float hz, float amp, float decay, int shape, float attack = 0.005f) {
    const auto a = static_cast<size_t>(start * kRate);
    const size_t b = std::min(out.size(), static_cast<size_t>((start + dur) * kRate));
    const float step = hz / kRate, fall = std::exp(-decay / kRate);
    const auto rel = static_cast<size_t>(0.02f * kRate);
    float phase = 0, env = 1;
    for (size_t i = a; i < b; ++i) {
      const size_t k = i - a;
      float w;
      if (shape == 0) {
        w = std::sin(kTau * phase);
      } else if (shape == 1) {
        w = phase < 0.5f ? 0.6f : -0.6f;
      } else {
        w = 1.6f * phase - 0.8f;
      }
      const float rise = std::min(1.0f, static_cast<float>(k) / (attack * kRate));
      const float tail = b - i < rel ? static_cast<float>(b - i) / static_cast<float>(rel) : 1.0f;
      out[i] += amp * w * rise * env * tail;
      env *= fall;
      phase += step;
      if (phase >= 1.0f) phase -= 1.0f;
    }
  }
  void Kick(float start, float amp) {
    const auto a = static_cast<size_t>(start * kRate);
    const size_t b = std::min(out.size(), a + static_cast<size_t>(0.18f * kRate));
    float phase = 0;
    for (size_t i = a; i < b; ++i) {
      const float u = static_cast<float>(i - a) / kRate;
      phase += (45.0f + 90.0f * std::exp(-30.0f * u)) / kRate;
      out[i] += amp * std::sin(kTau * phase) * std::exp(-18.0f * u);
    }
  }
  void Noise(float start, float dur, float amp, float decay, float bright, Rng& rng) {
    const auto a = static_cast<size_t>(start * kRate);
    const size_t b = std::min(out.size(), a + static_cast<size_t>(dur * kRate));
    float lp = 0, prev = 0;
    for (size_t i = a; i < b; ++i) {
      const float u = static_cast<float>(i - a) / kRate;
      const float n = rng.Unit() * 2.0f - 1.0f;
      lp += 0.5f * (n - lp);
      const float x = bright * (n - prev) + (1.0f - bright) * lp;  // high for hats, fuller for snares
      prev = n;
      out[i] += amp * x * std::exp(-decay * u);
    }
  }
};

}  // namespace

const char* TrackName(int track) {
  static const RecipeTable t = Table();
  return t.r[std::clamp(track, 0, kTracks - 1)].name;
}

float BarSeconds(int track) {
  static const RecipeTable t = Table();
  return 4 * 60.0f / t.r[std::clamp(track, 0, kTracks - 1)].bpm;
}

std::vector<float> Compose(int track) {
  const RecipeTable table = Table();
  const Recipe& r = table.r[std::clamp(track, 0, kTracks - 1)];
  const float beat = 60.0f / r.bpm, bar = 4 * beat;
  // Whole phrases of sixteen bars, past two minutes.
  int bars = 16;
  while (static_cast<float>(bars) * bar < 125.0f) bars += 16;
  Track t;
  t.out.assign(static_cast<size_t>(static_cast<float>(bars) * bar * kRate) + 1, 0.0f);
  Rng drums{r.seed ^ 0xD1CEu};
  auto degree = [&](int d, int octave) {
    const int oct = d >= 0 ? d / 7 : (d - 6) / 7;
    return r.root + 12 * (octave + oct) + r.mode[((d % 7) + 7) % 7];
  };
  int lead = 7;  // the tune walks the scale from the octave above the key
  for (int b = 0; b < bars; ++b) {
    const int phrase = b / 16, inPhrase = b % 16;
    const bool intro = phrase == 0 && inPhrase < 8;
    const bool chorus = phrase % 2 == 1;
    // Half way through, a phrase with no drums or bass before the last ones build again.
    const bool breakdown = phrase == (bars / 16) / 2 && inPhrase < 8 && bars / 16 > 2;
    const int chord = (chorus ? r.chorus : r.verse)[inPhrase % 8];
    const float start = static_cast<float>(b) * bar;
    Rng rng{r.seed * 2654435761u + static_cast<uint32_t>(b) * 40503u + 1};
    // Pad: the chord, held through the bar.
    for (int k = 0; k < 3; ++k) t.Note(start, bar, Hz(degree(chord + 2 * k, -1)), 0.05f, 0.4f, 0, 0.08f);
    // Bass: the root in eighths or quarters, an octave jump now and then.
    if (!breakdown) {
      const int steps = chorus ? 8 : 4;
      for (int s = 0; s < steps; ++s) {
        const int up = (s % 4 == 3 && rng.Below(3) == 0) ? 7 : 0;
        t.Note(start + static_cast<float>(s) * bar / static_cast<float>(steps), bar / static_cast<float>(steps) * 0.9f,
               Hz(degree(chord + up, -2)), 0.2f, 4.0f, 2);
      }
    }
    // Drums after the intro.
    if (!intro && !breakdown) {
      for (int q = 0; q < 4; ++q) {
        const float at = start + static_cast<float>(q) * beat;
        if (r.fourOnTheFloor || q % 2 == 0) t.Kick(at, 0.45f);
        if (q % 2 == 1) t.Noise(at, 0.18f, 0.2f, 18.0f, 0.3f, drums);
        t.Noise(at + beat / 2, 0.05f, 0.08f, 60.0f, 0.9f, drums);
        if (chorus) t.Noise(at, 0.04f, 0.06f, 70.0f, 0.9f, drums);
      }
    }
    // Before the tune comes in, a soft arpeggio of the chord, picked afresh each bar.
    if (intro) {
      for (int e = 0; e < 8; ++e)
        t.Note(start + static_cast<float>(e) * beat / 2, beat / 2 * 0.8f, Hz(degree(chord + 2 * rng.Below(4), 0)),
               0.07f, 5.0f, 0);
    }
    // The tune: eighths that step or leap on the scale, resting now and then, landing on the
    // chord at the bar's end.
    if (!intro) {
      for (int e = 0; e < 8; ++e) {
        if (rng.Below(5) == 0) continue;
        const int move = rng.Below(7) - 3;
        lead = std::clamp(lead + move, 3, 13);
        if (e == 7) lead = chord + 7 + 2 * rng.Below(2);
        const int len = (e < 7 && rng.Below(3) == 0) ? 2 : 1;
        t.Note(start + static_cast<float>(e) * beat / 2, static_cast<float>(len) * beat / 2 * 0.9f, Hz(degree(lead, 0)),
               breakdown ? 0.09f : 0.11f, 3.0f, r.leadShape);
        if (len == 2) ++e;
      }
    }
  }
  // The level, and the ends faded into each other so the loop has no click.
  float peak = 0;
  for (float v : t.out) peak = std::max(peak, std::fabs(v));
  const float g = peak > 0 ? 0.9f / peak : 1.0f;
  const auto f = static_cast<size_t>(0.01f * kRate);
  for (size_t i = 0; i < t.out.size(); ++i) {
    float e = 1;
    if (i < f) e = static_cast<float>(i) / static_cast<float>(f);
    if (t.out.size() - i < f) e = static_cast<float>(t.out.size() - i) / static_cast<float>(f);
    t.out[i] *= g * e;
  }
  return std::move(t.out);
}

}  // namespace wl::music
