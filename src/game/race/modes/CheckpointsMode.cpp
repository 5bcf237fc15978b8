// Checkpoint levels: every checkpoint in order, then the finish, before the level's time runs out.
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/progress/DatabaseManager.h"
#include "game/progress/PrefKeys.h"
#include "game/race/GameManager.h"
#include "game/race/RaceSceneUtil.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/modes/RaceModeRules.h"

namespace wl {

// Answers the race's questions about checkpoint levels. BuildCourse spawns the level and puts its
// time on the clock, and StartRace later sets that clock running. Progress sets the captured count
// against the children of the level's waypoints. Entering the finish is left to the base class,
// which completes the race only once the checkpoints are taken. The class holds no state, so one
// constant instance is enough.
class CheckpointsMode final : public RaceModeRules {
 public:
  int number() const override { return RaceModeNumber(RaceMode::Checkpoints); }

  bool HasGates() const override { return true; }
  std::string_view BestRunPrefix() const override { return PrefKeys::BestRunWaypointsPrefix; }
  std::string_view BestTimePrefix() const override { return PrefKeys::BestTimeWaypointsPrefix; }
  bool Progress(const GameManager& gm, RaceProgress& out) const override {
    // Static because out.caption is a pointer that may outlast this call.
    static const std::string kCheckpoints = "Checkpoints";
    out.done = gm.checkPointCounter;
    out.total = gm.levelInfo ? race_scene::ChildCount(gm.levelInfo->waypoints) : 0;
    out.caption = &Localized(loc::kCaptionCheckpoints, kCheckpoints);
    return true;
  }
  const std::string& LevelScreenHeading() const override {
    static const std::string kCheckpointLevels = "Checkpoint levels";
    return Localized(loc::kCheckpointLevels, kCheckpointLevels);
  }
  LevelScreenPicture LevelPicture() const override { return LevelScreenPicture::Career; }

  const std::vector<Prefab>* Levels(const GameManager& gm) const override { return &gm.levelsPrefabs; }

  void BuildCourse(GameManager& gm) const override {
    // currentLevel must already be a valid index into levelsPrefabs.
    gm.SpawnLevel(gm.levelsPrefabs[static_cast<size_t>(gm.currentLevel)]);
    // Read after the spawn, since the time belongs to the level just built; without level info it
    // is 0.
    gm.clock().timeLeft = gm.levelInfo ? gm.levelInfo->levelTime : 0;
    gm.RemoveStandings();
  }
  void StartRace(GameManager& gm) const override { gm.clock().Start(); }
  int UnlockedLevels(const DatabaseManager& db) const override { return db.GetWaypointsLevelsUnlocked(); }
  void SetUnlockedLevels(DatabaseManager& db, int count) const override { db.SetWaypointsLevelsUnlocked(count); }
};

namespace {
const CheckpointsMode kRules;
// Initialisers in one file run top to bottom, so kRules exists before its address is stored.
[[maybe_unused]] const bool kRegistered = RaceModeRules::Register(kRules);
}  // namespace

}  // namespace wl
