// Timed rewards: a list of rewards (a unit name and an amount each) sharing one cooldown. When the
// cooldown is over the player claims one entry; the claim event carries its index and the cooldown
// starts again. Stored: "TimedRewardsTime" (string, Unix seconds of the last claim). A clock set
// back before the last claim keeps the rewards closed until the cooldown has passed from it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Signal.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace wl {

struct TimedReward {
  WL_STRUCT(TimedReward)
  std::string unit;
  int reward = 0;
};

class TimedRewards : public Behaviour {
 public:
  WL_COMPONENT(TimedRewards, Behaviour)
  std::vector<TimedReward> rewards;
  int cooldownSeconds = 4 * 3600;
  std::vector<Ref<Button>> claimButtons;  // one per reward, shown while claimable
  Ref<Text> timerText;                    // "Next gift in 03:59:12" or "Gift ready"

  static Ref<TimedRewards> instance;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // Seconds until a claim is allowed (0 when one is allowed now).
  int64_t SecondsLeft() const;
  void ClaimReward(int index);

  // The reward record of the live list for an index; an empty record when there is none.
  static const TimedReward& GetReward(int index);

  // The claim event: listeners hear the index of the claimed reward in the list.
  static Signal<int>& ClaimEvent();

 private:
  void ShowState(int64_t left);
  int64_t lastClaim_ = -1;  // Unix seconds of the last claim, -1 for none
  int64_t shownLeft_ = -2;
  char timer_[96] = {};
  int shownTexts_ = -1;  // the catalogue generation the timer text was written in
};

}  // namespace wl
