// Sound clips. Every clip is synthesised in code by the "AudioClip" asset loader from its name: the
// names the game registers at start-up (its recipes, see platform/audio/Synth.h for the tools),
// and "tone:HZ:SECONDS" for a plain sine tone.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace wl {

class AudioClip : public Asset {
 public:
  static const char* AssetTypeName() { return "AudioClip"; }

  int frequency = 44100;  // samples per second
  bool loopable = false;  // made to repeat without a click (engine, music, nitro)

  ~AudioClip() override;
  // Mono, -1..1. A named clip loaded from a scene is synthesised on a helper thread while the
  // scene goes on loading; asking for it first waits until it is done (or makes it right here
  // if the helper has not started on it yet). Every scene's clips are done before its first frame.
  const std::vector<float>& samples() const {
    if (!ready_.load(std::memory_order_acquire)) Wait();
    return samples_;
  }
  float length() const { return frequency > 0 ? static_cast<float>(samples().size()) / frequency : 0.0f; }

  // Builds a named clip; null (with the reason) for a name it does not know.
  static std::unique_ptr<AudioClip> Synthesize(const std::string& name, std::string& error);
  // A clip of samples made elsewhere (long music made on a helper thread), at `frequency`.
  static std::unique_ptr<AudioClip> FromSamples(const std::string& name, std::vector<float> samples, int frequency,
                                                bool loopable);
  // The registered names Synthesize knows, in order.
  static const std::vector<std::string>& Names();
  // Makes `name` a clip: `make` returns its mono samples at 44100 per second. Registered from
  // static initialisers, before any scene loads; a second recipe for a name replaces the first.
  static void RegisterRecipe(const std::string& name, std::vector<float> (*make)(), bool loopable = false);
  // Waits until every clip handed to the helper thread is synthesised.
  static void FinishPending();

 private:
  friend struct ClipWorker;
  void Wait() const;
  std::vector<float> samples_;
  std::vector<float> (*make_)() = nullptr;  // the recipe, while it has not run
  std::atomic<bool> ready_{true};
};

}  // namespace wl
