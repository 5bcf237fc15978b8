#include "packages/rewards/DailyRewards.h"

#include <cstdio>
#include <utility>

#include "packages/rewards/RewardKeys.h"
#include "packages/rewards/RewardsClock.h"
#include "platform/core/Application.h"
#include "platform/core/TextCatalog.h"
#include "platform/prefs/Prefs.h"

namespace wl {

WL_REGISTER_STRUCT(DailyRewardDay) {
  WL_FIELD(claimedMark);
  WL_FIELD(todayMark);
}

WL_REGISTER(DailyRewards) {
  WL_FIELD(days);
  WL_FIELD(claimButton);
  WL_FIELD(statusText);
  WL_FIELD(panel);
  WL_METHOD(ClaimPrize);
  WL_METHOD(Close);
  WL_METHOD(Refresh);
}

namespace {

void SetActive(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}

// The streak as stored: the last day claimed (0 when never or unreadable) and its date.
struct Streak {
  int lastDay = 0;
  int64_t lastDate = -1;
};
Streak ReadStreak() {
  Streak s;
  s.lastDay = Prefs::GetInt(RewardKeys::LastReward);
  s.lastDate = DailyRewards::ParseDay(Prefs::GetString(RewardKeys::LastRewardTime));
  if (s.lastDay < 1 || s.lastDay > DailyRewards::kDays || s.lastDate < 0) {
    if (Prefs::HasKey(RewardKeys::LastReward) || Prefs::HasKey(RewardKeys::LastRewardTime))
      if (s.lastDate < 0 && Prefs::HasKey(RewardKeys::LastRewardTime))
        Debug::LogWarning("daily rewards: the stored date is unreadable; the streak starts again");
    s = Streak{};
  }
  return s;
}
}  // namespace

std::string DailyRewards::FormatDay(int64_t day) {
  // Civil date of a day number (inverse of the clock's conversion).
  day += 719468;
  const int64_t era = (day >= 0 ? day : day - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(day - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y + (m <= 2)), m, d);
  return buf;
}

int64_t DailyRewards::ParseDay(const std::string& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return -1;
  if (y < 1970 || m < 1 || m > 12 || d < 1 || d > 31) return -1;
  // Days from the civil date, as the clock counts them.
  int64_t yy = y - (m <= 2);
  const int64_t era = yy / 400;
  const unsigned yoe = static_cast<unsigned>(yy - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t day = era * 146097 + static_cast<int64_t>(doe) - 719468;
  return FormatDay(day) == text ? day : -1;  // rejects dates such as 2024-02-31
}

int DailyRewards::ClaimableDay() const {
  const int64_t today = RewardsClock::LocalDay(RewardsClock::Now());
  const Streak s = ReadStreak();
  if (s.lastDate < 0) return 1;
  // A claim stored more than a day ahead was made while the clock was wrong (set forward, or a
  // rewards clock far in the future): the streak goes on with the next day's reward now.
  if (s.lastDate > today + RewardsClock::kFutureClaimSeconds / 86400) return s.lastDay % kDays + 1;
  if (today <= s.lastDate) return 0;  // taken today, or the clock was set back a little
  if (today == s.lastDate + 1) return s.lastDay % kDays + 1;
  return 1;  // a day was missed: the streak starts again
}

void DailyRewards::OnEnable() {
  Refresh();
  // The popup only asks for attention when there is a prize to take.
  if (GameObject* p = panel.get(); p && p != gameObject()) p->SetActive(ClaimableDay() != 0);
}

void DailyRewards::Refresh() {
  const int day = ClaimableDay();
  const Streak s = ReadStreak();
  // Days already taken in the running streak (none when it starts again today).
  const int taken = day == 0 ? s.lastDay : day - 1;
  for (int i = 0; i < static_cast<int>(days.size()); ++i) {
    SetActive(days[i].claimedMark, i < taken);
    SetActive(days[i].todayMark, i + 1 == day);
  }
  if (Button* b = claimButton.get()) b->interactable = day != 0;
  if (Text* t = statusText.get()) {
    static const std::string kReadyKey = "rewards.daily_ready", kReady = "Day {n} reward is ready";
    static const std::string kWaitKey = "rewards.come_back", kWait = "Come back tomorrow for the next reward";
    if (day == 0) {
      t->SetText(TextCatalog::Get(kWaitKey, kWait));
    } else {
      char number[16], text[128];
      std::snprintf(number, sizeof number, "%d", day);
      TextCatalog::Compose(text, sizeof text, TextCatalog::Get(kReadyKey, kReady), {{"{n}", number}});
      t->SetText(text);
    }
  }
}

void DailyRewards::ClaimPrize() {
  const int day = ClaimableDay();
  if (day == 0) {
    Debug::Log("daily rewards: today's reward was already taken");
    return;
  }
  const int64_t today = RewardsClock::LocalDay(RewardsClock::Now());
  // Stored before the prize is paid, so a second press can never claim the same day twice.
  Prefs::SetInt(RewardKeys::LastReward, day);
  Prefs::SetString(RewardKeys::LastRewardTime, FormatDay(today));
  Refresh();
  ClaimEvent().Notify(day);
  Close();
}

void DailyRewards::Close() {
  GameObject* p = panel.get();
  (p ? p : gameObject())->SetActive(false);
}

Signal<int>& DailyRewards::ClaimEvent() {
  static Signal<int> event;
  return event;
}

}  // namespace wl
