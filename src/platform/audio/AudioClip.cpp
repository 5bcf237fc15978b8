/*
 * Turns a clip name into samples. A tone name is parsed and computed here, and other names are
 * looked up in a table of registered recipe functions. A static initialiser at the end hooks
 * Synthesize into the asset loader, so a clip reference in a scene ends up here and the result
 * passes to the asset registry. Failure is a null clip with the reason in the error string.
 */
#include "platform/audio/AudioClip.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "platform/audio/Synth.h"

namespace wl {

namespace {

using synth::kRate;
using synth::kTau;

struct Recipe {
  std::vector<float> (*make)();
  bool loopable;
};

// Named clips the game registered at start-up, and their names in order (the error lists them).
struct Recipes {
  std::map<std::string, Recipe> byName;
  std::vector<std::string> names;
};

// Built on first call, so recipes registered from static initialisers elsewhere find it ready
// whatever order those run in.
Recipes& Registry() {
  static Recipes r;
  return r;
}

}  // namespace

void AudioClip::RegisterRecipe(const std::string& name, std::vector<float> (*make)(), bool loopable) {
  Recipes& r = Registry();
  // The flag is true for a new key. A replaced recipe leaves the set of names unchanged, so the
  // list needs no rebuild.
  if (!r.byName.insert_or_assign(name, Recipe{make, loopable}).second) return;
  r.names.clear();
  for (auto& [k, v] : r.byName) r.names.push_back(k);
}

const std::vector<std::string>& AudioClip::Names() { return Registry().names; }

std::unique_ptr<AudioClip> AudioClip::Synthesize(const std::string& name, std::string& error) {
  auto clip = std::make_unique<AudioClip>();
  clip->frequency = kRate;
  clip->SetName(name);
  if (name.rfind("tone:", 0) == 0) {
    float hz = 0, seconds = 0;
    char extra = 0;
    // The trailing %c catches leftovers: "tone:440:2" converts two fields and passes,
    // "tone:440:2x" converts three and is refused.
    if (std::sscanf(name.c_str(), "tone:%f:%f%c", &hz, &seconds, &extra) != 2 || hz <= 0 || hz > 20000 ||
        seconds <= 0 || seconds > 60) {
      error = "bad tone '" + name + "': expected tone:HZ:SECONDS (up to 20000 Hz and 60 s)";
      return nullptr;
    }
    // Half a second gives 22050 samples.
    clip->samples.resize(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < clip->samples.size(); ++i)
      clip->samples[i] = 0.5f * std::sin(kTau * hz * static_cast<float>(i) / kRate);
    return clip;
  }
  auto it = Registry().byName.find(name);
  if (it == Registry().byName.end()) {
    std::string known;
    for (const std::string& n : Names()) known += (known.empty() ? "" : ", ") + n;
    error = "unknown sound '" + name + "' (" +
            (known.empty() ? "no named sounds are registered" : "the game's sounds are " + known) +
            ", or tone:HZ:SECONDS)";
    return nullptr;
  }
  clip->samples = it->second.make();
  clip->loopable = it->second.loopable;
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
