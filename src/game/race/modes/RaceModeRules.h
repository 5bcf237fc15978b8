// What differs between the race modes: how the course is built, what starts the race after the
// countdown, what the finish means, which unlock list a completion advances, how much of the level
// the failure panel shows, and every question the rest of the game asks about the mode (gates,
// standings, best runs, the race screen's progress, the free camera, the autopilot's targets, the
// level screen). One unit per mode in this folder; each enters itself under its stored number, so a
// new mode is one new unit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/race/modes/RaceMode.h"
#include "platform/core/Scene.h"

namespace wl {

class GameManager;
class DatabaseManager;
class LevelInfo;
class Transform;

// The race screen's progress box: "done / total" under its caption.
struct RaceProgress {
  int done = 0;
  int total = 0;
  const std::string* caption = nullptr;
};

// What the autopilot steers through before the finish: marks the game counts as taken (gates), or
// marks it passes on its way (the standings' checkpoints), which it counts itself.
struct AutopilotCourse {
  Transform* marks = nullptr;
  bool passedOnTheWay = false;
};

enum class LevelScreenPicture { Career, Racing };

class RaceModeRules {
 public:
  virtual ~RaceModeRules() = default;

  // The rules under a stored number; an unknown number reads as free ride (set-up warns once).
  static const RaceModeRules& For(int number);
  static const RaceModeRules& For(RaceMode mode) { return For(RaceModeNumber(mode)); }
  // Null for a number no mode is stored under.
  static const RaceModeRules* Find(int number);
  // Each mode's unit calls this from a static initialiser; a number taken twice aborts.
  static bool Register(const RaceModeRules& rules);

  // The number the mode is stored under ("Mode").
  virtual int number() const = 0;

  // ---- What the rest of the game asks ------------------------------------------------------------
  // A level's course to race (the arrow, the developer key P); free ride has none.
  virtual bool HasCourse() const { return true; }
  // Gates to take in order (the missed-gate notice, the finish's tally).
  virtual bool HasGates() const { return false; }
  // Opponents and live standings: rank labels, places on the result panels; the finish ends the ride.
  virtual bool HasStandings() const { return false; }
  // The stored key prefixes of a level's best run and best time; empty when the mode keeps none.
  virtual std::string_view BestRunPrefix() const { return {}; }
  virtual std::string_view BestTimePrefix() const { return {}; }
  bool KeepsBestRun() const { return !BestRunPrefix().empty(); }
  // Prefix + the level in decimal; empty when the mode keeps none.
  std::string BestRunKey(int level) const;
  std::string BestTimeKey(int level) const;
  // The race screen's progress box; false hides it.
  virtual bool Progress(const GameManager&, RaceProgress&) const { return false; }
  // The follow camera may take the view (V, the pad's Back).
  virtual bool HasFreeCamera() const { return false; }
  // What the autopilot steers through before the level's finish.
  virtual AutopilotCourse AutopilotTargets(const LevelInfo& level) const;
  // The level screen's heading (in the current language) and picture.
  virtual const std::string& LevelScreenHeading() const;
  virtual LevelScreenPicture LevelPicture() const { return LevelScreenPicture::Racing; }

  // ---- The race -----------------------------------------------------------------------------------
  // The level templates the stored level indexes; null for a mode without levels.
  virtual const std::vector<Prefab>* Levels(const GameManager& gm) const = 0;
  // Set-up around the spawned vehicle: the course, the timer box, opponents and standings.
  virtual void BuildCourse(GameManager& gm) const = 0;
  // One second after "Go".
  virtual void StartRace(GameManager& gm) const = 0;
  // The player's vehicle entered the finish. By default it completes the race once every
  // checkpoint is taken and otherwise only warns, so the finish can be entered again later.
  virtual void PlayerAtFinish(GameManager& gm) const;
  // A completion that is really a loss (an opponent got there first).
  virtual bool LostBeforeFinish(const GameManager&) const { return false; }
  // The unlocked count that a completion advances.
  virtual int UnlockedLevels(const DatabaseManager& db) const = 0;
  virtual void SetUnlockedLevels(DatabaseManager& db, int count) const = 0;
  // Whether the failure shows the level's end: the checkpoint tally, the end view, the display model.
  virtual bool FailureShowsLevelEnd() const { return true; }
  // The mode's own note on the failure panel.
  virtual void ShowFailureNotice(GameManager&) const {}
};

}  // namespace wl
