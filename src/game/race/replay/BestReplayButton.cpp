/*
 * Offers the replay of the chosen level's best run and starts it. OnEnable looks for a stored run
 * and keeps the level number, or -1, and WatchBest acts on that result.
 */
#include "game/race/replay/BestReplayButton.h"

#include <cstdio>

#include "game/progress/DatabaseManager.h"
#include "game/race/modes/RaceModeRules.h"
#include "game/race/replay/ReplayRecorder.h"
#include "game/race/replay/ReplayTheatre.h"
#include "platform/net/CacheFile.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Graphic.h"

namespace wl {

WL_REGISTER(BestReplayButton) {
  WL_FIELD(button);
  WL_FIELD(levelText);
  WL_RUNTIME(level);
  WL_METHOD(WatchBest);
}

void BestReplayButton::OnEnable() {
  level = -1;
  if (DatabaseManager* db = DatabaseManager::instance.get()) {
    const int mode = db->GetCurrentMode();
    const int chosen = db->GetCurrentLevel();
    const RaceModeRules& rules = RaceModeRules::For(mode);
    // A run may be stored as a cache file or under a prefs key, and either is enough.
    if (rules.KeepsBestRun() &&
        (CacheFile::Exists(ReplayRecorder::BestFile(mode, chosen)) || Prefs::HasKey(rules.BestRunKey(chosen))))
      level = chosen;
  }
  if (button) button->SetActive(level >= 0);
  if (levelText && level >= 0) {
    char text[16];
    // Levels count from 0 but are shown from 1: level 2 reads "#3".
    std::snprintf(text, sizeof text, "#%d", level + 1);
    levelText->SetText(text);
  }
}

void BestReplayButton::WatchBest() {
  if (level < 0) return;
  // The request goes in before the scene that is to act on it loads.
  ReplayTheatre::RequestBest();
  SceneManager::LoadScene("game");
}

}  // namespace wl
