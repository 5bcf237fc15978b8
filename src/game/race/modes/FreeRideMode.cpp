// Free ride: the open course for 100 seconds; no levels, no finish worth the name, no opponents.
#include "game/progress/DatabaseManager.h"
#include "game/race/GameManager.h"
#include "game/race/RaceSceneUtil.h"
#include "game/race/modes/RaceModeRules.h"

namespace wl {

class FreeRideMode final : public RaceModeRules {
 public:
  static constexpr int kRideSeconds = 100;

  int number() const override { return RaceModeNumber(RaceMode::FreeRide); }

  bool HasCourse() const override { return false; }
  bool HasFreeCamera() const override { return true; }

  const std::vector<Prefab>* Levels(const GameManager&) const override { return nullptr; }

  void BuildCourse(GameManager& gm) const override {
    race_scene::PlaceAt(gm.vehicleTransform.get(), gm.freeModePos);
    if (gm.freeModePrefab) Instantiate(gm.freeModePrefab);
    gm.ShowTimerBox(true);
    gm.clock().timeLeft = kRideSeconds;
    gm.RemoveStandings();
  }
  void StartRace(GameManager& gm) const override { gm.clock().Start(); }
  // The developer key's completion advances the racing list: the rule names only the checkpoint mode's own.
  int UnlockedLevels(const DatabaseManager& db) const override { return db.GetRacingLevelsUnlocked(); }
  void SetUnlockedLevels(DatabaseManager& db, int count) const override { db.SetRacingLevelsUnlocked(count); }
  // The ride just closes: the vehicle stays and the cameras keep their last view.
  bool FailureShowsLevelEnd() const override { return false; }
};

namespace {
const FreeRideMode kRules;
[[maybe_unused]] const bool kRegistered = RaceModeRules::Register(kRules);
}  // namespace

}  // namespace wl
