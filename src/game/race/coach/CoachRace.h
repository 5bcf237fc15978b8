// The coach: the autopilot's own run of the level (recorded once per level by tools/record-coach
// into assets/data/coach.json), replayed as a ghost of its own labelled "Coach" in step with the
// race clock, and its line drawn on the water as a fading trail ahead of the bike. Only with the
// "Coach" setting on; off, nothing of it is made.
#pragma once

#include <string>

#include "game/race/RaceEvents.h"
#include "game/race/SinceGo.h"
#include "game/race/ghost/BestRun.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace wl {

class GameManager;
class GhostRider;
class LineRenderer;
class RaceModeRules;

// The coach's run of a level from the recorded table; false with the reason when there is none
// or it does not read.
bool LoadCoachRun(const RaceModeRules& rules, int level, BestRun& out, std::string& why);

class CoachRace : public Behaviour {
 public:
  WL_COMPONENT(CoachRace, Behaviour)
  Prefab coachPrefab;
  Ref<LineRenderer> trail;
  int marks = 24;            // points of the trail
  float markSeconds = 0.3f;  // of the coach's run between two points
  float trailLead = 3.0f;    // metres ahead of the bike the trail starts, clear of the arrow
  float trailLift = 0.08f;   // above the water surface
  float labelNear = 12.0f;   // metres from the bike within which the "Coach" label hides

  bool coaching = false;  // the coach rides this race
  int trailFrom = 0;      // the coach's sample nearest the bike
  Ref<GhostRider> coach;
  std::string recordedRun;  // KeepRun's encoded run (for tools/record-coach)

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // Encodes this race's run of the player's bike (the autopilot's, when it drives) into
  // recordedRun, once the race is over.
  void KeepRun();

  const BestRun& run() const { return run_; }

 private:
  void OnStarted(const race::Started&);
  void OnEnded();
  void OnFinished(const race::Finished&) { OnEnded(); }
  void OnFailed(const race::Failed&) { OnEnded(); }
  void DrawTrail();

  Ref<GameManager> race_;
  BestRun run_;
  SinceGo sinceGo_;
  bool riding_ = false;
  Ref<GameObject> label_;
};

}  // namespace wl
