// Checkpoint levels: every checkpoint in order, then the finish, before the level's time runs out.
#include "game/progress/DatabaseManager.h"
#include "game/race/GameManager.h"
#include "game/race/LevelInfo.h"
#include "game/race/RaceModeRules.h"

namespace wl {

// Holds no state of its own: everything it changes belongs to the GameManager passed in, so one
// constant object can serve every race.
class CheckpointMode final : public RaceModeRules {
 public:
  RaceMode mode() const override { return RaceMode::Checkpoints; }
  const std::vector<Prefab>* Levels(const GameManager& gm) const override { return &gm.levelsPrefabs; }

  void BuildCourse(GameManager& gm) const override {
    // Awake has already checked currentLevel against this same list. SpawnLevel also sets
    // levelInfo, so it must come before the time limit is read.
    gm.SpawnLevel(gm.levelsPrefabs[static_cast<size_t>(gm.currentLevel)]);
    gm.timeLeft = gm.levelInfo ? gm.levelInfo->levelTime : 0;
    gm.RemoveStandings();
  }
  void StartRace(GameManager& gm) const override { gm.StartRaceTimer(); }
  int UnlockedLevels(const DatabaseManager& db) const override { return db.GetWaypointsLevelsUnlocked(); }
  void SetUnlockedLevels(DatabaseManager& db, int count) const override { db.SetWaypointsLevelsUnlocked(count); }
};

// Built on the first call and kept until the program ends, so callers may hold the reference.
const RaceModeRules& CheckpointRules() {
  static const CheckpointMode rules;
  return rules;
}

}  // namespace wl
