/*
 * Runs one cooldown shared by a list of rewards and shows its countdown. SecondsLeft works from
 * the cached lastClaim_, and Update hands its answer to ShowState, which touches the buttons and
 * text only when something changed. ClaimReward restarts the cooldown, saves it and redraws before
 * listeners hear the index, which GetReward can turn into a record.
 */
#include "packages/rewards/TimedRewards.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "packages/rewards/RewardKeys.h"
#include "packages/rewards/RewardsClock.h"
#include "platform/core/Application.h"
#include "platform/core/TextCatalog.h"
#include "platform/prefs/Prefs.h"

namespace wl {

WL_REGISTER_STRUCT(TimedReward) {
  WL_FIELD(unit);
  WL_FIELD(reward);
}

WL_REGISTER(TimedRewards) {
  WL_FIELD(rewards);
  WL_FIELD(cooldownSeconds);
  WL_FIELD(claimButtons);
  WL_FIELD(timerText);
  WL_METHOD(ClaimReward);
}

Ref<TimedRewards> TimedRewards::instance;

namespace {

// Unix seconds of the last claim; -1 when never claimed or unreadable.
int64_t LastClaim() {
  if (!Prefs::HasKey(RewardKeys::TimedRewardsTime)) return -1;
  const std::string s = Prefs::GetString(RewardKeys::TimedRewardsTime);
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  // An empty text also leaves end at the terminator, so it needs its own test.
  if (s.empty() || !end || *end != '\0' || v < 0) {
    Debug::LogWarning("timed rewards: the stored claim time is unreadable; the rewards are open");
    return -1;
  }
  return v;
}
}  // namespace

void TimedRewards::Awake() {
  instance = this;
  lastClaim_ = LastClaim();
}

void TimedRewards::OnEnable() {
  lastClaim_ = LastClaim();
  // SecondsLeft is never negative, so -2 matches no real value and forces a full redraw.
  shownLeft_ = -2;
  ShowState(SecondsLeft());
}

int64_t TimedRewards::SecondsLeft() const {
  const int64_t last = lastClaim_;
  if (last < 0) return 0;
  const int64_t now = RewardsClock::Now();
  // A clock set back a little before the last claim counts the cooldown from the claim; a claim
  // stored more than a day ahead was made while the clock was wrong, and the gifts are ready.
  const int64_t elapsed = now - last;
  const int64_t cd = cooldownSeconds > 0 ? cooldownSeconds : 0;
  // This test must come before the next one, which would otherwise hold the gifts back for a full
  // cooldown. With a cooldown of 14400, elapsed -90000 gives 0, -60 gives 14400 and 60 gives
  // 14340.
  if (elapsed < -RewardsClock::kFutureClaimSeconds) return 0;
  if (elapsed < 0) return cd;
  return elapsed >= cd ? 0 : cd - elapsed;
}

void TimedRewards::Update() { ShowState(SecondsLeft()); }

void TimedRewards::ShowState(int64_t left) {
  if (left == shownLeft_ && shownTexts_ == TextCatalog::generation()) return;
  shownTexts_ = TextCatalog::generation();
  const bool ready = left == 0;
  // Buttons switch only when readiness flips; the -2 test covers a forced redraw with time left,
  // where both sides are false.
  if (ready != (shownLeft_ == 0) || shownLeft_ == -2)
    for (auto& b : claimButtons)
      if (Button* btn = b.get()) btn->gameObject()->SetActive(ready);
  shownLeft_ = left;
  if (Text* t = timerText.get()) {
    static const std::string kReadyKey = "rewards.gift_ready", kReady = "Gift ready";
    static const std::string kNextKey = "rewards.next_gift", kNext = "Next gift in {t}";
    if (ready) {
      std::snprintf(timer_, sizeof timer_, "%s", TextCatalog::Get(kReadyKey, kReady).c_str());
    } else {
      // The time goes where the language's pattern puts it; nothing here allocates.
      char time[32];
      // Hours are not wrapped at a day: 14340 gives 03:59:00 and 360000 gives 100:00:00.
      std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", static_cast<long long>(left / 3600),
                    static_cast<long long>(left / 60 % 60), static_cast<long long>(left % 60));
      TextCatalog::Compose(timer_, sizeof timer_, TextCatalog::Get(kNextKey, kNext), {{"{t}", time}});
    }
    t->text.assign(timer_);
  }
}

void TimedRewards::ClaimReward(int index) {
  if (index < 0 || index >= static_cast<int>(rewards.size())) {
    Debug::LogWarning("timed rewards: no reward " + std::to_string(index));
    return;
  }
  if (SecondsLeft() > 0) {
    Debug::Log("timed rewards: not ready yet");
    return;
  }
  lastClaim_ = RewardsClock::Now();
  // Stored before the event, so with a positive cooldown a listener that claims again is refused.
  Prefs::SetString(RewardKeys::TimedRewardsTime, std::to_string(lastClaim_));
  shownLeft_ = -2;
  ShowState(SecondsLeft());
  ClaimEvent().Notify(index);
}

const TimedReward& TimedRewards::GetReward(int index) {
  // Static, so the returned reference outlives the call; one into rewards lasts only until that
  // list changes.
  static const TimedReward none;
  TimedRewards* t = instance.get();
  if (!t || index < 0 || index >= static_cast<int>(t->rewards.size())) return none;
  return t->rewards[index];
}

Signal<int>& TimedRewards::ClaimEvent() {
  static Signal<int> event;
  return event;
}

}  // namespace wl
