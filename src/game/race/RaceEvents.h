// What happens during a race, told to whoever listens (the race screen, the achievement rules,
// tests, the best run's ghost and split times) instead of components writing one another's fields.
// Each event is a Signal (fixed slots, so subscribing and notifying never allocate).
#pragma once

#include "platform/core/Signal.h"

namespace wl {

class Transform;

// What paid coins on the course.
enum class RacePickup : int { Coin, Football, Gift, Chest };

// What a payment at the race end was for.
enum class RaceReward : int { LevelReward, DoubleReward, ExtraTime };

namespace race {

// "Go": the race screen is up and the clock of the run starts.
struct Started {};
struct CheckpointTaken {
  int taken;  // checkpoints taken so far, this one included
};
// The player's vehicle entered a position checkpoint (racing levels), in or out of order.
struct PositionCheckpointEntered {
  const Transform* checkpoint;
};
struct CoinsPicked {
  RacePickup pickup;
  int coins;
};
struct OpponentFinished {
  int finishers;  // vehicles at the finish so far, this opponent included
};
struct Finished {
  int level;
  int unlockedLevels;  // the mode's unlocked count after the unlock step
};
struct Failed {
  int level;
};
// The player's bike crossed the finish line, before the outcome's own events.
struct CrossedLine {
  int place;   // 1 for the first over the line; 0 where there are no standings
  int racers;  // in the standings, the player included (1 without standings)
  bool won;    // the race completes (racing: nobody finished first)
};
struct RewardPaid {
  RaceReward reward;
  int coins;  // 0 for the extra time
};
struct PlayTimeCounted {
  int seconds;       // added by this count
  int totalSeconds;  // the lifetime total after it
};
struct EarningsCounted {
  int coins;  // the race's earnings towards the lifetime total
};

}  // namespace race

// Every race event of one race scene.
struct RaceEvents {
  Signal<race::Started> started;
  Signal<race::CheckpointTaken> checkpointTaken;
  Signal<race::PositionCheckpointEntered> positionCheckpointEntered;
  Signal<race::CoinsPicked> coinsPicked;
  Signal<race::OpponentFinished> opponentFinished;
  Signal<race::Finished> finished;
  Signal<race::Failed> failed;
  Signal<race::CrossedLine> crossedLine;
  Signal<race::RewardPaid> rewardPaid;
  Signal<race::PlayTimeCounted> playTimeCounted;
  Signal<race::EarningsCounted> earningsCounted;

  void Unsubscribe(const void* listener) {
    started.Unsubscribe(listener);
    checkpointTaken.Unsubscribe(listener);
    positionCheckpointEntered.Unsubscribe(listener);
    coinsPicked.Unsubscribe(listener);
    opponentFinished.Unsubscribe(listener);
    finished.Unsubscribe(listener);
    failed.Unsubscribe(listener);
    crossedLine.Unsubscribe(listener);
    rewardPaid.Unsubscribe(listener);
    playTimeCounted.Unsubscribe(listener);
    earningsCounted.Unsubscribe(listener);
  }
};

}  // namespace wl
