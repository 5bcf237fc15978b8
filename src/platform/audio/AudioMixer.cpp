/*
 * Sums the playing voices into 16-bit output through one render routine, run by the device's
 * thread when a device is open and otherwise by the capture or a direct caller. Start hands out an
 * id through which the other voice calls reach their slot; once the slot is reused, the old id
 * does nothing. One mutex guards the voices and the buffer shared with the device's thread, so
 * slow work such as synthesis is kept outside it. A capture runs from BeginCapture through
 * repeated AdvanceCapture calls to EndCapture, which fills in the sizes that the header lacked.
 */
#include "platform/audio/AudioMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/core/Application.h"
#include "platform/core/Time.h"

namespace wl {

AudioMixer& AudioMixer::Get() {
  static AudioMixer m;
  return m;
}

namespace {
// An id is generation * kVoices + slot: with 64 voices, generation 3 in slot 5 gives 197, and 197
// % 64 = 5, 197 / 64 = 3.
int IndexOf(AudioMixer::VoiceId v) { return static_cast<int>(v % AudioMixer::kVoices); }
uint32_t GenerationOf(AudioMixer::VoiceId v) { return static_cast<uint32_t>(v / AudioMixer::kVoices); }
}  // namespace

// Callers hold the mutex and use the pointer only under it. A stopped voice is still found until
// Start reuses its slot and raises the generation, so finding one does not mean it is playing.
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
  // The static's initialiser runs once per process, so opening the device again does not repeat
  // the load.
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

// Each failure undoes the steps before it, so a later call can start afresh.
bool AudioMixer::OpenDevice(std::string& error) {
  if (open_) return true;
  QuietSoundLibrary();
  if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    // Remembers that the audio subsystem was started here; if something else had started it,
    // closing leaves it running.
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
  // The device may open at another rate or channel count than requested, so the mix follows what
  // it reports.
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
  // Hooked last, because the callback can run on the device's thread from here on and needs the
  // rate and channels already set.
  Mix_HookMusic(&AudioMixer::DeviceCallback, this);
  open_ = true;
  return true;
}

void AudioMixer::CloseDevice() {
  if (!open_) return;
  // Unhooked before closing, so the device stops calling into the mixer first.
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
  // Two bytes per sample: 4096 bytes of stereo make 1024 frames.
  const int frames = len / (2 * channels);
  auto* out = reinterpret_cast<int16_t*>(stream);
  m->RenderLocked(out, frames, channels, m->rate_ > 0 ? m->rate_ : 48000);
  if (!m->capture_ || channels != 2) return;
  const size_t n = static_cast<size_t>(frames) * 2;
  // A block that does not fit is dropped whole; growing the buffer would allocate in the callback.
  if (m->pulledUsed_ + n > m->pulled_.size()) {
    m->pulledOverflow_ = true;  // the main thread stalled for seconds; the gap is reported
    return;
  }
  std::copy(out, out + n, m->pulled_.begin() + static_cast<std::ptrdiff_t>(m->pulledUsed_));
  m->pulledUsed_ += n;
}

AudioMixer::VoiceId AudioMixer::Start(const AudioClip* clip, bool loop, float gain, float pitch, double offset,
                                      float pan) {
  // Asking for the samples may wait for their synthesis. Doing it before taking the lock keeps the
  // device's thread from waiting too, and later calls under the lock return at once.
  if (!clip || clip->samples().empty()) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  int pick = -1;
  for (int i = 0; i < kVoices && pick < 0; ++i)
    if (!voices_[i].playing) pick = i;
  if (pick < 0) {
    // All busy: the oldest voice that does not loop gives way, else the oldest of all.
    uint64_t best = UINT64_MAX;
    // The first pass considers one-shots only; the second runs only if every voice loops. `best`
    // is still at its maximum then, since it changes only together with `pick`.
    for (int pass = 0; pass < 2 && pick < 0; ++pass)
      for (int i = 0; i < kVoices; ++i)
        if ((pass == 1 || !voices_[i].loop) && voices_[i].startedAt < best) {
          best = voices_[i].startedAt;
          pick = i;
        }
  }
  Voice& v = voices_[pick];
  // A new generation makes ids from the slot's earlier use stale, so their owners cannot stop or
  // change this sound. It wraps within 24 bits.
  v.generation = (v.generation + 1) & 0x00FFFFFFu;
  v.clip = clip;
  // Seconds become clip samples: 0.5 s at 44100 is position 22050.
  v.position = std::max(0.0, offset) * clip->frequency;
  v.gain = gain;
  v.pitch = pitch;
  v.pan = std::clamp(pan, -1.0f, 1.0f);
  v.loop = loop;
  // A one-shot started past its end gets a valid id but does not play. A loop wraps instead: 3 s
  // into a 2 s clip starts at 1 s.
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

// A render in progress holds the lock, so new values are heard from the next one, without a ramp.
void AudioMixer::SetParams(VoiceId id, float gain, float pitch, float pan) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Voice* v = Find(id)) {
    v->gain = gain;
    v->pitch = pitch;
    v->pan = std::clamp(pan, -1.0f, 1.0f);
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

// Generations stay as they are, so old ids still resolve, to stopped voices, until their slots are
// reused.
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
  // Paused voices count too, as they keep their slots.
  for (const Voice& v : voices_) n += v.playing ? 1 : 0;
  return n;
}

void AudioMixer::Render(int16_t* out, int frames, int channels, int rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  RenderLocked(out, frames, channels, rate);
}

namespace {

// Linear up to half scale, then bending smoothly towards the ceiling, which no sum of voices
// passes (a hard clip would crackle, a compressor would pump).
float Limit(float x) {
  // The curve leaves the knee with slope 1, so there is no corner, and tanh stays within 1, so the
  // result stays within kCeiling. For example, 1.0 becomes 0.5 + 0.391 * tanh(1.278), about 0.835.
  constexpr float kKnee = 0.5f;
  constexpr float kRoom = AudioMixer::kCeiling - kKnee;
  const float a = std::fabs(x);
  if (a <= kKnee) return x;
  return std::copysign(kKnee + kRoom * std::tanh((a - kKnee) / kRoom), x);
}

// The limit keeps the value within about 29204 either way, so the cast cannot overflow.
int16_t ToSample(float x) { return static_cast<int16_t>(std::lround(Limit(x) * 32767.0f)); }

}  // namespace

// The caller must hold the mutex. Working in blocks of 256 frames keeps the sums in small stack
// arrays: 1024 frames take four rounds.
void AudioMixer::RenderLocked(int16_t* out, int frames, int channels, int rate) {
  constexpr int kBlock = 256;
  float accL[kBlock], accR[kBlock];
  for (int done = 0; done < frames; done += kBlock) {
    const int n = std::min(kBlock, frames - done);
    std::fill(accL, accL + n, 0.0f);
    std::fill(accR, accR + n, 0.0f);
    for (Voice& v : voices_) {
      if (!v.playing || v.paused || !v.clip) continue;
      const std::vector<float>& s = v.clip->samples();
      const double len = static_cast<double>(s.size());
      // Balance rather than constant power: a centred voice plays at its gain on both sides.
      const float gl = v.gain * std::min(1.0f, 1.0f - v.pan), gr = v.gain * std::min(1.0f, 1.0f + v.pan);
      // Linear interpolation between neighbouring samples; the pitch scales the step.
      const double step = std::max(0.0f, v.pitch) * static_cast<double>(v.clip->frequency) / rate;
      for (int i = 0; i < n; ++i) {
        // The position is below the clip's length here, which keeps s[k] in range; Start and the
        // wrap below see to that. At 10.25 the result is three quarters of sample 10 and one
        // quarter of sample 11.
        const auto k = static_cast<size_t>(v.position);
        const float frac = static_cast<float>(v.position - static_cast<double>(k));
        const float a = s[k];
        // After the last sample a loop blends into its first one, while a one-shot blends into
        // silence.
        const float b = k + 1 < s.size() ? s[k + 1] : (v.loop ? s[0] : 0.0f);
        const float x = a + (b - a) * frac;
        accL[i] += x * gl;
        accR[i] += x * gr;
        v.position += step;
        if (v.position >= len) {
          if (!v.loop) {
            v.playing = false;
            v.clip = nullptr;
            break;
          }
          // A remainder rather than one subtraction, since a single step may be longer than a very
          // short clip.
          v.position = std::fmod(v.position, len);
        }
      }
    }
    for (int i = 0; i < n; ++i) {
      int16_t* frame = out + static_cast<ptrdiff_t>(done + i) * channels;
      if (channels == 1) {
        // The average, not the sum, so a centred voice keeps its gain in mono.
        frame[0] = ToSample(0.5f * (accL[i] + accR[i]));
        continue;
      }
      frame[0] = ToSample(accL[i]);
      frame[1] = ToSample(accR[i]);
      for (int c = 2; c < channels; ++c) frame[c] = ToSample(0.5f * (accL[i] + accR[i]));
    }
  }
}

// ---- Capture ---------------------------------------------------------------------------------

namespace {

// Low byte first: 0x1234 is stored as 34 12.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

// A canonical 44-byte PCM header for 16-bit stereo.
void WavHeader(uint8_t (&h)[44], int rate, uint64_t frames) {
  // Four bytes per stereo frame, capped so that adding 36 below still fits in 32 bits.
  const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(frames * 4, 0xFFFFFFFFull - 36));
  std::copy_n("RIFF", 4, h);
  Put32(h + 4, 36 + data);
  std::copy_n("WAVEfmt ", 8, h + 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 2);
  Put32(h + 24, static_cast<uint32_t>(rate));
  Put32(h + 28, static_cast<uint32_t>(rate) * 4);
  Put16(h + 32, 4);
  Put16(h + 34, 16);
  std::copy_n("data", 4, h + 36);
  Put32(h + 40, data);
}

}  // namespace

bool AudioMixer::BeginCapture(const std::string& path, std::string& error) {
  if (capture_) return error = "the mix is already being written to " + capturePath_, false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return error = "cannot write the audio file " + path, false;
  uint8_t h[44];
  // Zero frames for now: the header holds the place, and EndCapture writes it again with the real
  // count.
  WavHeader(h, kCaptureRate, 0);
  if (std::fwrite(h, 1, sizeof h, f) != sizeof h) {
    std::fclose(f);
    return error = "cannot write the audio file " + path, false;
  }
  // Four seconds of what a device pulls between two frames: more than any stall worth recording.
  std::vector<int16_t> pulled(static_cast<size_t>(kCaptureRate) * 2 * 4), drain(pulled.size());
  std::lock_guard<std::mutex> lock(mutex_);
  capture_ = f;
  capturePath_ = path;
  captureFrames_ = 0;
  captureRate_ = open_ && rate_ > 0 ? rate_ : kCaptureRate;
  captureFailed_ = false;
  pulled_.swap(pulled);
  drain_.swap(drain);
  pulledUsed_ = 0;
  pulledOverflow_ = false;
  // A tenth of a second: 4800 stereo frames, 9600 samples.
  block_.assign(static_cast<size_t>(kCaptureRate) / 10 * 2, 0);
  return true;
}

void AudioMixer::WriteCapture(const int16_t* stereo, int frames) {
  if (!capture_ || frames <= 0) return;
  // Little-endian on disk, whatever the machine.
  uint8_t bytes[4 * 256];
  for (int done = 0; done < frames;) {
    const int n = std::min(256, frames - done);
    for (int i = 0; i < 2 * n; ++i) Put16(bytes + 2 * i, static_cast<uint16_t>(stereo[2 * done + i]));
    // A failed write is remembered for EndCapture, and the frames are counted regardless, so the
    // loop in AdvanceCapture still ends when the disk is full.
    if (std::fwrite(bytes, 4, static_cast<size_t>(n), capture_) != static_cast<size_t>(n)) captureFailed_ = true;
    done += n;
  }
  captureFrames_ += static_cast<uint64_t>(frames);
}

void AudioMixer::AdvanceCapture(int64_t clockTicks) {
  if (!capture_) return;
  if (open_) {
    // The device's thread renders; take what it pulled and write it with the lock let go.
    size_t used = 0;
    bool overflow = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Swapping takes no copying, so the device's thread is held up only briefly.
      pulled_.swap(drain_);
      used = pulledUsed_;
      overflow = pulledOverflow_;
      pulledUsed_ = 0;
      pulledOverflow_ = false;
    }
    WriteCapture(drain_.data(), static_cast<int>(used / 2));
    if (overflow) Debug::LogWarning("audio: the recording of the mix skipped a stall of the game");
    return;
  }
  // No device: the game clock decides how much has been heard.
  constexpr int64_t kTicksPerFrame = Time::kTicksPerSecond / kCaptureRate;
  // The total due since clock zero, not this frame's share, so rounding does not build up; a
  // negative clock counts as zero.
  const uint64_t due = static_cast<uint64_t>(std::max<int64_t>(0, clockTicks) / kTicksPerFrame);
  std::lock_guard<std::mutex> lock(mutex_);
  const int blockFrames = static_cast<int>(block_.size() / 2);
  while (captureFrames_ < due) {
    // A long gap is rendered in pieces: 10000 frames go as 4800, 4800 and 400.
    const int n = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(blockFrames), due - captureFrames_));
    RenderLocked(block_.data(), n, 2, kCaptureRate);
    WriteCapture(block_.data(), n);
  }
}

bool AudioMixer::EndCapture(std::string& error) {
  if (!capture_) return true;
  // With a device open the clock argument is not used; this collects what is still waiting in the
  // buffer.
  if (open_) AdvanceCapture(0);
  std::FILE* f = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    f = capture_;
    // Cleared under the lock, so the callback stops appending before the file is finished.
    capture_ = nullptr;
  }
  uint8_t h[44];
  WavHeader(h, captureRate_, captureFrames_);
  bool ok = !captureFailed_ && std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, f) == sizeof h;
  // fclose comes first in the expression, so the file is closed even after an earlier failure, and
  // a failed final flush is reported too.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) error = "writing the audio file " + capturePath_ + " failed";
  return ok;
}

}  // namespace wl
