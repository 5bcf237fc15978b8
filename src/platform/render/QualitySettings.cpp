/*
 * Keeps one process-wide quality level, starting at 2, and maps it through a table to a shader
 * level-of-detail cap, which here only SetQualityLevel writes to Shader::globalMaximumLOD.
 */
#include "platform/render/QualitySettings.h"

#include "platform/render/Material.h"

namespace wl {

namespace {
int g_level = 2;
// Water variants: 100 opaque, 150 translucent, 200 reflective, 250 reflective and translucent.
constexpr int kLodByLevel[QualitySettings::kLevels] = {100, 200, Shader::kUnlimitedLOD};
}  // namespace

int QualitySettings::GetQualityLevel() { return g_level; }

void QualitySettings::SetQualityLevel(int level) {
  g_level = level < 0 ? 0 : (level >= kLevels ? kLevels - 1 : level);
  Shader::globalMaximumLOD = kLodByLevel[g_level];
}

int QualitySettings::maximumLOD() { return kLodByLevel[g_level]; }

}  // namespace wl
