// What the course reports to the controller: checkpoints, pickups, the finish, the warning about
// missing checkpoints, and the scene's water and race-end bindings.
#include "game/race/GameManager.h"

#include "game/Activation.h"
#include "game/progress/DatabaseManager.h"
#include "game/race/RaceSceneUtil.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/render/ParticleSystem.h"

namespace wl {

namespace {
constexpr int kCoinValue = 100;
constexpr int kFootballValue = 10;
constexpr float kWarningSeconds = 3.0f;
}  // namespace

void GameManager::CoinPick() {
  // Without a database nothing is credited, yet the event below still goes out with the full
  // value.
  if (auto* db = DatabaseManager::instance.get()) db->AddCoins(kCoinValue);
  events_.coinsPicked.Notify({RacePickup::Coin, kCoinValue});
}

void GameManager::FootballHit() {
  if (auto* db = DatabaseManager::instance.get()) db->AddCoins(kFootballValue);
  events_.coinsPicked.Notify({RacePickup::Football, kFootballValue});
}

// Only notifies listeners: unlike CoinPick and FootballHit, it adds nothing to the balance.
void GameManager::PickupPaid(RacePickup pickup, int coins) { events_.coinsPicked.Notify({pickup, coins}); }

void GameManager::DisableCoinAnim() { popups_.HideOldestCoinPopup(); }

void GameManager::DisableTenCoinAnim() { popups_.HideOldestFootballPopup(); }

void GameManager::CheckpointTaken() {
  checkPointCounter += 1;
  events_.checkpointTaken.Notify({checkPointCounter});
}

void GameManager::OpponentFinished() {
  // MissionComplete reads this same counter for the player's place in modes with standings.
  racing_.finishCounter += 1;
  events_.opponentFinished.Notify({racing_.finishCounter});
}

void GameManager::PositionCheckpointEntered(const Transform* checkpoint) {
  events_.positionCheckpointEntered.Notify({checkpoint});
}

// What reaching the line means depends on the mode, so its rules object decides.
void GameManager::PlayerReachedFinish() { Rules().PlayerAtFinish(*this); }

bool GameManager::IsAllCheckpointsCaptured() const {
  // With five waypoints the fifth capture makes this true; without level info the target is 0, so
  // a count of 0 already passes.
  return checkPointCounter >= (levelInfo ? race_scene::ChildCount(levelInfo->waypoints) : 0);
}

void GameManager::WarnUser() {
  SetActiveIfPresent(captureAllCheckpoints, true);
  // The call is made by name, so renaming DisableWarnUser means changing this string too.
  Invoke("DisableWarnUser", kWarningSeconds);
}

void GameManager::DisableWarnUser() { SetActiveIfPresent(captureAllCheckpoints, false); }

void GameManager::WaterEnter() {
  if (!waterEnterPS || !vehicleTransform) return;
  // The position is set once, before Play, so the effect starts where the vehicle is now; nothing
  // here makes it follow.
  waterEnterPS->transform()->SetPosition(vehicleTransform->position());
  waterEnterPS->Play();
}

void GameManager::DisableWaterDrops() { SetActiveIfPresent(waterDrops, false); }

// Sets a flag only; the clock keeps running and no outcome is decided here.
void GameManager::RaceEndTriggerEnter() { isRacingEnd = true; }

}  // namespace wl
