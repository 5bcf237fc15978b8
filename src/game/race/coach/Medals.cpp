/*
 * Reads the medal table, decides which medal a time earns, and keeps the best medal of each level
 * in the preferences. MedalTable::Game loads the JSON on first use and For picks a level's entry
 * by mode. At a finish, Award ranks the run, Keep weighs it against the stored medal, and Encode
 * turns the result into the one integer saved under MedalKey. The menus come back through
 * StoredMedalOf, which checks the integer before using it.
 */
#include "game/race/coach/Medals.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "game/localization/LocalizationManager.h"
#include "game/progress/PrefKeys.h"
#include "game/race/Assists.h"
#include "game/race/ghost/BestRun.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/core/Application.h"
#include "platform/core/InputFiles.h"
#include "platform/core/TextCatalog.h"
#include "platform/prefs/Prefs.h"

namespace wl {

namespace {

// A table far past this size is not ours.
constexpr size_t kMaxTableBytes = size_t{256} << 10;
// The longest time a level could ask for: as long as a stored best run's time may be.
constexpr float kMaxSeconds = BestRun::kMaxSeconds;

// Writes out only on success. Zero is refused, the longest time itself is accepted, and the
// negated test turns away a NaN too.
bool Seconds(const nlohmann::json& entry, const char* name, float& out, std::string& why) {
  const auto it = entry.find(name);
  if (it == entry.end() || !it->is_number()) {
    why = std::string("\"") + name + "\" is not a number";
    return false;
  }
  const double v = it->get<double>();
  if (!(v > 0.0 && v <= kMaxSeconds)) {
    why = std::string("\"") + name + "\" is outside 0 … 3600 s";
    return false;
  }
  out = static_cast<float>(v);
  return true;
}

// An entry counts only once known is set, which happens last: a null entry succeeds with known
// still false, and a failed one never gets that far.
bool ReadLevel(const nlohmann::json& entry, LevelMedals& out, std::string& why) {
  out = {};
  if (entry.is_null()) return true;  // never measured: no medals
  if (!entry.is_object()) {
    why = "not an object";
    return false;
  }
  if (!Seconds(entry, "autopilot", out.autopilot, why) || !Seconds(entry, "gold", out.gold, why) ||
      !Seconds(entry, "silver", out.silver, why) || !Seconds(entry, "bronze", out.bronze, why))
    return false;
  // Equal times are allowed. With gold and silver both at 60 s, silver still goes to a run that is
  // fast enough but placed too low for gold.
  if (!(out.gold <= out.silver && out.silver <= out.bronze)) {
    why = "gold, silver and bronze are not in order";
    return false;
  }
  if (const auto p = entry.find("goldPlace"); p != entry.end()) {
    if (!p->is_number_integer() || p->get<int>() < 1 || p->get<int>() > 8) {
      why = "\"goldPlace\" is not a place from 1 to 8";
      return false;
    }
    out.goldPlace = p->get<int>();
  }
  if (const auto r = entry.find("rivals"); r != entry.end()) {
    if (!r->is_array() || r->size() > 8) {
      why = "\"rivals\" is not a list of up to 8";
      return false;
    }
    for (const nlohmann::json& rival : *r) {
      LevelMedals::Rival one;
      // A rival that is not an object yields end() as well, so the one test below covers both
      // cases.
      const auto name = rival.is_object() ? rival.find("name") : rival.end();
      if (name == rival.end() || !name->is_string() || name->get<std::string>().size() > 40) {
        why = "a rival without a name of up to 40 bytes";
        return false;
      }
      one.name = name->get<std::string>();
      if (!Seconds(rival, "time", one.time, why)) return false;
      out.rivals.push_back(std::move(one));
    }
  }
  out.known = true;
  return true;
}

bool ReadList(const nlohmann::json& doc, const char* name, std::array<LevelMedals, MedalTable::kLevels>& out,
              std::string& why) {
  const auto list = doc.find(name);
  if (list == doc.end() || !list->is_array() || list->size() != MedalTable::kLevels) {
    why = std::string("\"") + name + "\" is not a list of 20 levels";
    return false;
  }
  for (size_t i = 0; i < out.size(); ++i)
    if (!ReadLevel((*list)[i], out[i], why)) {
      // Levels are numbered from 0 here: "racing level 3" is the fourth entry of the list.
      why = std::string(name) + " level " + std::to_string(i) + ": " + why;
      return false;
    }
  return true;
}

// These four tables are indexed by the medal's number and must keep its order. The two "next"
// tables are read at the medal after the one won, so their entry 0 only fills the place.
const std::string kMedalNames[] = {"medal.none", "medal.bronze", "medal.silver", "medal.gold"};
const std::string kMedalEnglish[] = {"No medal", "Bronze", "Silver", "Gold"};
const std::string kNextNames[] = {"", "medal.next.bronze", "medal.next.silver", "medal.next.gold"};
const std::string kNextEnglish[] = {"", "bronze", "silver", "gold"};

}  // namespace

// Tests run from best to worst, relying on the order ReadLevel enforces. A goldPlace of 0 sets no
// condition on the place. With gold at 60 s, silver at 65 s and goldPlace 1, a run of 59 s in
// second place falls through to silver.
Medal LevelMedals::Award(float seconds, int place) const {
  if (!known || !std::isfinite(seconds) || seconds <= 0.0f) return Medal::None;
  if (seconds <= gold && (goldPlace == 0 || (place >= 1 && place <= goldPlace))) return Medal::Gold;
  if (seconds <= silver) return Medal::Silver;
  if (seconds <= bronze) return Medal::Bronze;
  return Medal::None;
}

float LevelMedals::TimeFor(Medal m) const {
  switch (m) {
    case Medal::Gold: return gold;
    case Medal::Silver: return silver;
    case Medal::Bronze: return bronze;
    case Medal::None: break;
  }
  return 0.0f;
}

bool MedalTable::Parse(std::string_view text, MedalTable& out, std::string& why) {
  out = {};
  nlohmann::json doc;
  if (!ParseJson(text, doc, why)) return false;
  if (!doc.is_object()) {
    why = "not an object";
    return false;
  }
  const auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer() || version->get<int>() != kVersion) {
    why = "not version 1";
    return false;
  }
  // Both lists are read into a local table and moved out only when complete, so a failure in the
  // second leaves out empty rather than half filled.
  MedalTable t;
  if (!ReadList(doc, "checkpoints", t.checkpoints, why) || !ReadList(doc, "racing", t.racing, why)) return false;
  out = std::move(t);
  return true;
}

const MedalTable& MedalTable::Game() {
  // Read once per assets folder (a test's folder differs from the game's).
  static MedalTable table;
  static std::string readFrom;
  static bool read = false;
  const std::string& assets = Application::assetsPath();
  if (read && readFrom == assets) return table;
  // Marked as read before the attempt, so a file that fails is not tried again, nor warned about,
  // at each lookup while the folder stays the same.
  read = true;
  readFrom = assets;
  std::string text, why;
  if (!ReadInputFile(assets + "/data/medals.json", text, why, kMaxTableBytes) || !Parse(text, table, why))
    Debug::LogWarning("Medals: data/medals.json cannot be read (" + why + "); levels show no medals");
  return table;
}

// Null means the mode has no medals or the level is out of range. An entry that is returned may
// still be unmeasured, so callers test known as well.
const LevelMedals* MedalTable::For(const RaceModeRules& rules, int level) const {
  if (!rules.KeepsBestRun() || level < 0 || level >= kLevels) return nullptr;
  const auto& list = rules.HasStandings() ? racing : checkpoints;
  return &list[static_cast<size_t>(level)];
}

// An assisted silver is 2 + 8 = 10.
int StoredMedal::Encode() const { return static_cast<int>(medal) + (assisted ? kAssisted : 0); }

bool StoredMedal::Decode(int value, StoredMedal& out, std::string& why) {
  out = {};
  // With the flag masked off, 10 leaves 2, silver. A bare 8 leaves 0 and 16 stays 16, and both are
  // refused.
  const int medal = value & ~kAssisted;
  if (value < 0 || medal < 1 || medal > 3) {
    why = "not a medal (1 bronze, 2 silver, 3 gold, plus 8 when assisted)";
    return false;
  }
  out.medal = static_cast<Medal>(medal);
  out.assisted = (value & kAssisted) != 0;
  return true;
}

// The medal outranks the assist: an assisted gold replaces an unassisted silver. Between equal
// medals only an unassisted win replaces an assisted one, so repeating a result changes nothing.
StoredMedal StoredMedal::Keep(const StoredMedal& stored, const StoredMedal& won) {
  if (won.medal > stored.medal) return won;
  if (won.medal == stored.medal && stored.assisted && !won.assisted) return won;
  return stored;
}

// The empty key stands for a mode without medals; StoredMedalOf tests for it before asking the
// preferences.
std::string MedalKey(const RaceModeRules& rules, int level) {
  if (!rules.KeepsBestRun()) return {};
  return std::string(rules.HasStandings() ? PrefKeys::MedalRacingPrefix : PrefKeys::MedalWaypointsPrefix) +
         std::to_string(level);
}

StoredMedal StoredMedalOf(const RaceModeRules& rules, int level) {
  const std::string key = MedalKey(rules, level);
  StoredMedal m;
  if (key.empty() || !Prefs::HasKey(key)) return m;
  Prefs::Entry e;
  std::string why;
  // The type is checked before the number is read. When that check fails Decode never runs and why
  // stays empty, which the warning reports as "not a number".
  if (!Prefs::Get(key, e) || e.type != Prefs::Type::Int || !StoredMedal::Decode(Prefs::GetInt(key), m, why)) {
    Debug::LogWarning("Medals: the saved medal " + key + " is left out (" + (why.empty() ? "not a number" : why) +
                      "); the next medal won replaces it");
    return {};
  }
  return m;
}

// Adds up medal numbers rather than levels, so a gold counts as three: two golds and a bronze make
// 7, and 20 golds make 60.
int MedalsWon(const RaceModeRules& rules) {
  int won = 0;
  for (int level = 0; level < MedalTable::kLevels; ++level) won += static_cast<int>(StoredMedalOf(rules, level).medal);
  return won;
}

bool AssistsOn() { return AnyAssistOn(); }

void MedalLine(const LevelMedals& level, float seconds, int place, bool assisted, char* out, size_t size) {
  if (size == 0) return;
  const Medal m = level.Award(seconds, place);
  const int i = static_cast<int>(m);
  char name[64];
  static const std::string kAssisted = "{m} (assisted)";
  const std::string& plain = Localized(kMedalNames[i], kMedalEnglish[i]);
  if (assisted && m != Medal::None)
    TextCatalog::Compose(name, sizeof name, Localized("medal.assisted", kAssisted), {{"{m}", plain.c_str()}});
  else
    std::snprintf(name, sizeof name, "%s", plain.c_str());
  // The gap runs to the next medal up, which for no medal is bronze. A run of 59 s held to silver
  // by its place, with gold at 60 s, has a gap of -1 and shows just the name.
  const float gap = m == Medal::Gold ? 0.0f : seconds - level.TimeFor(static_cast<Medal>(i + 1));
  if (!(gap > 0.0f)) {  // gold, or fast enough for the next but not placed for it
    std::snprintf(out, size, "%s", name);
    return;
  }
  // The 0.001 taken off before rounding up absorbs float error: a gap of 1.4 s may come out as
  // 14.00002 tenths, which would otherwise show as 1.5.
  char t[24];
  // Rounded up to tenths: "0.0 s to gold" would promise what the run did not reach.
  FormatTenths(t, sizeof t, std::ceil(gap * 10.0f - 1e-3f) / 10.0f);
  static const std::string kToNext = "{m} \u2014 {t} s to {x}";
  TextCatalog::Compose(out, size, Localized("medal.to_next", kToNext),
                       {{"{m}", name}, {"{t}", t}, {"{x}", Localized(kNextNames[i + 1], kNextEnglish[i + 1]).c_str()}});
}

}  // namespace wl
