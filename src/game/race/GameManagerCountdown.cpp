// The countdown "3", "2", "1", "Go" and the race timer with its time-out.
#include "game/race/GameManager.h"

#include <cstdio>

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
    co_await waitOneSecond;
  }
  race_scene::PlayClip(&SoundManager::beepClip);
  co_await WaitForSeconds(0.25f);
  static const std::string kGoText = "Go";
  if (countText) countText->SetText(Localized(loc::kGo, kGoText));
  if (anim) anim->Restart();
  SetActiveIfPresent(gameplayPanel, true);
  HoldOnGrid(false);
  events_.started.Notify({});
  co_await waitOneSecond;
  if (countText) countText->gameObject()->SetActive(false);
  Rules().StartRace(*this);
}

void GameManager::StartRaceTimer() { timerCoroutine = StartCoroutine(TimerCoroutine()); }

void GameManager::ShowTimeLeft(bool leadingZero) {
  if (!timerText) return;
  char label[32];
  std::snprintf(label, sizeof label, leadingZero ? "%d%s%02d" : "%d%s%d", timeLeft / 60, colonText.c_str(),
                timeLeft % 60);
  timerText->SetText(label);
}

Routine GameManager::TimerCoroutine() {
  co_await NextFrame{};
  ShowTimeLeft(false);
  co_await waitOneSecond;
  while (timeLeft >= 1) {
    ShowTimeLeft(true);
    co_await waitOneSecond;
    timeLeft -= 1;
  }
  if (!isTimeAdded) {
    SetActiveIfPresent(addTimePanel, true);
    SetActiveIfPresent(gameplayPanel, false);
    EnableCameras(false, false);
  } else if (!isGameOver) {
    MissionFail();
  }
}

}  // namespace wl
