// Practice from a gate: a restart of the checkpoint level with the bike placed at the gate before
// a chosen section, at the speed and heading the reference run had there, and every clock that
// counts from "Go" (the run, the ghosts, the coach) set to that moment. A practice run is marked
// as such on the race screen; it pays nothing, stores nothing, counts no achievement, and the race
// outcome does not run for it: its finish tells the time from the gate and restarts the level.
#pragma once

#include "game/race/RaceEvents.h"
#include "game/race/SinceGo.h"
#include "game/race/ghost/BestRun.h"
#include "platform/core/GameObject.h"

namespace wl {

class GameManager;
class Text;

struct PracticeStart {
  int mode = -1, level = -1;
  int gate = 0;               // gates already behind the bike (the section's first gate is gate - 1)
  float seconds = 0.0f;       // the reference run's time there
  GhostPose pose;             // where it was, heading
  float speed = 0.0f;         // metres a second along its heading
  float referenceEnd = 0.0f;  // the reference run's finish time
  bool againstCoach = false;  // the reference is the coach's run, not the best
};

class Practice : public Behaviour {
 public:
  WL_COMPONENT(Practice, Behaviour)
  Ref<GameObject> mark;  // "Practice" on the race screen
  Ref<Text> notice;      // the practice's end: its time from the gate
  float restartSeconds = 3.0f;

  bool practising = false;
  int fromGate = 0;
  float fromSeconds = 0.0f;

  // The start a practice of `section` (0: the start to gate 1) against `reference` uses; false
  // when the reference never reached that gate.
  static bool StartFor(const BestRun& reference, int section, PracticeStart& out);
  // Asks the next load of the race scene to be this practice.
  static void Request(const PracticeStart& start);
  // In a practice run, ends it instead of the race outcome; false outside one.
  static bool EndsRace(GameManager& gm, bool finished);

  void Start() override;
  void OnDestroy() override;

 private:
  void OnStarted(const race::Started&);
  Routine RestartLater();
  void End(bool finished);

  Ref<GameManager> race_;
  SinceGo sinceGo_;
  PracticeStart start_;
  WaitForSeconds wait_{3.0f};
};

}  // namespace wl
