// Audio sources and the listener's master volume. A source plays its clip (once or looping) and
// any number of one-shots over it. Whether a source is playing, and how far, is kept by the game
// clock (real time, times the pitch), so it reads the same with a sound device, with the dummy
// driver or headless with none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace wl {

class AudioListener : public Behaviour {
 public:
  WL_COMPONENT(AudioListener, Behaviour)
  // Master volume of everything heard, 0..1.
  static float volume;
  // Silences everything without touching the volume (while another screen covers the app).
  static bool pause;
};

class AudioSource : public Behaviour {
 public:
  WL_COMPONENT(AudioSource, Behaviour)
  Ref<AudioClip> clip;
  float volume = 1.0f;     // 0..1
  float pitch = 1.0f;      // playback speed; 2 plays an octave up in half the time
  float panStereo = 0.0f;  // -1 left .. 1 right
  bool loop = false;
  bool playOnAwake = true;  // starts the clip whenever the source is enabled
  bool mute = false;

  void Play();
  void Stop();  // the clip and every one-shot
  void Pause();
  void UnPause();
  // Plays a clip once over whatever plays, at volume × volumeScale. `reportAs` names the sound in
  // the trace (default: the clip's name).
  void PlayOneShot(AudioClip* c, float volumeScale = 1.0f, std::string_view reportAs = {});

  bool isPlaying() const { return playing_ && !paused_; }
  float time() const { return static_cast<float>(time_); }  // seconds into the clip
  int oneShotsPlaying() const { return static_cast<int>(shots_.size()); }

  ~AudioSource() override;
  void OnEnable() override;
  void OnDisable() override;

  // Driven by the audio system once per frame.
  void Advance(double dt);
  void Sync();
  static const std::vector<AudioSource*>& enabledSources();

 private:
  float Gain() const;
  struct Shot {
    AudioMixer::VoiceId voice;
    const AudioClip* clip;
    float scale;
    double remaining;  // seconds of the clip left
  };
  AudioMixer::VoiceId voice_ = -1;
  const AudioClip* playing_clip_ = nullptr;
  double time_ = 0;
  bool playing_ = false;
  bool paused_ = false;
  std::vector<Shot> shots_;
};

// Announces a started sound to the trace.
void ReportSoundPlayed(std::string_view name);

// The engine's audio: opens the sound device for windowed runs (never for headless ones, and a
// missing device only means silence), advances the sources and hands their settings to the mixer.
class AudioSystem : public EngineSystem {
 public:
  static AudioSystem& Get();
  int order() const override { return 90; }
  void EngineStarted() override;
  void EngineStopping() override;
  void BeginFrame() override;
  void EndFrame() override;
  // The scene's clips are all made before its first frame (nothing is synthesised mid-race).
  void SceneLoaded(Scene& scene) override;
};

}  // namespace wl
