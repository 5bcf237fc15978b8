#include "platform/audio/AudioMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"

namespace wl {

AudioMixer& AudioMixer::Get() {
  static AudioMixer m;
  return m;
}

namespace {
int IndexOf(AudioMixer::VoiceId v) { return static_cast<int>(v % AudioMixer::kVoices); }
uint32_t GenerationOf(AudioMixer::VoiceId v) { return static_cast<uint32_t>(v / AudioMixer::kVoices); }
}  // namespace

AudioMixer::Voice* AudioMixer::Find(VoiceId v) {
  if (v < 0) return nullptr;
  Voice& voice = voices_[IndexOf(v)];
  return voice.generation == GenerationOf(v) ? &voice : nullptr;
}
const AudioMixer::Voice* AudioMixer::Find(VoiceId v) const { return const_cast<AudioMixer*>(this)->Find(v); }

namespace {

// The sound library's own error printer writes a dozen lines to stderr on a machine without a sound
// card before SDL falls back; the game already says once that sound is off. The library is loaded
// here (it stays loaded, and SDL's own load of it finds this copy) only to quiet that printer.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietSoundLibrary() {
  static const bool done = [] {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return true;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&SilentAlsaError);
    return true;
  }();
  (void)done;
}

}  // namespace

bool AudioMixer::OpenDevice(std::string& error) {
  if (open_) return true;
  QuietSoundLibrary();
  if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    sdlAudioInited_ = true;
  }
  if (Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
    error = Mix_GetError();
    if (sdlAudioInited_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioInited_ = false;
    return false;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  if (format != AUDIO_S16SYS || channels < 1 || freq <= 0) {
    error = "the sound device offers no 16-bit output";
    Mix_CloseAudio();
    if (sdlAudioInited_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioInited_ = false;
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    rate_ = freq;
    channels_ = channels;
  }
  Mix_HookMusic(&AudioMixer::DeviceCallback, this);
  open_ = true;
  return true;
}

void AudioMixer::CloseDevice() {
  if (!open_) return;
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  if (sdlAudioInited_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sdlAudioInited_ = false;
  open_ = false;
}

void AudioMixer::DeviceCallback(void* self, uint8_t* stream, int len) {
  auto* m = static_cast<AudioMixer*>(self);
  std::lock_guard<std::mutex> lock(m->mutex_);
  const int channels = m->channels_ > 0 ? m->channels_ : 2;
  m->RenderLocked(reinterpret_cast<int16_t*>(stream), len / (2 * channels), channels, m->rate_ > 0 ? m->rate_ : 48000);
}

AudioMixer::VoiceId AudioMixer::Start(const AudioClip* clip, bool loop, float gain, float pitch, double offset) {
  if (!clip || clip->samples().empty()) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  int pick = -1;
  for (int i = 0; i < kVoices && pick < 0; ++i)
    if (!voices_[i].playing) pick = i;
  if (pick < 0) {
    // All busy: the oldest voice that does not loop gives way, else the oldest of all.
    uint64_t best = UINT64_MAX;
    for (int pass = 0; pass < 2 && pick < 0; ++pass)
      for (int i = 0; i < kVoices; ++i)
        if ((pass == 1 || !voices_[i].loop) && voices_[i].startedAt < best) {
          best = voices_[i].startedAt;
          pick = i;
        }
  }
  Voice& v = voices_[pick];
  v.generation = (v.generation + 1) & 0x00FFFFFFu;
  v.clip = clip;
  v.position = std::max(0.0, offset) * clip->frequency;
  v.gain = gain;
  v.pitch = pitch;
  v.loop = loop;
  v.playing = v.position < static_cast<double>(clip->samples().size()) || loop;
  if (loop) v.position = std::fmod(v.position, static_cast<double>(clip->samples().size()));
  v.paused = false;
  v.startedAt = ++starts_;
  return static_cast<VoiceId>(v.generation) * kVoices + pick;
}

void AudioMixer::Stop(VoiceId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Voice* v = Find(id)) {
    v->playing = false;
    v->clip = nullptr;
  }
}

void AudioMixer::SetParams(VoiceId id, float gain, float pitch) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Voice* v = Find(id)) {
    v->gain = gain;
    v->pitch = pitch;
  }
}

void AudioMixer::SetPaused(VoiceId id, bool paused) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Voice* v = Find(id)) v->paused = paused;
}

bool AudioMixer::IsPlaying(VoiceId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Voice* v = Find(id);
  return v && v->playing;
}

void AudioMixer::StopAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Voice& v : voices_) {
    v.playing = false;
    v.clip = nullptr;
  }
}

int AudioMixer::activeVoices() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const Voice& v : voices_) n += v.playing ? 1 : 0;
  return n;
}

void AudioMixer::Render(int16_t* out, int frames, int channels, int rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  RenderLocked(out, frames, channels, rate);
}

void AudioMixer::RenderLocked(int16_t* out, int frames, int channels, int rate) {
  constexpr int kBlock = 256;
  float acc[kBlock];
  for (int done = 0; done < frames; done += kBlock) {
    const int n = std::min(kBlock, frames - done);
    std::fill(acc, acc + n, 0.0f);
    for (Voice& v : voices_) {
      if (!v.playing || v.paused || !v.clip) continue;
      const std::vector<float>& s = v.clip->samples();
      const double len = static_cast<double>(s.size());
      // Linear interpolation between neighbouring samples; the pitch scales the step.
      const double step = std::max(0.0f, v.pitch) * static_cast<double>(v.clip->frequency) / rate;
      for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(v.position);
        const float frac = static_cast<float>(v.position - static_cast<double>(k));
        const float a = s[k];
        const float b = k + 1 < s.size() ? s[k + 1] : (v.loop ? s[0] : 0.0f);
        acc[i] += (a + (b - a) * frac) * v.gain;
        v.position += step;
        if (v.position >= len) {
          if (!v.loop) {
            v.playing = false;
            v.clip = nullptr;
            break;
          }
          v.position = std::fmod(v.position, len);
        }
      }
    }
    for (int i = 0; i < n; ++i) {
      const float x = std::clamp(acc[i], -1.0f, 1.0f);
      const auto sample = static_cast<int16_t>(std::lround(x * 32767.0f));
      for (int c = 0; c < channels; ++c) out[(done + i) * channels + c] = sample;
    }
  }
}

}  // namespace wl
