#include "game/race/coach/MedalRace.h"

#include "game/race/GameManager.h"
#include "game/race/coach/Medals.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Graphic.h"

namespace wl {

WL_REGISTER(MedalRace) {
  WL_FIELD(medalText);
  WL_RUNTIME(medal);
  WL_RUNTIME(storedMedal);
}

void MedalRace::Start() {
  GameManager* gm = GameManager::instance.get();
  // Free ride has no medals: its line stays empty.
  if (!gm || !gm->Rules().KeepsBestRun()) return;
  RaceEvents& ev = gm->events();
  ev.started.Subscribe<&MedalRace::OnStarted>(this);
  ev.finished.Subscribe<&MedalRace::OnFinished>(this);
  race_ = gm;
}

void MedalRace::OnDestroy() {
  if (GameManager* gm = race_.get()) gm->events().Unsubscribe(this);
  race_ = nullptr;
}

void MedalRace::OnStarted(const race::Started&) { sinceGo_.MarkGo(); }

// Heard inside the outcome's batch: the raised medal is committed with the unlock and the best run.
void MedalRace::OnFinished(const race::Finished& e) {
  GameManager* gm = race_.get();
  if (!gm || !sinceGo_.started()) return;
  const RaceModeRules& rules = gm->Rules();
  const LevelMedals* level = MedalTable::Game().For(rules, e.level);
  if (!level || !level->known) {
    if (medalText) medalText->gameObject()->SetActive(false);
    return;
  }
  const float seconds = sinceGo_.Seconds();
  // A finish in a racing level is a win; behind an opponent it is a failure and earns nothing.
  const int place = gm->racing().finishCounter > 0 ? gm->racing().finishCounter : 1;
  const bool assisted = AssistsOn();
  const StoredMedal won{level->Award(seconds, place), assisted};
  medal = static_cast<int>(won.medal);
  const StoredMedal before = StoredMedalOf(rules, e.level);
  const StoredMedal after = StoredMedal::Keep(before, won);
  if (after.medal != Medal::None && !(after == before)) Prefs::SetInt(MedalKey(rules, e.level), after.Encode());
  storedMedal = after.Encode();
  if (Text* t = medalText.get()) {
    char line[96];
    MedalLine(*level, seconds, place, assisted, line, sizeof line);
    t->SetText(line);
  }
}

}  // namespace wl
