// The countdown "3", "2", "1", "Go"; the race timer is the clock's (RaceClock).
#include "game/race/GameManager.h"

#include "game/Activation.h"
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/race/RaceSceneUtil.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/render/Animator.h"
#include "platform/ui/Graphic.h"

namespace wl {

Routine GameManager::CountTextAnim() {
  Animator* anim = countText ? countText->GetComponent<Animator>() : nullptr;
  static const char* const kSteps[] = {"3", "2", "1"};
  for (const char* step : kSteps) {
    if (countText) countText->SetText(step);
    if (anim) anim->Restart();
    race_scene::PlayClip(&SoundManager::bipClip);
    co_await clock_.waitOneSecond;
  }
  race_scene::PlayClip(&SoundManager::beepClip);
  co_await WaitForSeconds(0.25f);
  static const std::string kGoText = "Go";
  if (countText) countText->SetText(Localized(loc::kGo, kGoText));
  if (anim) anim->Restart();
  SetActiveIfPresent(gameplayPanel, true);
  // The timer box shows the time left from "Go" on, not an empty box until the timer's first tick.
  if (timerText && timerText->gameObject()->activeInHierarchy()) clock_.ShowTimeLeft(false);
  HoldOnGrid(false);
  events_.started.Notify({});
  co_await clock_.waitOneSecond;
  if (countText) countText->gameObject()->SetActive(false);
  Rules().StartRace(*this);
}

}  // namespace wl
