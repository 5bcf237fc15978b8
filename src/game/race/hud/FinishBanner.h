// The moment at the finish line: a "Finish" banner with the place (racing levels), the race screen
// gone, and a short slow motion on the crossing. The slow motion runs on the game clock and is
// given back before the result panel; a win sets off fireworks; it only ever undoes its own time scale, so a pause or
// any other change of the time scale made meanwhile stands. Listens to its race controller's events.
#pragma once

#include "game/race/RaceEvents.h"
#include "platform/core/GameObject.h"

namespace wl {

class GameManager;
class Text;

class FinishBanner : public Behaviour {
 public:
  WL_COMPONENT(FinishBanner, Behaviour)
  Ref<GameObject> banner;  // hidden until the line; hides itself when a result panel shows
  Ref<Text> placeText;     // "1st of 3"; hidden without standings
  // Set off on a win, beyond the bike as the race end camera sees it (which looks back at it).
  Ref<GameObject> fireworks;
  float fireworksBehind = 30.0f;  // metres behind the bike, along its heading
  float fireworksDrop = 12.0f;    // metres below the water line, so its bursts open low in view
  float slowScale = 0.35f;
  float slowSeconds = 0.25f;  // of game time, so 0.25 / 0.35 s of play

  bool slowMotion = false;  // the time scale is this banner's slow one

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  void OnCrossedLine(const race::CrossedLine& e);

 private:
  Routine SlowMotion();
  void EndSlowMotion();
  void SetOffFireworks();

  Ref<GameManager> race_;
  bool shown_ = false;
};

}  // namespace wl
