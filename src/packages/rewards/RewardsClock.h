// The wall clock the rewards package reads: Unix seconds and the local calendar day. A fixed
// start ("rewardsClock" setting, Unix seconds) makes runs reproducible; play time then moves it on.
#pragma once

#include <cstdint>
#include <string>

namespace wl {

class RewardsClock {
 public:
  // Seconds since 1970-01-01 UTC.
  static int64_t Now();
  // The local calendar day of a moment, as days since 1970-01-01.
  static int64_t LocalDay(int64_t unixSeconds);
  // Tests: fix the clock at a moment (play time no longer moves it); Clear goes back to the
  // setting or the system clock.
  static void Set(int64_t unixSeconds);
  static void Clear();
  // The "rewardsClock" setting: decimal Unix seconds up to the last second of the year 9999.
  // Anything else is refused (logged once) and the system clock serves.
  static constexpr int64_t kLatestSetting = 253402300799;
  static bool ParseSetting(const std::string& text, int64_t& unixSeconds);
  // A stored claim further ahead of the clock than this means the clock was wrong then.
  static constexpr int64_t kFutureClaimSeconds = 86400;
};

}  // namespace wl
