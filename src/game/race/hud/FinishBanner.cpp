/*
 * Turns the line-crossing event into the finish show: the race screen goes, the banner comes, a
 * win places the fireworks and time may slow for a moment. Start hides the pieces and subscribes,
 * OnCrossedLine sets them off, and LateUpdate takes the banner away once a result panel is active.
 * The slowMotion flag marks the time scale as this object's to restore, so both the coroutine and
 * OnDestroy can end it.
 */
#include "game/race/hud/FinishBanner.h"

#include <cmath>

#include "game/Activation.h"
#include "game/race/GameManager.h"
#include "game/race/hud/RaceResult.h"
#include "platform/core/Time.h"
#include "platform/ui/Graphic.h"

namespace wl {

WL_REGISTER(FinishBanner) {
  WL_FIELD(banner);
  WL_FIELD(placeText);
  WL_FIELD(fireworks);
  WL_FIELD(fireworksBehind);
  WL_FIELD(fireworksDrop);
  WL_FIELD(slowScale);
  WL_FIELD(slowSeconds);
  WL_RUNTIME(slowMotion);
}

namespace {
bool IsScale(float s) { return std::fabs(Time::timeScale() - s) < 1e-4f; }
}  // namespace

void FinishBanner::Start() {
  SetActiveIfPresent(banner, false);
  SetActiveIfPresent(fireworks, false);
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  gm->events().crossedLine.Subscribe<&FinishBanner::OnCrossedLine>(this);
  race_ = gm;
}

void FinishBanner::OnDestroy() {
  // The time scale is global, so it is given back here in case the banner goes during its slow
  // motion.
  EndSlowMotion();
  if (GameManager* gm = race_.get()) gm->events().Unsubscribe(this);
  race_ = nullptr;
}

void FinishBanner::OnCrossedLine(const race::CrossedLine& e) {
  GameManager* gm = race_.get();
  if (!gm) return;
  SetActiveIfPresent(gm->gameplayPanel, false);
  SetActiveIfPresent(banner, true);
  shown_ = true;
  if (placeText) {
    placeText->gameObject()->SetActive(e.place > 0);
    if (e.place > 0) {
      char text[64];
      RaceResult::PlaceText(e.place, e.racers, text, sizeof text);
      placeText->SetText(text);
    }
  }
  if (e.won) SetOffFireworks();
  // A time scale already off 1 (paused, or the touch controller's own slow motion) is left alone.
  if (slowScale > 0.0f && slowScale < 1.0f && slowSeconds > 0.0f && IsScale(1.0f)) {
    Time::SetTimeScale(slowScale);
    slowMotion = true;
    StartCoroutine(SlowMotion());
  }
}

void FinishBanner::SetOffFireworks() {
  GameManager* gm = race_.get();
  if (!fireworks || !gm || !gm->vehicleTransform) return;
  Vector3 heading = gm->vehicleTransform->forward();
  // Flattened so that a pitched bike still gets the full horizontal distance; one pointing
  // straight up or down falls back to the world's forward.
  heading.y = 0.0f;
  heading = heading.sqrMagnitude() > 1e-6f ? heading.normalized() : Vector3::forward();
  Vector3 at = gm->vehicleTransform->position() - heading * fireworksBehind;
  at.y = -fireworksDrop;
  fireworks->transform()->SetPosition(at);
  fireworks->SetActive(true);
}

Routine FinishBanner::SlowMotion() {
  co_await WaitForSeconds(slowSeconds);
  EndSlowMotion();
}

void FinishBanner::EndSlowMotion() {
  if (!slowMotion) return;
  slowMotion = false;
  // A scale set by something else since, say 0 for a pause, fails this test and is kept.
  if (IsScale(slowScale)) Time::SetTimeScale(1.0f);
}

// The banner gives way to whichever result panel comes.
void FinishBanner::LateUpdate() {
  if (!shown_) return;
  GameManager* gm = race_.get();
  if (!gm) return;
  const bool panel = (gm->missionCompletePanel && gm->missionCompletePanel->activeSelf()) ||
                     (gm->missionFailPanel && gm->missionFailPanel->activeSelf());
  if (!panel) return;
  SetActiveIfPresent(banner, false);
  shown_ = false;
}

}  // namespace wl
