// The game's sound manager: one instance for the whole run (kept across scene loads; a copy that
// comes with a scene loaded later removes itself), a music source and a sound-effects source, and
// the named clip slots the game plays from. It plays the menu music in the menus and a race track
// in a race (by level), cross-fading when the scene changes; the music source's volume (which the
// race turns down at its end) and mute still rule it. Every clip it plays is reported to the trace by the
// name of its slot ("coinPickClip", "collisionClips[1]").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"

namespace wl {

class SoundManager : public Behaviour {
 public:
  WL_COMPONENT(SoundManager, Behaviour)
  static Ref<SoundManager> instance;

  Ref<AudioSource> bgAudioSource;  // the music
  Ref<AudioSource> fxAudioSource;  // sound effects (default: another source on this object, else a new one)

  Ref<AudioClip> buttonClickClip;
  Ref<AudioClip> coinPopClip;
  Ref<AudioClip> coinPickClip;
  Ref<AudioClip> coinPickClip2;
  Ref<AudioClip> nitroPickClip;
  Ref<AudioClip> explosionClip;
  Ref<AudioClip> purchaseClip;
  Ref<AudioClip> levelCompleteClip;
  Ref<AudioClip> coinsCounting;
  Ref<AudioClip> bipClip;
  Ref<AudioClip> beepClip;
  Ref<AudioClip> checkPointClip;
  Ref<AudioClip> fireworkClip;
  Ref<AudioClip> swooshClip;
  std::vector<Ref<AudioClip>> expoderClips;
  std::vector<Ref<AudioClip>> collisionClips;

  // Plays a clip once on the sound-effects source.
  void PlayOneShotClip(AudioClip* clip, float volume = 1.0f);
  void PlayOneShotClip(const Ref<AudioClip>& clip, float volume = 1.0f) { PlayOneShotClip(clip.get(), volume); }
  // Plays the clip of a slot by its name (for bindings in scenes).
  void PlaySlot(const std::string& slot);
  // Stops everything playing on the sound-effects source.
  void StopOneShotClip();
  void SetSoundFx(float volume);
  void SetMusicFx(float volume);
  // The player's Music and Effects volumes, 0..1 (clamped), over what the scenes set and under
  // the master volume: the music tracks, and the one-shots, bikes and race cues.
  void SetMusicVolume(float volume);
  void SetEffectsVolume(float volume);
  float musicVolume() const { return musicVolume_; }
  float effectsVolume() const { return effectsVolume_; }
  // Applies the stored ones (done on Awake; the settings screen stores them).
  void ApplyStoredVolumes();

  // The slot a clip sits in, else the clip's own name.
  std::string SlotName(const AudioClip* clip) const;

  // The music that plays now (a name from MusicTracks.h), empty before any.
  const char* musicPlaying() const;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  ~SoundManager() override;

 private:
  struct Music;
  std::unique_ptr<Music> music_;
  float musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
};

}  // namespace wl
