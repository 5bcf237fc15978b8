// Free ride: the open course for 100 seconds; no levels, no finish worth the name, no opponents.
#include "game/progress/DatabaseManager.h"
#include "game/race/GameManager.h"
#include "game/race/RaceModeRules.h"
#include "game/race/RaceSceneUtil.h"

namespace wl {

class FreeRideMode final : public RaceModeRules {
 public:
  static constexpr int kRideSeconds = 100;

  RaceMode mode() const override { return RaceMode::FreeRide; }
  const std::vector<Prefab>* Levels(const GameManager&) const override { return nullptr; }

  void BuildCourse(GameManager& gm) const override {
    race_scene::PlaceAt(gm.vehicleTransform.get(), gm.freeModePos);
    if (gm.freeModePrefab) Instantiate(gm.freeModePrefab);
    gm.ShowTimerBox(true);
    gm.timeLeft = kRideSeconds;
    gm.RemoveStandings();
  }
  void StartRace(GameManager& gm) const override { gm.StartRaceTimer(); }
  // The developer key's completion advances the racing list: the rule names only the checkpoint mode's own.
  int UnlockedLevels(const DatabaseManager& db) const override { return db.GetRacingLevelsUnlocked(); }
  void SetUnlockedLevels(DatabaseManager& db, int count) const override { db.SetRacingLevelsUnlocked(count); }
  // The ride just closes: the vehicle stays and the cameras keep their last view.
  bool FailureShowsLevelEnd() const override { return false; }
};

const RaceModeRules& FreeRideRules() {
  static const FreeRideMode rules;
  return rules;
}

}  // namespace wl
