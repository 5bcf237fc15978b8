// Sound clips. Every clip is synthesised in code by the "AudioClip" asset loader from its name: the
// names the game registers at start-up (its recipes, see platform/audio/Synth.h for the tools),
// and "tone:HZ:SECONDS" for a plain sine tone.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace wl {

class AudioClip : public Asset {
 public:
  static const char* AssetTypeName() { return "AudioClip"; }

  int frequency = 44100;       // samples per second
  std::vector<float> samples;  // mono, -1..1
  bool loopable = false;       // made to repeat without a click (engine, music, nitro)

  float length() const { return frequency > 0 ? static_cast<float>(samples.size()) / frequency : 0.0f; }

  // Builds a named clip; null (with the reason) for a name it does not know.
  static std::unique_ptr<AudioClip> Synthesize(const std::string& name, std::string& error);
  // The registered names Synthesize knows, in order.
  static const std::vector<std::string>& Names();
  // Makes `name` a clip: `make` returns its mono samples at 44100 per second. Registered from
  // static initialisers, before any scene loads; a second recipe for a name replaces the first.
  static void RegisterRecipe(const std::string& name, std::vector<float> (*make)(), bool loopable = false);
};

}  // namespace wl
