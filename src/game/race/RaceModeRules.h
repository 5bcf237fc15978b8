// What differs between the three race modes: how the course is built, what starts the race after
// the countdown, what the finish means, which unlock list a completion advances and how much of
// the level the failure panel shows. One implementation per mode, each in its own file.
#pragma once

#include <vector>

#include "game/race/RaceMode.h"
#include "platform/core/Scene.h"

namespace wl {

class GameManager;
class DatabaseManager;

class RaceModeRules {
 public:
  virtual ~RaceModeRules() = default;

  static const RaceModeRules& For(RaceMode mode);

  virtual RaceMode mode() const = 0;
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
