// The mixer behind audio sources: a fixed set of voices, each playing one clip at a gain and a
// pitch, mixed into 16-bit samples. With a sound device open (SDL2_mixer, through its music hook)
// the device's thread pulls the mix; without one (headless runs, machines with no sound card)
// voices are still started and stopped, and nothing is heard.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

namespace wl {

class AudioClip;

class AudioMixer {
 public:
  static constexpr int kVoices = 64;
  using VoiceId = int64_t;  // -1: none

  static AudioMixer& Get();

  // Opens the default sound device. False (with the reason) when there is none.
  bool OpenDevice(std::string& error);
  void CloseDevice();
  bool deviceOpen() const { return open_; }
  int deviceRate() const { return rate_; }
  int deviceChannels() const { return channels_; }

  // Starts a clip at `offset` seconds; when every voice is busy the oldest one-shot gives way.
  VoiceId Start(const AudioClip* clip, bool loop, float gain, float pitch, double offset = 0.0);
  void Stop(VoiceId v);
  void SetParams(VoiceId v, float gain, float pitch);
  void SetPaused(VoiceId v, bool paused);
  bool IsPlaying(VoiceId v) const;
  void StopAll();
  int activeVoices() const;

  // Mixes `frames` frames of interleaved 16-bit samples for `channels` channels at `rate`,
  // advancing the voices (the device callback calls this; tests call it directly).
  void Render(int16_t* out, int frames, int channels, int rate);

 private:
  struct Voice {
    const AudioClip* clip = nullptr;
    uint32_t generation = 0;
    double position = 0;  // in clip samples
    float gain = 1, pitch = 1;
    bool loop = false, playing = false, paused = false;
    uint64_t startedAt = 0;
  };
  Voice* Find(VoiceId v);
  const Voice* Find(VoiceId v) const;
  void RenderLocked(int16_t* out, int frames, int channels, int rate);
  static void DeviceCallback(void* self, uint8_t* stream, int len);

  mutable std::mutex mutex_;
  std::array<Voice, kVoices> voices_{};
  uint64_t starts_ = 0;
  bool open_ = false;
  bool sdlAudioInited_ = false;
  int rate_ = 0, channels_ = 0;
};

}  // namespace wl
