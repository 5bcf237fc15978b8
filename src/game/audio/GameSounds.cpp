// The game's sounds, made in code by name (no recorded sound ships with the game): beeps, coins,
// splash, nitro, explosions, the engine loop and a music loop. Scenes name them as clips; the
// platform's clip loader finds them here once they are registered at start-up.
#include <cmath>
#include <cstddef>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"

namespace wl {

namespace {

using synth::kRate;
using synth::kTau;
using synth::Noise;
using synth::Synth;

std::vector<float> Music() {
  // Eight bars of a I-vi-IV-V loop at 120 beats per minute: bass, a chord pad and a lead.
  const float beat = 0.5f;
  Synth s(32 * beat);
  const float roots[4] = {130.81f, 110.0f, 87.31f, 98.0f};  // C3 A2 F2 G2
  const float chords[4][3] = {
      {261.63f, 329.63f, 392.0f}, {220.0f, 261.63f, 329.63f}, {174.61f, 220.0f, 261.63f}, {196.0f, 246.94f, 293.66f}};
  const float lead[32] = {523.25f, 0, 659.25f, 587.33f, 523.25f, 0, 392.0f,  0,       440.0f,  0, 523.25f, 440.0f,
                          392.0f,  0, 329.63f, 0,       349.23f, 0, 440.0f,  523.25f, 587.33f, 0, 523.25f, 0,
                          493.88f, 0, 587.33f, 0,       783.99f, 0, 587.33f, 0};
  struct Note {
    float start, dur, hz, amp, decay;
    int shape;
  };
  std::vector<Note> notes;
  for (int bar = 0; bar < 8; ++bar) {
    int c = bar % 4;
    for (int b = 0; b < 4; ++b) notes.push_back({(bar * 4 + b) * beat, beat, roots[c], 0.28f, 5.0f, 2});
    for (float hz : chords[c]) notes.push_back({bar * 4 * beat, 4 * beat, hz, 0.07f, 0.8f, 0});
  }
  for (int i = 0; i < 32; ++i)
    if (lead[i] > 0) notes.push_back({i * beat, beat * 0.9f, lead[i], 0.16f, 3.0f, 1});
  // No note crosses a bar, so each quarter of the loop (two bars) is written by its notes alone, in
  // the same order as one pass would add them: four threads give the same samples sooner.
  constexpr int kParts = 4;
  const float partSeconds = 8 * beat;
  auto play = [&](int part) {
    for (const Note& n : notes)
      if (static_cast<int>(n.start / partSeconds) == part) s.Tone(n.start, n.dur, n.hz, n.amp, n.decay, n.shape);
  };
  std::vector<std::thread> helpers;
  for (int part = 1; part < kParts; ++part) helpers.emplace_back(play, part);
  play(0);
  for (std::thread& t : helpers) t.join();
  return s.Done();
}

std::vector<float> Engine() {
  // One second of a low two-stroke hum: whole cycles only, so the loop has no seam.
  Synth s(1.0f);
  for (size_t i = 0; i < s.n(); ++i) {
    float u = Synth::t(i);
    // The last term is a square wave: the integer part of u * 220 changes parity 220 times a
    // second, which makes 110 Hz, again whole cycles. The four weights add up to 0.9, so v stays
    // between -0.9 and 0.9.
    float v = 0.45f * std::sin(kTau * 55.0f * u) + 0.25f * std::sin(kTau * 110.0f * u) +
              0.12f * std::sin(kTau * 165.0f * u) + 0.08f * ((static_cast<int>(u * 220.0f) & 1) ? 1.0f : -1.0f);
    // The level swings between 0.6 and 1.0 ten times a second. This rate must be a whole number
    // too, or the throb would break at the loop point.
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
    // A simple low-pass filter: lp moves 35 percent of the way towards each new noise value, which
    // dulls the hiss.
    lp += 0.35f * (rnd() - lp);
    s.out[i] = 0.6f * lp + 0.15f * std::sin(kTau * 80.0f * Synth::t(i));
  }
  // Fade the ends into each other so the loop does not click.
  const size_t f = kRate / 50;
  // The last f samples, a fiftieth of a second, fade out over the head as it fades in. At i = 0
  // the result is exactly the sample that follows the new end, so playback runs on across the
  // join.
  for (size_t i = 0; i < f; ++i) {
    float g = static_cast<float>(i) / f;
    s.out[i] = s.out[i] * g + s.out[s.n() - f + i] * (1 - g);
  }
  // The tail is now mixed into the head, so it is dropped, leaving about 0.98 seconds. Cutting it
  // earlier would remove samples the blend reads.
  s.out.resize(s.n() - f);
  return s.Done();
}

std::vector<float> EngineHigh() {
  // The engine's bright layer over the same 55 Hz cycle: a buzzier spectrum that the voices fade
  // in with throttle and speed.
  Synth s(1.0f);
  for (size_t i = 0; i < s.n(); ++i) {
    float u = Synth::t(i);
    float saw = 0;
    for (int k = 1; k <= 12; ++k) saw += std::sin(kTau * 55.0f * static_cast<float>(k) * u) / static_cast<float>(k);
    float throb = 0.75f + 0.25f * std::sin(kTau * 20.0f * u);
    s.out[i] = 0.5f * saw * throb;
  }
  return s.Done();
}

// A seamless loop of noise filtered by a one-pole low pass (`cut`) minus a slower one (`floor`):
// the hull's hiss is bright, the spray of a turn fuller.
std::vector<float> WaterLoop(float cut, float floor, uint32_t seed) {
  Synth s(1.0f);
  Noise rnd;
  rnd.s = seed;
  float lp = 0, slow = 0;
  for (size_t i = 0; i < s.n(); ++i) {
    lp += cut * (rnd() - lp);
    slow += floor * (lp - slow);
    s.out[i] = lp - slow;
  }
  const size_t f = kRate / 50;
  for (size_t i = 0; i < f; ++i) {
    float g = static_cast<float>(i) / f;
    s.out[i] = s.out[i] * g + s.out[s.n() - f + i] * (1 - g);
  }
  s.out.resize(s.n() - f);
  return s.Done();
}

// Since make is a plain function pointer, a lambda used as a recipe can't capture anything.
struct Sound {
  const char* name;
  std::vector<float> (*make)();
  bool loopable = false;  // made to repeat without a click
};

const Sound kSounds[] = {
    {"beep",
     [] {
       Synth s(0.25f);
       s.Tone(0, 0.25f, 880, 0.6f, 8);
       return s.Done();
     }},
    {"bip",
     [] {
       Synth s(0.18f);
       s.Tone(0, 0.18f, 440, 0.6f, 10);
       return s.Done();
     }},
    {"go",
     [] {
       Synth s(0.6f);
       s.Tone(0, 0.6f, 1046.5f, 0.5f, 4);
       s.Tone(0, 0.6f, 523.25f, 0.3f, 4);
       return s.Done();
     }},
    {"click",
     [] {
       Synth s(0.05f);
       s.Tone(0, 0.05f, 2000, 0.5f, 60, 1);
       return s.Done();
     }},
    {"coin",
     [] {
       Synth s(0.3f);
       s.Tone(0, 0.08f, 987.77f, 0.45f, 2, 1);
       s.Tone(0.08f, 0.22f, 1318.5f, 0.45f, 9, 1);
       return s.Done();
     }},
    {"coin2",
     [] {
       Synth s(0.3f);
       s.Tone(0, 0.08f, 1318.5f, 0.4f, 2, 1);
       s.Tone(0.08f, 0.22f, 1760, 0.4f, 9, 1);
       return s.Done();
     }},
    {"coinPop",
     [] {
       Synth s(0.18f);
       s.Tone(0, 0.18f, 600, 0.5f, 12, 0, 1600);
       return s.Done();
     }},
    {"coinsCounting",
     [] {
       Synth s(1.5f);
       // The last tick starts at 24 * 0.06 = 1.44 and ends at 1.49, just inside the 1.5 seconds;
       // more ticks would need a longer Synth.
       for (int i = 0; i < 25; ++i) s.Tone(i * 0.06f, 0.05f, i % 2 ? 1568 : 1760, 0.3f, 40, 1);
       return s.Done();
     }},
    {"purchase",
     [] {
       Synth s(0.7f);
       const float notes[4] = {523.25f, 659.25f, 783.99f, 1046.5f};
       // Notes start 0.1 apart but last 0.4, so they overlap into a chord; the last ends at 0.7,
       // the full length.
       for (int i = 0; i < 4; ++i) s.Tone(i * 0.1f, 0.4f, notes[i], 0.35f, 6);
       return s.Done();
     }},
    {"levelComplete",
     [] {
       Synth s(1.8f);
       const float notes[5] = {392.0f, 523.25f, 659.25f, 783.99f, 1046.5f};
       // The loop stops before notes[4], which is kept for the long finish at 0.6 with notes[2]
       // beneath it; both end at 1.8.
       for (int i = 0; i < 4; ++i) s.Tone(i * 0.15f, 0.3f, notes[i], 0.35f, 5, 1);
       s.Tone(0.6f, 1.2f, notes[4], 0.4f, 2, 1);
       s.Tone(0.6f, 1.2f, notes[2], 0.25f, 2, 0);
       return s.Done();
     }},
    {"gateWarning",
     [] {
       // Two low, hard notes falling: not a chime.
       Synth s(0.5f);
       s.Tone(0, 0.2f, 330, 0.45f, 4, 1);
       s.Tone(0.22f, 0.26f, 247, 0.45f, 4, 1);
       return s.Done();
     }},
    {"raceLost",
     [] {
       // The win's climb turned round: down a minor triad, ending low and long.
       Synth s(1.8f);
       const float notes[4] = {523.25f, 415.3f, 349.23f, 261.63f};
       for (int i = 0; i < 3; ++i) s.Tone(i * 0.22f, 0.35f, notes[i], 0.35f, 4, 2);
       s.Tone(0.66f, 1.1f, notes[3], 0.4f, 2, 2);
       s.Tone(0.66f, 1.1f, 311.13f, 0.25f, 2, 0);
       return s.Done();
     }},
    {"checkpoint",
     [] {
       Synth s(0.5f);
       s.Tone(0, 0.5f, 783.99f, 0.4f, 5);
       s.Tone(0.1f, 0.4f, 1174.7f, 0.4f, 5);
       return s.Done();
     }},
    {"splash",
     [] {
       Synth s(0.7f);
       s.NoiseBurst(0, 0.7f, 0.9f, 5, 0.6f, 0.1f);
       return s.Done();
     }},
    {"explosion",
     [] {
       Synth s(1.4f);
       s.NoiseBurst(0, 1.4f, 1.0f, 3, 0.15f, 0.02f);
       s.Tone(0, 0.8f, 70, 0.6f, 4, 0, 35);
       return s.Done();
     }},
    {"explosion2",
     [] {
       Synth s(1.0f);
       s.NoiseBurst(0, 1.0f, 1.0f, 4, 0.3f, 0.03f);
       s.Tone(0, 0.5f, 90, 0.5f, 6, 0, 40);
       return s.Done();
     }},
    {"collision",
     [] {
       Synth s(0.35f);
       s.NoiseBurst(0, 0.35f, 0.8f, 14, 0.2f);
       s.Tone(0, 0.2f, 120, 0.5f, 16, 0, 60);
       return s.Done();
     }},
    {"collision2",
     [] {
       Synth s(0.3f);
       s.NoiseBurst(0, 0.3f, 0.8f, 18, 0.45f);
       s.Tone(0, 0.15f, 200, 0.4f, 20, 2, 90);
       return s.Done();
     }},
    {"firework",
     [] {
       Synth s(1.4f);
       s.Tone(0, 0.35f, 400, 0.25f, 1, 0, 1400);
       // The bursts wait until the opening tone has ended at 0.35. The last begins at 0.4 + 11 *
       // 0.07 = 1.17 and is over by 1.29.
       for (int i = 0; i < 12; ++i) s.NoiseBurst(0.4f + i * 0.07f, 0.12f, 0.5f, 25, 0.8f);
       return s.Done();
     }},
    {"swoosh",
     [] {
       Synth s(0.5f);
       s.NoiseBurst(0, 0.5f, 0.8f, 3, 0.05f, 0.5f);
       return s.Done();
     }},
    {"wakeSlap",
     [] {
       Synth s(0.25f);
       s.NoiseBurst(0, 0.25f, 0.8f, 18, 0.35f, 0.08f);
       s.Tone(0, 0.12f, 95, 0.5f, 25, 0, 60);
       return s.Done();
     }},
    {"nitro", Nitro, true},
    {"engine", Engine, true},
    {"engineHigh", EngineHigh, true},
    {"hiss", [] { return WaterLoop(0.7f, 0.02f, 0x1234567u); }, true},
    {"spray", [] { return WaterLoop(0.3f, 0.01f, 0x7654321u); }, true},
    {"music", Music, true},
};

// Runs during static initialisation, after kSounds because that is defined earlier in the same
// source. Only function pointers are handed over, so this loop makes no samples itself.
[[maybe_unused]] const bool kRegistered = [] {
  for (const Sound& s : kSounds) AudioClip::RegisterRecipe(s.name, s.make, s.loopable);
  return true;
}();

}  // namespace

}  // namespace wl
