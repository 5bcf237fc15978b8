/*
 * Maps a mode to its rules object and holds the finish rule used by modes that do not override it.
 */
#include "game/race/RaceModeRules.h"

#include "game/race/GameManager.h"

namespace wl {

// Each defined next to its mode's rules.
const RaceModeRules& FreeRideRules();
const RaceModeRules& CheckpointRules();
const RaceModeRules& RacingRules();

const RaceModeRules& RaceModeRules::For(RaceMode mode) {
  switch (mode) {
    case RaceMode::Checkpoints: return CheckpointRules();
    case RaceMode::Racing: return RacingRules();
    case RaceMode::FreeRide: break;
  }
  // Outside the switch, so a value that matches no case also gets free ride.
  return FreeRideRules();
}

void RaceModeRules::PlayerAtFinish(GameManager& gm) const {
  if (gm.IsAllCheckpointsCaptured())
    gm.MissionComplete();
  else
    gm.WarnUser();
}

}  // namespace wl
