// Racing one's own best on checkpoint and racing levels: records this run (time, split at each
// gate, the path at 10 Hz from "Go"), replays the stored best run as a ghost in step with the race
// clock, shows the split against the best at each gate, fills the result panel's time, best,
// difference and "New best", and stores the run when it beats the best. It hears the race only
// through its controller's RaceEvents.
#pragma once

#include "game/race/RaceEvents.h"
#include "game/race/SinceGo.h"
#include "game/race/ghost/BestRun.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace wl {

class GameManager;

class Text;
class GhostRider;

class GhostRace : public Behaviour {
 public:
  WL_COMPONENT(GhostRace, Behaviour)
  Prefab ghostPrefab;
  // The split notice on the race screen and how long it stays.
  Ref<Text> splitText;
  float splitSeconds = 2.5f;
  Color aheadColor{0.35f, 1.0f, 0.45f, 1.0f};
  Color behindColor{1.0f, 0.35f, 0.3f, 1.0f};
  Color evenColor = Color::white();
  // The result panel.
  Ref<Text> runTimeText;
  Ref<Text> bestTimeText;
  Ref<Text> bestDiffText;
  Ref<GameObject> newBestMark;
  Ref<GameObject> assistedBestMark;  // beside the best: it was set with an assist on

  bool racing = false;    // between "Go" and the race end
  float runTime = 0.0f;   // seconds since "Go"
  int gatesPassed = 0;    // gates of this run so far, in course order
  float bestTime = 0.0f;  // the stored best run's time; 0 without one
  bool newBest = false;   // this run beat the best (or there was none)
  Ref<GhostRider> ghost;

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // The stored best run, as loaded at set-up (empty without one).
  const BestRun& best() const { return best_; }
  // The run the ghost replays and the splits are told against: the stored best, or a friend's
  // code chosen for this level (then labelled over the ghost); nullptr for none.
  const BestRun* raced() const { return raced_; }
  const BestRun& run() const { return run_; }

 private:
  void OnStarted(const race::Started&);
  void OnCheckpointTaken(const race::CheckpointTaken&);
  void OnPositionCheckpoint(const race::PositionCheckpointEntered&);
  void OnFinished(const race::Finished&);
  void OnFailed(const race::Failed&);

  GhostPose VehiclePose() const;
  void Split(float seconds);
  void Record(float seconds);
  void EndRun();
  void ShowResult(float seconds);
  void ShowDifference(Text* label, float seconds);

  // The controller whose events it hears, from Start on.
  Ref<GameManager> race_;
  bool hasBest_ = false;
  std::string key_;
  std::string timeKey_;
  bool hasBestTime_ = false;
  bool bestAssisted_ = false;  // the stored best time was set with an assist on
  BestRun best_;
  BestRun run_;
  BestRun friend_;
  const BestRun* raced_ = nullptr;
  bool shapes_ = false;  // the colour-blind-safe palette: a split's shape before its sign
  SinceGo sinceGo_;
  GhostPose lastPose_;
  float lastTime_ = 0.0f;
  float splitHideAt_ = -1.0f;
  Ref<Transform> nextPositionCheckpoint_;
};

}  // namespace wl
