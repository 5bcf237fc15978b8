// What happens during a race, told to whoever listens (the race screen, the achievement rules,
// tests, the best run's ghost and split times) instead of components writing one another's fields.
// Listeners are plain function pointers in fixed slots, so subscribing and notifying never allocate.
#pragma once

#include <array>
#include <cstddef>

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

// One kind of event and its listeners, in the order they subscribed.
template <typename Event, std::size_t Capacity = 8>
class RaceSignal {
 public:
  using Handler = void (*)(void* listener, const Event& event);

  // False when every slot is taken; the listener then hears nothing.
  bool Subscribe(void* listener, Handler handler) {
    if (count_ == Capacity || !handler) return false;
    slots_[count_++] = Slot{listener, handler};
    return true;
  }
  // A member function of a listener object: Subscribe<&Hud::OnCoins>(&hud).
  template <auto Method, typename Listener>
  bool Subscribe(Listener* listener) {
    return Subscribe(listener, [](void* l, const Event& e) { (static_cast<Listener*>(l)->*Method)(e); });
  }
  // Drops every subscription of a listener.
  void Unsubscribe(const void* listener) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i)
      if (slots_[i].listener != listener) slots_[kept++] = slots_[i];
    count_ = kept;
  }
  // Listeners must not subscribe or unsubscribe from inside a notification.
  void Notify(const Event& event) const {
    for (std::size_t i = 0; i < count_; ++i) slots_[i].handler(slots_[i].listener, event);
  }
  std::size_t size() const { return count_; }

 private:
  struct Slot {
    void* listener = nullptr;
    Handler handler = nullptr;
  };
  std::array<Slot, Capacity> slots_{};
  std::size_t count_ = 0;
};

// Every race event of one race scene.
struct RaceEvents {
  RaceSignal<race::Started> started;
  RaceSignal<race::CheckpointTaken> checkpointTaken;
  RaceSignal<race::PositionCheckpointEntered> positionCheckpointEntered;
  RaceSignal<race::CoinsPicked> coinsPicked;
  RaceSignal<race::OpponentFinished> opponentFinished;
  RaceSignal<race::Finished> finished;
  RaceSignal<race::Failed> failed;
  RaceSignal<race::RewardPaid> rewardPaid;
  RaceSignal<race::PlayTimeCounted> playTimeCounted;
  RaceSignal<race::EarningsCounted> earningsCounted;

  void Unsubscribe(const void* listener) {
    started.Unsubscribe(listener);
    checkpointTaken.Unsubscribe(listener);
    positionCheckpointEntered.Unsubscribe(listener);
    coinsPicked.Unsubscribe(listener);
    opponentFinished.Unsubscribe(listener);
    finished.Unsubscribe(listener);
    failed.Unsubscribe(listener);
    rewardPaid.Unsubscribe(listener);
    playTimeCounted.Unsubscribe(listener);
    earningsCounted.Unsubscribe(listener);
  }
};

}  // namespace wl
