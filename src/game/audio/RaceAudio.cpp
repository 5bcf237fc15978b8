// Gives every vehicle of a loaded scene its voice (the player's bike and each rival), and tells the
// voices when the race is over so the result panel ducks them.
#include <vector>

#include "game/audio/BikeVoice.h"
#include "game/race/GameManager.h"
#include "packages/vehicles/VehicleControl.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace wl {

namespace {

class RaceAudioSystem : public EngineSystem {
 public:
  int order() const override { return 85; }  // before the audio system hands the frame to the mixer

  void SceneLoaded(Scene&) override {
    BikeVoice::SetRaceOver(false);
    std::vector<Component*> found;
    for (const TypeInfo* type : {&TypeOf<VehiclePhysicsController>(), &TypeOf<VehicleControl>()}) {
      FindObjectsOfType(*type, found);
      for (Component* c : found) {
        GameObject* go = c->gameObject();
        if (!go || go->GetComponent<BikeVoice>()) continue;
        auto* voice = go->AddComponent<BikeVoice>();
        voice->player = go->GetComponent<VehiclePhysicsController>() != nullptr;
      }
    }
    GameManager* gm = GameManager::instance.get();
    if (gm && gm != events_) {
      events_ = gm;
      gm->events().finished.Subscribe(this, [](void*, const race::Finished&) { BikeVoice::SetRaceOver(true); });
      gm->events().failed.Subscribe(this, [](void*, const race::Failed&) { BikeVoice::SetRaceOver(true); });
    }
  }
  void SceneUnloading(Scene&) override {
    if (GameManager* gm = GameManager::instance.get(); gm && gm == events_) gm->events().Unsubscribe(this);
    events_ = nullptr;
  }

 private:
  const GameManager* events_ = nullptr;
};

[[maybe_unused]] const bool kRegistered = [] {
  static RaceAudioSystem system;
  Engine::Get().AddSystem(&system);
  return true;
}();

}  // namespace

}  // namespace wl
