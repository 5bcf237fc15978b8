/*
 * Fills the place, time and best-time labels of the result panels when the race events arrive, and
 * offers the wording as static helpers. Start subscribes and keeps the controller in race_, which
 * OnDestroy needs to unsubscribe. OnStarted marks the moment from which OnFailed measures the time
 * taken. Places come from the controller's racing state and pass through ShowPlace, which works
 * out the size of the field.
 */
#include "game/race/hud/RaceResult.h"

#include <cmath>
#include <cstdio>

#include "game/ai/PositionManager.h"
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/progress/PrefKeys.h"
#include "game/race/GameManager.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/core/TextCatalog.h"
#include "platform/core/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Graphic.h"

namespace wl {

WL_REGISTER(RaceResult) {
  WL_FIELD(placeText);
  WL_FIELD(failPlaceText);
  WL_FIELD(failTimeText);
  WL_FIELD(failBestText);
}

void RaceResult::Start() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  RaceEvents& ev = gm->events();
  ev.started.Subscribe<&RaceResult::OnStarted>(this);
  ev.finished.Subscribe<&RaceResult::OnFinished>(this);
  ev.failed.Subscribe<&RaceResult::OnFailed>(this);
  race_ = gm;
  // Racing levels only have places to tell.
  if (!gm->Rules().HasStandings()) {
    if (placeText) placeText->gameObject()->SetActive(false);
    if (failPlaceText) failPlaceText->gameObject()->SetActive(false);
  }
}

void RaceResult::OnDestroy() {
  if (GameManager* gm = race_.get()) gm->events().Unsubscribe(this);
  race_ = nullptr;
}

void RaceResult::OnStarted(const race::Started&) { sinceGo_.MarkGo(); }

// The last two digits decide first, because 11 to 13 take "th" whatever their last digit: 112
// gives "112th", but 122 gives "122nd".
void RaceResult::Ordinal(int n, char* out, int size) {
  const int tens = n % 100, ones = n % 10;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                       : ones == 1                ? "st"
                       : ones == 2                ? "nd"
                       : ones == 3                ? "rd"
                                                  : "th";
  std::snprintf(out, static_cast<size_t>(size), "%d%s", n, suffix);
}

void RaceResult::PlaceText(int place, int racers, char* out, int size) {
  static const std::string kPlaceOf = "{p} of {n}";
  char english[16], number[16], count[16];
  Ordinal(place, english, sizeof english);
  std::snprintf(number, sizeof number, "%d", place);
  std::snprintf(count, sizeof count, "%d", racers);
  // The table's standings run from 1st to 8th; a larger place keeps the English ordinal.
  const std::string ordinal = english;
  const std::string& p = Localized(loc::kPlace + number, ordinal);
  // The pattern is offered both the ordinal as {p} and the bare number as {r}, so a translation
  // can use either; in English, place 2 of 3 reads "2nd of 3".
  TextCatalog::Compose(out, static_cast<size_t>(size), Localized(loc::kPlaceOf, kPlaceOf),
                       {{"{p}", p.c_str()}, {"{r}", number}, {"{n}", count}});
}

void RaceResult::SecondsText(const std::string& key, const std::string& english, float seconds, char* out, int size) {
  char t[32];
  // Only the number is formatted here; the words and the unit around it come from the pattern.
  FormatTenths(t, sizeof t, seconds);
  TextCatalog::Compose(out, static_cast<size_t>(size), Localized(key, english), {{"{t}", t}});
}

void RaceResult::ShowPlace(Text* label, int place) const {
  GameManager* gm = race_.get();
  if (!label || !gm || !gm->Rules().HasStandings()) return;
  // The field is the opponents plus the player. A place beyond it raises the racer count, so the
  // text cannot read "4th of 3".
  const int field = gm->levelInfo ? static_cast<int>(gm->levelInfo->aiVehicles.size()) + 1 : 1;
  const int racers = place > field ? place : field;
  char text[64];
  PlaceText(place, racers, text, sizeof text);
  label->SetText(text);
}

void RaceResult::OnFinished(const race::Finished&) {
  GameManager* gm = race_.get();
  // A counter still at 0 is shown as first place.
  if (gm) ShowPlace(placeText.get(), gm->racing().finishCounter > 0 ? gm->racing().finishCounter : 1);
}

void RaceResult::OnFailed(const race::Failed&) {
  GameManager* gm = race_.get();
  if (!gm) return;
  // Behind an opponent at the finish the counter holds the player's place; before the finish the
  // player is behind every vehicle already there.
  const RacingState& race = gm->racing();
  // With two vehicles in and the player still out, a counter of 2 gives place 3; once the player
  // has finished, the counter is used as it stands.
  const int place = race.playerFinished ? race.finishCounter : race.finishCounter + 1;
  ShowPlace(failPlaceText.get(), place);
  char text[64];
  if (Text* t = failTimeText.get()) {
    SecondsText(loc::kTime, kTimeText, sinceGo_.Seconds(), text, sizeof text);
    t->SetText(text);
  }
  if (Text* t = failBestText.get()) {
    const std::string key = gm->Rules().BestTimeKey(gm->currentLevel);
    // A missing key reads as 0, which the test below treats like any non-finite or non-positive
    // value: no best time. With an empty key the label is still written, then hidden.
    const float best = !key.empty() && Prefs::HasKey(key) ? Prefs::GetFloat(key) : 0.0f;
    static const std::string kNoBest = "No best time yet";
    if (std::isfinite(best) && best > 0.0f)
      SecondsText(loc::kBest, kBestText, best, text, sizeof text);
    else
      std::snprintf(text, sizeof text, "%s", Localized(loc::kNoBest, kNoBest).c_str());
    t->SetText(text);
    t->gameObject()->SetActive(!key.empty());
  }
}

}  // namespace wl
