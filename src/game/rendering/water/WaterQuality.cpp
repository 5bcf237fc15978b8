#include "game/rendering/water/WaterQuality.h"

#include "game/progress/PrefKeys.h"
#include "game/rendering/water/MirrorReflection.h"
#include "platform/core/Application.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"

namespace wl {

WL_REGISTER(WaterQuality) {
  WL_FIELD(textureSizes);
  WL_FIELD(reflectLayers);
  WL_RUNTIME(appliedLevel);
  WL_RUNTIME(appliedDrawn);
}

void WaterQuality::ApplyStoredLevel() {
  if (!Prefs::isOpen()) return;
  const int q = Prefs::GetInt(PrefKeys::QualityLevel, PrefKeys::QualityLevelDefault);
  if (q >= 1 && q <= 3) QualitySettings::SetQualityLevel(q - 1);
}

void WaterQuality::Awake() {
  ApplyStoredLevel();
  appliedLevel = -1;
}

// A headless run draws nothing until something asks for a picture: until then no reflection.
bool WaterQuality::Drawn() { return !Application::headless() || RenderSystem::Get().glActive(); }

void WaterQuality::Update() {
  const int level = QualitySettings::GetQualityLevel();
  if (level != appliedLevel || Drawn() != appliedDrawn) Apply(level);
}

void WaterQuality::Apply(int level) {
  appliedLevel = level;
  appliedDrawn = Drawn();
  auto* mirror = GetComponent<MirrorReflection>();
  if (!mirror) return;
  auto pick = [level](const std::vector<int>& table, int fallback) {
    return level >= 0 && level < static_cast<int>(table.size()) ? table[static_cast<size_t>(level)] : fallback;
  };
  const int size = pick(textureSizes, 512);
  const bool reflect = size > 0 && appliedDrawn;
  const RenderTexture* shared = MirrorReflection::m_ReflectionTexture.get();
  // The reflection camera would go on rendering with reflection merely switched off, and a shared
  // texture is never resized: switching the component off and on drops both; the next reflecting
  // frame makes them again as set here.
  const bool drop = mirror->m_ReflectionCamera && (!reflect || (shared && shared->width != size));
  mirror->enableMirrorReflection = reflect;
  if (reflect) mirror->m_TextureSize = size;
  mirror->m_ReflectLayers = pick(reflectLayers, -1);
  if (drop && mirror->enabled()) {
    mirror->SetEnabled(false);
    mirror->SetEnabled(true);
  }
}

}  // namespace wl
