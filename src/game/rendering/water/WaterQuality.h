// What the Graphics setting buys on a water surface, beside its MirrorReflection: low draws the
// water without a reflection (no reflection camera exists), medium reflects into a small texture
// without the props, high into the same size with everything: the waves blur the mirror image, and
// at 512 the reflection pass cost the high level as much as the rest of its frame over medium. On its scene's load it
// also applies the stored Graphics level, so every scene (a race started directly included) honours it. A headless run
// has no reflection camera until it starts drawing (its first screenshot).
#pragma once

#include <vector>

#include "platform/core/GameObject.h"

namespace wl {

class MirrorReflection;

class WaterQuality : public Behaviour {
 public:
  WL_COMPONENT(WaterQuality, Behaviour)
  // Per Graphics level (low, medium, high): reflection texture size (0: no reflection) and the
  // layers the reflection shows.
  std::vector<int> textureSizes{0, 256, 256};
  std::vector<int> reflectLayers{0, ~(1 << 10), -1};
  int appliedLevel = -1;      // the level last applied to the reflection
  bool appliedDrawn = false;  // whether frames were drawn then (headless runs draw nothing)

  void Awake() override;
  void Update() override;

  // Reads "QualityLevel" from the store and sets the engine's quality level from it.
  static void ApplyStoredLevel();
  // Sets the reflection up for a Graphics level (0 low, 1 medium, 2 high).
  void Apply(int level);
  static bool Drawn();
};

}  // namespace wl
