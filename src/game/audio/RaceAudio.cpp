// Gives every vehicle of a loaded scene its voice (the player's bike and each rival), tells the
// voices when the race is over so the result panel ducks them, and plays the race's own cues:
// "Go", the warning of a missed gate and the fanfare of a lost race (the win has its jingle).
#include <string>
#include <vector>

#include "game/audio/BikeVoice.h"
#include "game/race/GameManager.h"
#include "game/race/hud/MissedGate.h"
#include "packages/vehicles/VehicleControl.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace wl {

namespace {

const AudioClip* Cue(const char* name) {
  std::string err;
  auto* c = static_cast<AudioClip*>(AssetRegistry::Load("AudioClip", name, err));
  if (!c) Debug::LogError("race audio: no sound " + std::string(name) + " (" + err + ")");
  return c;
}

// Straight on the mixer, like the bikes: the trace of named clips stays the game's.
void PlayCue(const AudioClip* clip, float level) {
  if (!clip || AudioListener::pause) return;
  AudioMixer::Get().Start(clip, false, level * Mathf::Clamp01(AudioListener::volume) * BikeVoice::effectsVolume, 1.0f);
}

class RaceAudioSystem : public EngineSystem {
 public:
  int order() const override { return 85; }  // before the audio system hands the frame to the mixer

  void EngineStarted() override {
    go_ = Cue("go");
    missed_ = Cue("gateWarning");
    lost_ = Cue("raceLost");
  }

  void EndFrame() override {
    // The missed-gate notice going up is heard as well as seen.
    const bool missed = gate_ && gate_->gateMissed;
    if (missed && !wasMissed_) PlayCue(missed_, 0.4f);
    wasMissed_ = missed;
  }

  void SceneLoaded(Scene&) override {
    BikeVoice::SetRaceOver(false);
    gate_ = FindObjectOfType<MissedGate>();
    wasMissed_ = false;
    std::vector<Component*> found;
    // A headless run that does not record its mix hears nothing: its bikes get no voices.
    const bool unheard = Application::headless() && !AudioMixer::Get().capturing();
    for (const TypeInfo* type : {&TypeOf<VehiclePhysicsController>(), &TypeOf<VehicleControl>()}) {
      FindObjectsOfType(*type, found);
      for (Component* c : found) {
        GameObject* go = c->gameObject();
        if (unheard || !go || go->GetComponent<BikeVoice>()) continue;
        auto* voice = go->AddComponent<BikeVoice>();
        voice->player = go->GetComponent<VehiclePhysicsController>() != nullptr;
      }
    }
    GameManager* gm = GameManager::instance.get();
    if (gm && gm != events_) {
      events_ = gm;
      gm->events().started.Subscribe(
          this, [](void* self, const race::Started&) { PlayCue(static_cast<RaceAudioSystem*>(self)->go_, 0.4f); });
      gm->events().finished.Subscribe(this, [](void*, const race::Finished&) { BikeVoice::SetRaceOver(true); });
      gm->events().failed.Subscribe(this, [](void* self, const race::Failed&) {
        BikeVoice::SetRaceOver(true);
        PlayCue(static_cast<RaceAudioSystem*>(self)->lost_, 0.45f);
      });
    }
  }
  void SceneUnloading(Scene&) override {
    if (GameManager* gm = GameManager::instance.get(); gm && gm == events_) gm->events().Unsubscribe(this);
    events_ = nullptr;
    gate_.reset();
  }

 private:
  const GameManager* events_ = nullptr;
  Ref<MissedGate> gate_;
  bool wasMissed_ = false;
  const AudioClip *go_ = nullptr, *missed_ = nullptr, *lost_ = nullptr;
};

[[maybe_unused]] const bool kRegistered = [] {
  static RaceAudioSystem system;
  Engine::Get().AddSystem(&system);
  return true;
}();

}  // namespace

}  // namespace wl
