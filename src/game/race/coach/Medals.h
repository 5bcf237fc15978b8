// Medals per checkpoint and racing level: the generated table of medal times (assets/data/medals.json,
// written by tools/wl_content/medals.py from the autopilot's measured times), which medal a run
// earns, and the stored form of the best medal won on a level.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace wl {

class RaceModeRules;

enum class Medal : int { None = 0, Bronze = 1, Silver = 2, Gold = 3 };

// What one level asks for each medal, and who races there.
struct LevelMedals {
  bool known = false;                               // the table has this level (a level never measured has no medals)
  float autopilot = 0.0f;                           // the autopilot's measured seconds, which the times come from
  float gold = 0.0f, silver = 0.0f, bronze = 0.0f;  // the slowest time that earns each, in seconds
  int goldPlace = 0;  // racing levels: gold also needs this place or better; 0: no place asked
  struct Rival {
    std::string name;
    float time = 0.0f;  // seconds the rival is tuned to at its normal pace
  };
  std::vector<Rival> rivals;

  // The medal of a run of `seconds` that finished in `place` (1 first; ignored without a place rule).
  Medal Award(float seconds, int place) const;
  // The time that earns `m` (0 for None).
  float TimeFor(Medal m) const;
};

struct MedalTable {
  static constexpr int kLevels = 20;
  static constexpr int kVersion = 1;
  std::array<LevelMedals, kLevels> checkpoints;
  std::array<LevelMedals, kLevels> racing;

  // Reads the table; false with the reason when it does not read (nothing of it is then used).
  static bool Parse(std::string_view text, MedalTable& out, std::string& why);
  // The game's own table from assets/data/medals.json, read once; empty when it does not read
  // (logged once).
  static const MedalTable& Game();

  // The level's entry in a mode's list; nullptr for a mode without medals or a level outside it.
  const LevelMedals* For(const RaceModeRules& rules, int level) const;
};

// The best medal stored for a level: an int, the medal (1 bronze, 2 silver, 3 gold) plus kAssisted
// when it was won with an assist on.
struct StoredMedal {
  static constexpr int kAssisted = 8;
  Medal medal = Medal::None;
  bool assisted = false;

  int Encode() const;
  // False with the reason for a value no medal writes (the level then counts as without one).
  static bool Decode(int value, StoredMedal& out, std::string& why);
  // What stays stored after a run earned `won`: a medal is never lowered, and the same medal won
  // without an assist clears the mark.
  static StoredMedal Keep(const StoredMedal& stored, const StoredMedal& won);

  bool operator==(const StoredMedal&) const = default;
};

// "MedalWaypoints" or "MedalRacing" + the level; empty for a mode without medals.
std::string MedalKey(const RaceModeRules& rules, int level);
// The level's stored medal (None without one, or with one that does not read).
StoredMedal StoredMedalOf(const RaceModeRules& rules, int level);
// Medal steps won across a mode's levels (gold counts three), and the most there are.
int MedalsWon(const RaceModeRules& rules);
constexpr int kMedalsPerMode = 3 * MedalTable::kLevels;

// Whether an assist helped this run (the race's drive assists; the rivals' difficulty is none).
bool AssistsOn();

// The result panel's line: "Silver — 1.4 s to gold", "Gold", "No medal — 2.3 s to bronze",
// "Gold (assisted)".
void MedalLine(const LevelMedals& level, float seconds, int place, bool assisted, char* out, size_t size);

}  // namespace wl
