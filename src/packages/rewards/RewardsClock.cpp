/*
 * Supplies the time in Unix seconds and turns a moment into a local day number. Now takes the
 * first source that answers: the moment held in g_fixed, then the parsed setting plus unscaled
 * play time, then the system clock. LocalDay reads no clock itself, so callers pass it a moment,
 * usually the one from Now.
 */
#include "packages/rewards/RewardsClock.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/core/Application.h"
#include "platform/core/InputFiles.h"
#include "platform/core/Time.h"

namespace wl {

namespace {
std::optional<int64_t> g_fixed;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts the year from March, so a leap day comes last: 1970-01-01 becomes month index 10 of
  // 1969, doy 306 and doe 135080 in era 4, which gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
}  // namespace

bool RewardsClock::ParseSetting(const std::string& text, int64_t& unixSeconds) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
  // The end check refuses trailing text such as 12x; unixSeconds is written only on success.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < 0 || v > kLatestSetting)
    return false;
  unixSeconds = v;
  return true;
}

int64_t RewardsClock::Now() {
  if (g_fixed) return *g_fixed;
  const std::string start = Application::Setting("rewardsClock");
  if (!start.empty()) {
    int64_t v = 0;
    if (ParseSetting(start, v)) return v + static_cast<int64_t>(Time::unscaledTime());
    // Keeps the last refused text, as Now may run every frame.
    static std::string warned;
    if (warned != start) {
      warned = start;
      Debug::LogWarning("rewards: the rewardsClock setting '" + ShownValue(start, 40) +
                        "' is not Unix seconds from 0 to 253402300799; using the system clock");
    }
  }
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int64_t RewardsClock::LocalDay(int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  // Falls back to the UTC day when the conversion fails.
  if (!localtime_r(&t, &tm)) return unixSeconds / 86400;
  return DaysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday));
}

void RewardsClock::Set(int64_t unixSeconds) { g_fixed = unixSeconds; }
void RewardsClock::Clear() { g_fixed.reset(); }

}  // namespace wl
