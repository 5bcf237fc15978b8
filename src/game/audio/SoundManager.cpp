#include "game/audio/SoundManager.h"

#include <cmath>

#include "game/audio/BikeVoice.h"
#include "game/progress/PrefKeys.h"
#include "platform/prefs/Prefs.h"

#include "platform/core/Application.h"
#include "platform/core/Scene.h"

namespace wl {

Ref<SoundManager> SoundManager::instance;

namespace {
// The clips are made at full scale; under the music and the engines they are set back this far
// (measured over whole races: the mix then sits near -16 LUFS).
constexpr float kOneShotLevel = 0.45f;
}  // namespace

WL_REGISTER(SoundManager) {
  WL_FIELD(bgAudioSource);
  WL_FIELD(fxAudioSource);
  WL_FIELD(buttonClickClip);
  WL_FIELD(coinPopClip);
  WL_FIELD(coinPickClip);
  WL_FIELD(coinPickClip2);
  WL_FIELD(nitroPickClip);
  WL_FIELD(explosionClip);
  WL_FIELD(purchaseClip);
  WL_FIELD(levelCompleteClip);
  WL_FIELD(coinsCounting);
  WL_FIELD(bipClip);
  WL_FIELD(beepClip);
  WL_FIELD(checkPointClip);
  WL_FIELD(fireworkClip);
  WL_FIELD(swooshClip);
  WL_FIELD(expoderClips);
  WL_FIELD(collisionClips);
  WL_METHOD(PlaySlot);
  WL_METHOD(StopOneShotClip);
  WL_METHOD(SetSoundFx);
  WL_METHOD(SetMusicFx);
}

void SoundManager::Awake() {
  if (instance && instance.get() != this) {
    // The one from an earlier scene stays; this copy goes before it plays anything.
    Destroy(gameObject());
    return;
  }
  instance = this;
  DontDestroyOnLoad(gameObject());
  if (!fxAudioSource) {
    std::vector<AudioSource*> mine;
    gameObject()->GetComponents(mine);
    for (AudioSource* s : mine)
      if (s != bgAudioSource.get()) {
        fxAudioSource = s;
        break;
      }
  }
  if (!fxAudioSource) {
    auto* s = gameObject()->AddComponent<AudioSource>();
    s->playOnAwake = false;
    fxAudioSource = s;
  }
  ApplyStoredVolumes();
}

void SoundManager::ApplyStoredVolumes() {
  // A hand-edited store may hold anything: what is not a number plays at the default.
  auto stored = [](std::string_view key, float fallback) {
    const float v = Prefs::GetFloat(key, fallback);
    return std::isfinite(v) ? v : fallback;
  };
  SetMusicFx(stored(PrefKeys::Music, PrefKeys::MusicDefault));
  SetSoundFx(stored(PrefKeys::Effects, PrefKeys::EffectsDefault));
}

void SoundManager::OnDestroy() {
  if (instance.raw() == this) instance.reset();
}

std::string SoundManager::SlotName(const AudioClip* clip) const {
  if (!clip) return {};
  std::vector<const FieldInfo*> fields;
  GetType().AllFields(fields);
  auto* self = const_cast<SoundManager*>(this);
  for (const FieldInfo* f : fields) {
    void* addr = f->address(self);
    if (f->type->kind == FieldKind::AssetRef && f->type->getRef(addr) == clip) return f->name;
    if (f->type->kind == FieldKind::Array && f->type->element->kind == FieldKind::AssetRef) {
      size_t n = f->type->size(addr);
      for (size_t i = 0; i < n; ++i)
        if (f->type->element->getRef(f->type->at(addr, i)) == clip) return f->name + "[" + std::to_string(i) + "]";
    }
  }
  return clip->name();
}

void SoundManager::PlayOneShotClip(AudioClip* clip) {
  if (!clip) return Debug::LogWarning("SoundManager: PlayOneShotClip got an empty clip slot");
  AudioSource* fx = fxAudioSource.get();
  if (!fx) return Debug::LogWarning("SoundManager: no sound-effects source");
  // The slot's name is only worked out when someone listens (the trace); plays stay allocation-free.
  fx->PlayOneShot(clip, kOneShotLevel, EngineEvents::Get().soundPlayed.empty() ? std::string() : SlotName(clip));
}

void SoundManager::PlaySlot(const std::string& slot) {
  const FieldInfo* f = GetType().FindField(slot);
  if (!f || f->type->kind != FieldKind::AssetRef || f->type->assetType != std::string_view(AudioClip::AssetTypeName()))
    return Debug::LogWarning("SoundManager: no clip slot named " + slot);
  PlayOneShotClip(static_cast<AudioClip*>(f->type->getRef(f->address(this))));
}

void SoundManager::StopOneShotClip() {
  if (AudioSource* fx = fxAudioSource.get()) fx->Stop();
}

void SoundManager::SetSoundFx(float volume) {
  BikeVoice::effectsVolume = Mathf::Clamp01(volume);
  if (AudioSource* fx = fxAudioSource.get()) fx->volume = Mathf::Clamp01(volume);
}

void SoundManager::SetMusicFx(float volume) {
  if (AudioSource* bg = bgAudioSource.get()) bg->volume = Mathf::Clamp01(volume);
}

}  // namespace wl
