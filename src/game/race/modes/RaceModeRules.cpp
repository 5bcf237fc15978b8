/*
 * Keeps the table that leads from a stored mode number to its rules, and holds the defaults a mode
 * may override. Each mode enters itself through Register during static initialisation; afterwards
 * Find gives the plain lookup and For adds the fallback to free ride.
 */
#include "game/race/modes/RaceModeRules.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/race/GameManager.h"
#include "game/race/course/LevelInfo.h"

namespace wl {

namespace {

// Stored numbers run from 0; the table has room for more modes than there are.
constexpr int kMaxModes = 8;

// A local static is built on first use, so the table is ready for the first Register call
// whichever file's initialisers run first.
std::array<const RaceModeRules*, kMaxModes>& Table() {
  static std::array<const RaceModeRules*, kMaxModes> table{};
  return table;
}

// Prefix "Best" and level 3 would give "Best3"; an empty prefix gives an empty key, not a bare
// "3".
std::string Key(std::string_view prefix, int level) {
  return prefix.empty() ? std::string() : std::string(prefix) + std::to_string(level);
}

}  // namespace

bool RaceModeRules::Register(const RaceModeRules& rules) {
  const int n = rules.number();
  // Registration runs in static initialisers, before any log exists.
  if (n < 0 || n >= kMaxModes || Table()[static_cast<size_t>(n)]) {
    std::fprintf(stderr, "race mode %d: number out of range or taken twice\n", n);
    std::abort();
  }
  Table()[static_cast<size_t>(n)] = &rules;
  return true;
}

const RaceModeRules* RaceModeRules::Find(int number) {
  return number >= 0 && number < kMaxModes ? Table()[static_cast<size_t>(number)] : nullptr;
}

const RaceModeRules& RaceModeRules::For(int number) {
  if (const RaceModeRules* rules = Find(number)) return *rules;
  // Free ride must be registered, because this result is dereferenced unchecked.
  return *Find(RaceModeNumber(RaceMode::FreeRide));
}

std::string RaceModeRules::BestRunKey(int level) const { return Key(BestRunPrefix(), level); }

std::string RaceModeRules::BestTimeKey(int level) const { return Key(BestTimePrefix(), level); }

AutopilotCourse RaceModeRules::AutopilotTargets(const LevelInfo& level) const { return {level.waypoints.get(), false}; }

const std::string& RaceModeRules::LevelScreenHeading() const {
  static const std::string kRacingLevels = "Racing levels";
  return Localized(loc::kRacingLevels, kRacingLevels);
}

void RaceModeRules::PlayerAtFinish(GameManager& gm) const {
  if (gm.IsAllCheckpointsCaptured())
    gm.MissionComplete();
  else
    gm.WarnUser();
}

}  // namespace wl
