// Sound clips. Every clip of the game is synthesised in code by the "AudioClip" asset loader from
// its name (no recorded sound ships with the game): beeps, coins, splash, nitro, explosions, the
// engine loop and a music loop. "tone:HZ:SECONDS" gives a plain sine tone.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace wl {

class AudioClip : public Asset {
 public:
  static const char* AssetTypeName() { return "AudioClip"; }

  int frequency = 44100;        // samples per second
  std::vector<float> samples;   // mono, -1..1
  bool loopable = false;        // made to repeat without a click (engine, music, nitro)

  float length() const { return frequency > 0 ? static_cast<float>(samples.size()) / frequency : 0.0f; }

  // Builds a named clip; null (with the reason) for a name it does not know.
  static std::unique_ptr<AudioClip> Synthesize(const std::string& name, std::string& error);
  // The names Synthesize knows.
  static const std::vector<std::string>& Names();
};

}  // namespace wl
