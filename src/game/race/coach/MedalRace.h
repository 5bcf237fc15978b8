// The medal of a finished run: which medal it earned against the level's medal times, the result
// panel's line ("Silver — 1.4 s to gold"), and the level's stored medal raised, inside the outcome's
// store batch so it reaches the store in the same commit as the unlock and the best run.
#pragma once

#include "game/race/RaceEvents.h"
#include "game/race/SinceGo.h"
#include "platform/core/GameObject.h"

namespace wl {

class GameManager;
class Text;

class MedalRace : public Behaviour {
 public:
  WL_COMPONENT(MedalRace, Behaviour)
  Ref<Text> medalText;  // the complete panel's medal line

  int medal = 0;        // this run's medal (0 none … 3 gold), set at the finish
  int storedMedal = 0;  // the level's stored medal after the finish (the stored int)

  void Start() override;
  void OnDestroy() override;

 private:
  void OnStarted(const race::Started&);
  void OnFinished(const race::Finished&);

  Ref<GameManager> race_;
  SinceGo sinceGo_;
};

}  // namespace wl
