// Records the race for the theatre: every rider's pose at 10 Hz from "Go" (each sample blended
// between the frames around it), how much wake it throws, and the run's events. A race keeps its
// last 200 s, free ride its last two minutes (a ring). Everything is reserved when the race is set
// up, so a recording frame allocates nothing. It only reads the race: nothing it does reaches the
// physics, the store or the trace; a new best run's recording goes to a file of its own.
#pragma once

#include <string>
#include <vector>

#include "game/race/RaceEvents.h"
#include "game/race/SinceGo.h"
#include "game/race/ghost/BestRun.h"
#include "game/race/replay/Recording.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace wl {

class GameManager;
class GhostRace;

class ReplayRecorder : public Behaviour {
 public:
  WL_COMPONENT(ReplayRecorder, Behaviour)
  // Tells whether the finished run is the level's new best (its recording is then kept); found at
  // Start.
  Ref<GhostRace> ghostRace;

  bool recording = false;        // between "Go" and the end of the tail after the race end
  float recordedSeconds = 0.0f;  // seconds of poses held
  int riderCount = 0;

  // After the finish (or failure) the riders are followed this much longer, over the line.
  static constexpr float kTailSeconds = 3.0f;
  // Free ride keeps the last two minutes.
  static constexpr size_t kFreeRideSamples = 1201;

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // The recording so far, oldest sample first; false when nothing was recorded.
  bool Snapshot(Recording& out) const;
  // A rider hit something.
  void Contact(int rider);

  // The file a level's best run's recording is kept in (in the data folder).
  static std::string BestFile(int mode, int level);
  // The level's best run to watch: its recording, else (an old save, or a recording that does not
  // read, which logs one line) the stored best run's path alone. False when there is neither.
  static bool LoadBest(int mode, int level, int vehicle, Recording& out);
  // A best run's path as a recording of one rider: its gates at the splits, the finish at its time.
  static void FromBestRun(const BestRun& run, int mode, int level, int vehicle, Recording& out);

 private:
  void OnStarted(const race::Started&);
  void OnCheckpointTaken(const race::CheckpointTaken&);
  void OnPositionCheckpoint(const race::PositionCheckpointEntered&);
  void OnCoins(const race::CoinsPicked&);
  void OnOpponentFinished(const race::OpponentFinished&);
  void OnFinished(const race::Finished&);
  void OnFailed(const race::Failed&);

  ReplayPose PoseOf(const Transform* t, const ReplayPose& last) const;
  void Record(float seconds);
  void Event(ReplayEventKind kind, int rider, int value);
  void EndRun(ReplayOutcome outcome);
  void KeepBest();

  Ref<GameManager> race_;
  std::vector<Ref<Transform>> riders_;
  std::vector<int> vehicles_;
  // Per rider a ring of poses; taken_ counts every sample ever taken.
  std::vector<std::vector<ReplayPose>> ring_;
  size_t capacity_ = 0;
  size_t taken_ = 0;
  std::vector<ReplayEvent> events_;  // times since "Go"
  std::vector<ReplayPose> now_;      // this frame's poses
  std::vector<ReplayPose> last_;     // the last frame's
  float lastTime_ = 0.0f;
  SinceGo sinceGo_;
  float stopAt_ = -1.0f;
  ReplayOutcome outcome_ = ReplayOutcome::FreeRide;
  bool nitroOn_ = false;
  int gates_ = 0;
  int finishers_ = 0;
  int mode_ = 0;
  int level_ = 0;
};

// On each rider: tells the recorder of its contacts.
class ReplayContact : public Behaviour {
 public:
  WL_COMPONENT(ReplayContact, Behaviour)
  Ref<ReplayRecorder> recorder;
  int rider = 0;
  void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace wl
