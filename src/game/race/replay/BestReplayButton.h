// The level screen's "Replay": shown when the level last chosen in the current mode has a stored
// best run, it opens the game scene straight into the theatre on that run.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace wl {

class Text;

class BestReplayButton : public Behaviour {
 public:
  WL_COMPONENT(BestReplayButton, Behaviour)
  Ref<GameObject> button;
  Ref<Text> levelText;  // "#3": the level whose best it plays

  int level = -1;  // the level it plays, -1 when there is none to play

  void OnEnable() override;
  void WatchBest();
};

}  // namespace wl
