// The engine's graphics quality level: 0 low, 1 medium, 2 high. Each level caps the shaders'
// level of detail (low draws the water without reflection or transparency, medium reflects
// without transparency, high has every effect).
#pragma once

namespace wl {

class QualitySettings {
 public:
  static constexpr int kLevels = 3;
  static int GetQualityLevel();
  // Out-of-range levels are clamped into 0..2.
  static void SetQualityLevel(int level);
  // The shader level-of-detail cap the current level applies.
  static int maximumLOD();
};

}  // namespace wl
