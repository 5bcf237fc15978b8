// Racing levels: two opponents released one second after "Go", live standings, no timer; the race
// is lost when an opponent reaches the finish first.
#include "game/Activation.h"
#include "game/ai/AIPath.h"
#include "game/ai/AIVehicle.h"
#include "game/ai/PositionManager.h"
#include "game/ai/VehicleInfo.h"
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/progress/DatabaseManager.h"
#include "game/progress/PrefKeys.h"
#include "game/race/GameManager.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/core/Application.h"
#include "platform/ui/Graphic.h"

namespace wl {

class RacingMode final : public RaceModeRules {
 public:
  // The standings number of the player's vehicle: the two opponents take 0 and 1.
  static constexpr int kPlayerVehicleNo = 2;
  // The player's own arrival makes one; more means an opponent was there first.
  static constexpr int kFinishersWhenFirst = 1;

  int number() const override { return RaceModeNumber(RaceMode::Racing); }

  bool HasStandings() const override { return true; }
  std::string_view BestRunPrefix() const override { return PrefKeys::BestRunRacingPrefix; }
  std::string_view BestTimePrefix() const override { return PrefKeys::BestTimeRacingPrefix; }
  // The player's place among the racers, once the standings list the player.
  bool Progress(const GameManager& gm, RaceProgress& out) const override {
    const PositionManager* pm = gm.positionManager.get();
    if (!pm) return false;
    static const std::string kPlace = "Place";
    out.total = static_cast<int>(pm->listOfCars.size());
    out.done = -1;
    for (int i = 0; i < out.total; ++i) {
      const VehicleInfo* info = pm->listOfCars[static_cast<size_t>(i)].vehicleInfo.get();
      if (info && info->isPlayerCar) out.done = i + 1;
    }
    out.caption = &Localized(loc::kCaptionPlace, kPlace);
    return out.done >= 0;
  }
  AutopilotCourse AutopilotTargets(const LevelInfo& level) const override {
    return {level.checkPointsForPosition.get(), true};
  }

  const std::vector<Prefab>* Levels(const GameManager& gm) const override { return &gm.racingLevelsPrefabs; }

  void BuildCourse(GameManager& gm) const override {
    gm.SpawnLevel(gm.racingLevelsPrefabs[static_cast<size_t>(gm.currentLevel)]);
    gm.ShowTimerBox(false);
    if (gm.levelInfo) SpawnOpponents(gm);
  }

  void StartRace(GameManager& gm) const override {
    if (!gm.levelInfo) return;
    for (auto& driver : gm.levelInfo->aiVehicles)
      if (driver) driver->SetEnabled(true);
  }

  // The finish ends the player's race whoever got there first; the outcome tells the two apart.
  // The bike counts once however many of its colliders touch the finish.
  void PlayerAtFinish(GameManager& gm) const override {
    RacingState& race = gm.racing();
    if (race.playerFinished) return;
    race.playerFinished = true;
    race.finishCounter += 1;
    Debug::Log("GameManager: the player reached the finish, " + std::to_string(race.finishCounter) + " of " +
               std::to_string(gm.levelInfo ? gm.levelInfo->aiVehicles.size() + 1 : 1));
    gm.MissionComplete();
  }
  bool LostBeforeFinish(const GameManager& gm) const override {
    return gm.racing().finishCounter > kFinishersWhenFirst;
  }

  int UnlockedLevels(const DatabaseManager& db) const override { return db.GetRacingLevelsUnlocked(); }
  void SetUnlockedLevels(DatabaseManager& db, int count) const override { db.SetRacingLevelsUnlocked(count); }

  // There are no checkpoints to tally: the panel says who finished first instead.
  void ShowFailureNotice(GameManager& gm) const override {
    SetActiveIfPresent(gm.finishAtText, true);
    if (gm.checkPointsText && gm.checkPointsText->transform()->parent())
      gm.checkPointsText->transform()->parent()->gameObject()->SetActive(false);
  }

 private:
  // Each opponent at its start pose on its path with its speed limit, then the standings entries:
  // the opponents in spawn order, then the player.
  static void SpawnOpponents(GameManager& gm) {
    LevelInfo& lv = *gm.levelInfo;
    const size_t n = lv.aiPlayersPrefabs.size();
    if (lv.aiPlayerPositions.size() < n || lv.aiPaths.size() < n || lv.forwardSpeeds.size() < n) {
      Debug::LogError("GameManager: racing level lists fewer start poses, paths or speeds than opponents");
      return;
    }
    lv.aiVehicles.assign(n, Ref<AIVehicle>());
    PositionManager* standings = gm.positionManager.get();
    for (size_t i = 0; i < n; ++i) {
      const Transform* pose = lv.aiPlayerPositions[i].get();
      GameObject* opponent = pose ? Instantiate(lv.aiPlayersPrefabs[i], pose->position(), pose->rotation())
                                  : Instantiate(lv.aiPlayersPrefabs[i]);
      if (!opponent) continue;
      auto* driver = opponent->GetComponent<AIVehicle>();
      lv.aiVehicles[i] = driver;
      if (driver && lv.aiPaths[i]) driver->StartOnPath(lv.aiPaths[i]->firstNode);
      auto* info = opponent->GetComponent<VehicleInfo>();
      if (info) info->AssignRacer(static_cast<int>(i));
      if (auto* vc = opponent->GetComponent<VehicleControl>()) vc->SetForwardSpeedLimit(lv.forwardSpeeds[i]);
      if (standings && info) standings->AddRacer(info);
    }
    auto* mine = gm.vehicleObj ? gm.vehicleObj->GetComponent<VehicleInfo>() : nullptr;
    if (standings && mine) standings->AddRacer(mine);
    if (mine) mine->AssignRacer(kPlayerVehicleNo);
  }
};

namespace {
const RacingMode kRules;
[[maybe_unused]] const bool kRegistered = RaceModeRules::Register(kRules);
}  // namespace

}  // namespace wl
