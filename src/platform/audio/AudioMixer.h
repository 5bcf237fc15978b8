// The mixer behind audio sources: a fixed set of voices, each playing one clip at a gain, a pitch
// and a place between the left and right speakers, mixed into 16-bit samples through a soft
// limiter that keeps every peak at or under -1 dBFS. With a sound device open (SDL2_mixer, through
// its music hook) the device's thread pulls the mix; without one (headless runs, machines with no
// sound card) voices are still started and stopped, and nothing is heard.
//
// A capture (--audio-out) writes the mix to a 16-bit stereo WAV file: with a device, what the
// device pulled; without one, the mix rendered in step with the game clock, so a headless run
// writes the same file every time.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace wl {

class AudioClip;

class AudioMixer {
 public:
  static constexpr int kVoices = 64;
  static constexpr int kCaptureRate = 48000;
  // The limiter's ceiling: 10^(-1/20), -1 dBFS.
  static constexpr float kCeiling = 0.8912509f;
  using VoiceId = int64_t;  // -1: none

  static AudioMixer& Get();

  // Opens the default sound device. False (with the reason) when there is none.
  bool OpenDevice(std::string& error);
  void CloseDevice();
  bool deviceOpen() const { return open_; }
  int deviceRate() const { return rate_; }
  int deviceChannels() const { return channels_; }

  // Starts a clip at `offset` seconds; when every voice is busy the oldest one-shot gives way.
  // `pan` -1 (left) .. 1 (right); 0 plays at full level on both sides.
  VoiceId Start(const AudioClip* clip, bool loop, float gain, float pitch, double offset = 0.0, float pan = 0.0f);
  void Stop(VoiceId v);
  void SetParams(VoiceId v, float gain, float pitch, float pan = 0.0f);
  void SetPaused(VoiceId v, bool paused);
  bool IsPlaying(VoiceId v) const;
  void StopAll();
  int activeVoices() const;

  // Mixes `frames` frames of interleaved 16-bit samples for `channels` channels at `rate`,
  // advancing the voices (the device callback calls this; tests call it directly).
  void Render(int16_t* out, int frames, int channels, int rate);

  // Starts writing the mix to `path` (a WAV file); false with the reason when it cannot be written.
  bool BeginCapture(const std::string& path, std::string& error);
  bool capturing() const { return capture_ != nullptr; }
  // Once a frame on the main thread: without a device, renders the mix up to `clockTicks` of the
  // game's unscaled clock; with one, writes what the device has pulled since the last call.
  void AdvanceCapture(int64_t clockTicks);
  // Finishes the file (its sizes in the header) and closes it; false when a write failed.
  bool EndCapture(std::string& error);

 private:
  struct Voice {
    const AudioClip* clip = nullptr;
    uint32_t generation = 0;
    double position = 0;  // in clip samples
    float gain = 1, pitch = 1, pan = 0;
    bool loop = false, playing = false, paused = false;
    uint64_t startedAt = 0;
  };
  Voice* Find(VoiceId v);
  const Voice* Find(VoiceId v) const;
  void RenderLocked(int16_t* out, int frames, int channels, int rate);
  static void DeviceCallback(void* self, uint8_t* stream, int len);
  void WriteCapture(const int16_t* stereo, int frames);
  void PatchCaptureHeader();

  mutable std::mutex mutex_;
  std::array<Voice, kVoices> voices_{};
  uint64_t starts_ = 0;
  bool open_ = false;
  bool sdlAudioInited_ = false;
  int rate_ = 0, channels_ = 0;

  // Capture. The device's thread appends to `pulled_` (kept at its reserved size: no allocation
  // in the callback); the main thread drains it to the file.
  std::FILE* capture_ = nullptr;
  std::string capturePath_;
  uint64_t captureFrames_ = 0;  // stereo frames written
  int captureRate_ = kCaptureRate;
  bool captureFailed_ = false;
  std::vector<int16_t> pulled_, drain_;
  size_t pulledUsed_ = 0;
  bool pulledOverflow_ = false;
  std::vector<int16_t> block_;  // headless rendering, reused
};

}  // namespace wl
