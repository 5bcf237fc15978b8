// Daily rewards: a panel of seven days, one claim per local calendar day. Claiming on the day
// after the last claim moves the streak on (day 7 is followed by day 1); missing a day starts
// again at day 1. A clock set back before the last claim allows no claim until the day after it.
// Stored: "LastReward" (int, the day last claimed, 1..7) and "LastRewardTime" (string, the local
// date of that claim as YYYY-MM-DD).
#pragma once

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Signal.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace wl {

struct DailyRewardDay {
  WL_STRUCT(DailyRewardDay)
  Ref<GameObject> claimedMark;  // shown on days already taken in this streak
  Ref<GameObject> todayMark;    // shown on the day that can be claimed now
};

class DailyRewards : public Behaviour {
 public:
  WL_COMPONENT(DailyRewards, Behaviour)
  static constexpr int kDays = 7;

  std::vector<DailyRewardDay> days;  // index 0 is day 1
  Ref<Button> claimButton;
  Ref<Text> statusText;
  // Hidden by Close and after a claim (default: this object). A child panel is also hidden
  // whenever the component is enabled with nothing to claim, and shown when there is.
  Ref<GameObject> panel;

  void OnEnable() override;

  // The day that can be claimed today (1..7), or 0 when today's prize was already taken.
  int ClaimableDay() const;
  void ClaimPrize();
  void Close();
  void Refresh();

  // The claim event: listeners hear the day number 1..7.
  static Signal<int>& ClaimEvent();

  // "YYYY-MM-DD" of a day number (days since 1970-01-01) and back; -1 for text that is no date.
  static std::string FormatDay(int64_t day);
  static int64_t ParseDay(const std::string& text);
};

}  // namespace wl
