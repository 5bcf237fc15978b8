/*
 * Keeps one process-wide set of race assists and turns it into text for the screen.
 * GameManager::Awake hands the result of FromSettings to BeginRaceAssists, ThisRace and
 * AnyAssistOn then read that copy, and EndRaceAssists puts the defaults back when the manager is
 * destroyed. AssistNames and DifficultyText work on what they are given, not on the stored copy.
 */
#include "game/race/Assists.h"

#include <algorithm>
#include <cstdio>

#include "game/localization/LocalizationManager.h"
#include "game/progress/PrefKeys.h"
#include "platform/core/Application.h"
#include "platform/core/TextCatalog.h"
#include "platform/prefs/Prefs.h"

namespace wl {

namespace {

// Built on first use and returned by reference, so a reference kept from ThisRace() sees later
// Begin and End calls.
RaceAssists& Current() {
  static RaceAssists current;
  return current;
}

// A stored 40 with the range 70..100 gives 70 and a warning. The setting itself is not rewritten,
// so the next read warns again.
int ReadClamped(std::string_view key, int fallback, int lo, int hi) {
  const int v = Prefs::GetInt(key, fallback);
  if (v >= lo && v <= hi) return v;
  const int kept = std::clamp(v, lo, hi);
  Debug::LogWarning("Assists: the setting " + std::string(key) + " = " + std::to_string(v) + " is outside " +
                    std::to_string(lo) + ".." + std::to_string(hi) + "; using " + std::to_string(kept));
  return kept;
}

std::string Tr(std::string_view key, std::string_view english) {
  return Localized(std::string(key), std::string(english));
}

}  // namespace

const DifficultyLevel& LevelOf(Difficulty d) {
  for (const DifficultyLevel& l : kDifficulties)
    if (l.difficulty == d) return l;
  // Reached for a number with no row. Indexing by the enum's value works because the table's rows
  // stand in the enum's order.
  return kDifficulties[static_cast<size_t>(Difficulty::Normal)];
}

RaceAssists RaceAssists::FromSettings() {
  RaceAssists a;
  // The upper bound is the table's size less one, so the cast sees 0..4 and LevelOf finds a row.
  a.difficulty = static_cast<Difficulty>(
      ReadClamped(PrefKeys::Difficulty, PrefKeys::DifficultyDefault, 0, static_cast<int>(kDifficulties.size()) - 1));
  a.autoThrottle = ReadClamped(PrefKeys::AutoThrottle, PrefKeys::AutoThrottleDefault, 0, 1) == 1;
  a.steeringAssist = ReadClamped(PrefKeys::SteeringAssist, PrefKeys::SteeringAssistDefault, 0, kMaxSteering);
  a.gameSpeed = ReadClamped(PrefKeys::GameSpeed, PrefKeys::GameSpeedDefault, kMinGameSpeed, 100);
  return a;
}

// Works on a copy: the difficulty and game speed pass through unchanged.
RaceAssists RaceAssists::OneButton(RaceAssists from) {
  from.autoThrottle = true;
  from.steeringAssist = kMaxSteering;
  return from;
}

const RaceAssists& ThisRace() { return Current(); }
void BeginRaceAssists(const RaceAssists& assists) { Current() = assists; }
void EndRaceAssists() { Current() = RaceAssists{}; }
bool AnyAssistOn() { return Current().Any(); }

std::string AssistNames(const RaceAssists& a) {
  std::string out;
  auto add = [&out](const std::string& name) {
    if (!out.empty()) out += ", ";
    out += name;
  };
  // Both buffers are reused; add() copies the text out before the next Compose overwrites it.
  char line[96];
  char number[16];
  if (a.autoThrottle) add(Tr("assists.auto_throttle", "Auto-throttle"));
  if (a.steeringAssist > 0) {
    std::snprintf(number, sizeof number, "%d", a.steeringAssist);
    TextCatalog::Compose(line, sizeof line, Tr("assists.steering_n", "Steering assist {n} %"), {{"{n}", number}});
    add(line);
  }
  if (a.gameSpeed < 100) {
    std::snprintf(number, sizeof number, "%d", a.gameSpeed);
    TextCatalog::Compose(line, sizeof line, Tr("assists.speed_n", "Game speed {n} %"), {{"{n}", number}});
    add(line);
  }
  return out;
}

std::string DifficultyText(Difficulty d) {
  const DifficultyLevel& l = LevelOf(d);
  char line[96];
  // The temporary string behind c_str() lives until this whole statement ends, so the pointer
  // holds for the call.
  TextCatalog::Compose(line, sizeof line, Tr("assists.rivals_n", "Rivals: {n}"),
                       {{"{n}", Tr(l.key, l.english).c_str()}});
  return line;
}

}  // namespace wl
