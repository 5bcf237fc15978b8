// What the race paid and which rewarded video the player asked for: the coins picked up in the
// race, the level reward, their sum once counted up, and the offer a watched video pays.
#pragma once

namespace wl {

enum class RewardOffer : int { DoubleReward = 0, ExtraTime = 1 };

struct RaceOutcome {
  int levelEarning = 0;
  int coinsEarned = 0;
  int levelReward = 0;
  // A RewardOffer as its number, as the field has always been dumped.
  int currentReward = 0;
  // The double reward was paid (the panel's figures then end doubled, whenever the video came).
  bool doubled = false;

  void Choose(RewardOffer offer) { currentReward = static_cast<int>(offer); }
  bool Chose(RewardOffer offer) const { return currentReward == static_cast<int>(offer); }
};

}  // namespace wl
