#include "game/audio/SoundManager.h"

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

#include "game/audio/MusicTracks.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Time.h"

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
// The music's level under its source's volume, measured like the one-shots.
constexpr float kMusicLevel = 2.8f;
constexpr float kRaceMusicShare = 0.75f;  // in a race the music sits under the engines
constexpr float kCrossFadeSeconds = 2.0f;

// The tracks, made once for the run: a helper thread makes the one wanted next (a windowed run
// does not wait for it); a headless run that records its mix makes it at once, so the recording
// does not depend on how fast the helper was.
// The helper only composes: a clip is an engine object, and objects are made on the main thread
// (their registry is not locked), so the clip is wrapped round the samples once they are ready.
struct TrackStore {
  std::array<std::unique_ptr<AudioClip>, music::kTracks> clips;
  std::array<std::vector<float>, music::kTracks> samples;
  std::array<std::atomic<bool>, music::kTracks> ready{};
  std::thread worker;
  int making = -1;

  static TrackStore& Get() {
    static TrackStore s;
    return s;
  }
  ~TrackStore() { Settle(); }
  void Settle() {
    if (worker.joinable()) worker.join();
    making = -1;
  }
  void Make(int track) {
    samples[static_cast<size_t>(track)] = music::Compose(track);
    ready[static_cast<size_t>(track)].store(true, std::memory_order_release);
  }
  // On the main thread, once the samples are ready.
  const AudioClip* Clip(size_t k) {
    if (!clips[k])
      clips[k] =
          AudioClip::FromSamples(music::TrackName(static_cast<int>(k)), std::move(samples[k]), music::kRate, true);
    return clips[k].get();
  }
  // The clip when it is made; else starts making it and returns null.
  const AudioClip* Want(int track, bool wait) {
    const auto k = static_cast<size_t>(track);
    if (ready[k].load(std::memory_order_acquire)) {
      if (making == track) Settle();
      return Clip(k);
    }
    if (making >= 0 && (wait || ready[static_cast<size_t>(making)].load(std::memory_order_acquire))) Settle();
    if (wait) {
      Make(track);
      return Clip(k);
    }
    if (making < 0) {
      making = track;
      worker = std::thread([this, track] { Make(track); });
    }
    return nullptr;
  }
};

}  // namespace

struct SoundManager::Music {
  const Scene* scene = nullptr;  // the scene the wanted track was chosen for
  int wanted = -1, playing = -1;
  bool race = false;
  AudioMixer::VoiceId voice = -1, fading = -1;
  float fade = 1;  // 0..1 through a cross-fade
};

SoundManager::~SoundManager() {
  if (music_) {
    AudioMixer::Get().Stop(music_->voice);
    AudioMixer::Get().Stop(music_->fading);
  }
}

const char* SoundManager::musicPlaying() const {
  return music_ && music_->playing >= 0 ? music::TrackName(music_->playing) : "";
}

void SoundManager::LateUpdate() {
  // Unheard (headless, not recording): the tracks are not even made.
  if (!music_ || (Application::headless() && !AudioMixer::Get().capturing())) return;
  Music& m = *music_;
  const Scene* scene = SceneManager::GetActiveScene();
  if (scene != m.scene) {
    m.scene = scene;
    m.race = scene && scene->name() == "game";
    m.wanted = m.race ? music::RaceTrack(Prefs::GetInt(PrefKeys::CurrentLevel, 0)) : music::kMenuTrack;
  }
  AudioMixer& mx = AudioMixer::Get();
  if (m.wanted != m.playing) {
    if (const AudioClip* clip = TrackStore::Get().Want(m.wanted, Application::headless())) {
      mx.Stop(m.fading);
      m.fading = m.voice;
      m.voice = mx.Start(clip, true, 0.0f, 1.0f);
      m.playing = m.wanted;
      m.fade = m.fading >= 0 ? 0.0f : 1.0f;
      // The old loop of the music source gives way to the tracks.
      if (AudioSource* bg = bgAudioSource.get()) bg->Stop();
    }
  }
  AudioSource* bg = bgAudioSource.get();
  const float level = (bg ? (bg->mute ? 0.0f : Mathf::Clamp01(bg->volume)) : 1.0f) *
                      Mathf::Clamp01(AudioListener::volume) * (AudioListener::pause ? 0.0f : 1.0f) * kMusicLevel *
                      musicVolume_ * (m.race ? kRaceMusicShare : 1.0f);
  if (m.fade < 1.0f) {
    m.fade = std::min(1.0f, m.fade + Time::unscaledDeltaTime() / kCrossFadeSeconds);
    if (m.fade >= 1.0f) {
      mx.Stop(m.fading);
      m.fading = -1;
    }
  }
  // Equal power through the cross-fade.
  mx.SetParams(m.voice, level * std::sin(1.5707963f * m.fade), 1.0f);
  if (m.fading >= 0) mx.SetParams(m.fading, level * std::cos(1.5707963f * m.fade), 1.0f);
}

// PlaySlot and SlotName find slots through these entries, so a clip member left out can't be
// played by name.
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
  music_ = std::make_unique<Music>();
}

void SoundManager::ApplyStoredVolumes() {
  // A hand-edited store may hold anything: what is not a number plays at the default.
  auto stored = [](std::string_view key, float fallback) {
    const float v = Prefs::GetFloat(key, fallback);
    return std::isfinite(v) ? v : fallback;
  };
  SetMusicVolume(stored(PrefKeys::Music, PrefKeys::MusicDefault));
  SetEffectsVolume(stored(PrefKeys::Effects, PrefKeys::EffectsDefault));
}

void SoundManager::SetMusicVolume(float volume) { musicVolume_ = Mathf::Clamp01(volume); }

void SoundManager::SetEffectsVolume(float volume) {
  effectsVolume_ = Mathf::Clamp01(volume);
  BikeVoice::effectsVolume = effectsVolume_;
}

void SoundManager::OnDestroy() {
  if (music_) {
    AudioMixer::Get().Stop(music_->voice);
    AudioMixer::Get().Stop(music_->fading);
    music_->voice = music_->fading = -1;
  }
  if (instance.raw() == this) {
    instance.reset();
    BikeVoice::effectsVolume = 1.0f;
  }
}

// The first match in field order wins, so a clip placed in two slots is reported under the earlier
// one.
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

void SoundManager::PlayOneShotClip(AudioClip* clip, float volume) {
  if (!clip) return Debug::LogWarning("SoundManager: PlayOneShotClip got an empty clip slot");
  AudioSource* fx = fxAudioSource.get();
  if (!fx) return Debug::LogWarning("SoundManager: no sound-effects source");
  // The slot's name is only worked out when someone listens (the trace); plays stay allocation-free.
  fx->PlayOneShot(clip, kOneShotLevel * effectsVolume_ * volume,
                  EngineEvents::Get().soundPlayed.empty() ? std::string() : SlotName(clip));
}

void SoundManager::PlaySlot(const std::string& slot) {
  const FieldInfo* f = GetType().FindField(slot);
  // Array slots such as collisionClips are refused here, as they are not single asset references.
  // The asset type check is what makes the cast below valid. A slot that exists but is empty
  // passes, and PlayOneShotClip logs it.
  if (!f || f->type->kind != FieldKind::AssetRef || f->type->assetType != std::string_view(AudioClip::AssetTypeName()))
    return Debug::LogWarning("SoundManager: no clip slot named " + slot);
  PlayOneShotClip(static_cast<AudioClip*>(f->type->getRef(f->address(this))));
}

void SoundManager::StopOneShotClip() {
  if (AudioSource* fx = fxAudioSource.get()) fx->Stop();
}

void SoundManager::SetSoundFx(float volume) {
  if (AudioSource* fx = fxAudioSource.get()) fx->volume = Mathf::Clamp01(volume);
}

void SoundManager::SetMusicFx(float volume) {
  if (AudioSource* bg = bgAudioSource.get()) bg->volume = Mathf::Clamp01(volume);
}

}  // namespace wl
