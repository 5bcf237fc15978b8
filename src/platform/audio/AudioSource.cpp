/*
 * Keeps each source's playing state by the game clock and uses the mixer only to make it heard.
 * Play and PlayOneShot start mixer voices and keep their ids. Each frame BeginFrame advances the
 * enabled sources and ends what has run out, then EndFrame passes their current gain, pitch and
 * pan to those voices. The list of enabled sources holds plain pointers, so a source must leave it
 * before it dies.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Time.h"

namespace wl {

float AudioListener::volume = 1.0f;
bool AudioListener::pause = false;

WL_REGISTER(AudioListener) {}

WL_REGISTER(AudioSource) {
  WL_FIELD(clip);
  WL_FIELD(volume);
  WL_FIELD(pitch);
  WL_FIELD(panStereo);
  WL_FIELD(loop);
  WL_FIELD(playOnAwake);
  WL_FIELD(mute);
  WL_METHOD(Play);
  WL_METHOD(Stop);
  WL_METHOD(Pause);
  WL_METHOD(UnPause);
}

namespace {
std::vector<AudioSource*>& Enabled() {
  static std::vector<AudioSource*> v;
  return v;
}

// Far shorter than one sample, which lasts about 23 microseconds at 44100 per second.
constexpr double kEndSlack = 1e-7;  // seconds

// A copy of a kept-for-the-run object that is being removed as it loads stays silent.
bool GoingAway(const GameObject* go) {
  // Checks the object and each ancestor, since a parent's removal takes its children along.
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (t->gameObject()->destroyRequested()) return true;
  return false;
}
}  // namespace

void ReportSoundPlayed(std::string_view name) {
  auto& ev = EngineEvents::Get();
  // Leaves before the string is built when nobody listens.
  if (ev.soundPlayed.empty()) return;
  std::string n(name);
  for (auto& f : ev.soundPlayed) f(n);
}

const std::vector<AudioSource*>& AudioSource::enabledSources() { return Enabled(); }

// Silence is a gain of 0, not a pause: the clock and the voices run on, so sound returns further
// along. Volume 0.5 under a master of 0.8 gives 0.4.
float AudioSource::Gain() const {
  if (mute || AudioListener::pause) return 0.0f;
  return Mathf::Clamp01(volume) * Mathf::Clamp01(AudioListener::volume);
}

// Starts again from the beginning if already playing, and leaves one-shots alone. The old voice is
// stopped before the checks, so a refused Play also ends it.
void AudioSource::Play() {
  AudioClip* c = clip.get();
  AudioMixer& mx = AudioMixer::Get();
  mx.Stop(voice_);
  voice_ = -1;
  playing_ = false;
  const std::string who = gameObject() ? gameObject()->name() : std::string("?");
  if (!c || c->samples().empty()) return Debug::LogWarning("AudioSource on " + who + ": Play without a clip");
  if (!isActiveAndEnabled()) return Debug::LogWarning("AudioSource on " + who + ": cannot play while switched off");
  playing_ = true;
  paused_ = false;
  time_ = 0;
  // Advance measures against the clip that was started, even if `clip` is changed meanwhile.
  playing_clip_ = c;
  voice_ = mx.Start(c, loop, Gain(), pitch, 0.0, panStereo);
  ReportSoundPlayed(c->name());
}

void AudioSource::Stop() {
  AudioMixer& mx = AudioMixer::Get();
  mx.Stop(voice_);
  voice_ = -1;
  playing_ = false;
  paused_ = false;
  time_ = 0;
  for (const Shot& s : shots_) mx.Stop(s.voice);
  shots_.clear();
}

// Holds the clip only; one-shots play on.
void AudioSource::Pause() {
  if (!playing_) return;
  paused_ = true;
  AudioMixer::Get().SetPaused(voice_, true);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  AudioMixer::Get().SetPaused(voice_, false);
}

void AudioSource::PlayOneShot(AudioClip* c, float volumeScale, std::string_view reportAs) {
  if (!c || c->samples().empty()) {
    Debug::LogWarning("AudioSource on " + (gameObject() ? gameObject()->name() : std::string("?")) +
                      ": PlayOneShot without a clip");
    return;
  }
  if (!isActiveAndEnabled())
    return Debug::LogWarning("AudioSource on " + (gameObject() ? gameObject()->name() : std::string("?")) +
                             ": cannot play while switched off");
  const float scale = std::max(0.0f, volumeScale);
  AudioMixer::VoiceId v = AudioMixer::Get().Start(c, false, Gain() * scale, pitch, 0.0, panStereo);
  // The scale is kept apart from the gain so that Sync can apply it to later volume changes.
  // `remaining` is in clip time: one second at pitch 2 is used up in half a second.
  shots_.push_back({v, c, scale, static_cast<double>(c->length())});
  ReportSoundPlayed(reportAs.empty() ? std::string_view(c->name()) : reportAs);
}

void AudioSource::OnEnable() {
  // Room for overlapping one-shots (coin after coin), so playing them never allocates.
  if (shots_.capacity() < 16) shots_.reserve(16);
  // A second entry would advance the source twice a frame.
  if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
  if (playOnAwake && clip && !GoingAway(gameObject())) Play();
}

void AudioSource::OnDisable() {
  Stop();
  std::erase(Enabled(), this);
}

// Leaving the list here keeps the audio system from calling a destroyed source.
AudioSource::~AudioSource() {
  if (voice_ >= 0 || !shots_.empty()) Stop();
  std::erase(Enabled(), this);
}

void AudioSource::Advance(double dt) {
  const double speed = std::max(0.0f, pitch);
  if (playing_ && !paused_ && playing_clip_) {
    time_ += dt * speed;
    const double len = playing_clip_->length();
    // Frame times summed in floating point fall a hair short of whole seconds: allow for it.
    if (time_ >= len - kEndSlack) {
      // The remainder carries over: 2.01 s into a 2 s loop becomes 0.01 s. The length check avoids
      // a remainder by zero.
      if (loop && len > 0) {
        time_ = std::fmod(time_, len);
      } else {
        // Without a device the voice may never be rendered to its end, so this is what frees its
        // slot.
        AudioMixer::Get().Stop(voice_);
        voice_ = -1;
        playing_ = false;
        time_ = 0;
      }
    }
  }
  for (Shot& s : shots_) s.remaining -= dt * speed;
  auto ended = [](const Shot& s) { return s.remaining <= kEndSlack; };
  // Voices are stopped before the erase, which discards their ids.
  for (const Shot& s : shots_)
    if (ended(s)) AudioMixer::Get().Stop(s.voice);
  std::erase_if(shots_, ended);
}

void AudioSource::Sync() {
  AudioMixer& mx = AudioMixer::Get();
  const float g = Gain();
  if (voice_ >= 0) mx.SetParams(voice_, g, pitch, panStereo);
  for (const Shot& s : shots_) mx.SetParams(s.voice, g * s.scale, pitch, panStereo);
}

// ---- The system ------------------------------------------------------------------------------

AudioSystem& AudioSystem::Get() {
  static AudioSystem s;
  return s;
}

// The variable exists for its initialiser, which registers the system during static
// initialisation.
[[maybe_unused]] static const bool kAudioSystemRegistered = [] {
  Engine::Get().AddSystem(&AudioSystem::Get());
  return true;
}();

void AudioSystem::SceneLoaded(Scene&) { AudioClip::FinishPending(); }

void AudioSystem::EngineStarted() {
  // These are statics, so values left from an earlier start would otherwise carry over.
  AudioListener::volume = 1.0f;
  AudioListener::pause = false;
  if (Engine::Get().config().headless) return;
  std::string err;
  if (!AudioMixer::Get().OpenDevice(err)) Debug::LogWarning("audio: no sound device (" + err + "); playing silently");
}

void AudioSystem::EngineStopping() {
  // Must come before StopAll, or the last stretch would be recorded as silence, and before
  // CloseDevice, while the mixer still knows whether a device is supplying the sound.
  AudioMixer::Get().AdvanceCapture(Engine::Get().unscaledTicks());  // the last frame's sound
  AudioMixer::Get().StopAll();
  AudioMixer::Get().CloseDevice();
}

void AudioSystem::BeginFrame() {
  // Unscaled time, so slowing or stopping the game's time does not stretch sounds.
  const double dt = Time::ToSeconds(Engine::Get().unscaledDeltaTicks());
  // By index: nothing here enables or disables sources, but stay safe if a future hook does.
  auto& v = Enabled();
  for (size_t i = 0; i < v.size(); ++i) v[i]->Advance(dt);
}

void AudioSystem::EndFrame() {
  // Settings go first, so that a capture without a device renders this frame's share with them.
  for (AudioSource* s : Enabled()) s->Sync();
  // Only with --audio-out: the frame's share of the mix goes to the file.
  AudioMixer::Get().AdvanceCapture(Engine::Get().unscaledTicks());
}

}  // namespace wl
