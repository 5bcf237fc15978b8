/*
 * Follows the bike's signed distance past each gate from frame to frame to tell when the next one
 * was missed. Start leaves it inactive unless the race has gates, a level with checkpoints and a
 * bike with a CarController. LateUpdate does the rest: it measures, calls Miss or TurnedBack,
 * pulses the arrow and hides the notice once its minimum time is up. Gate indexes run over the
 * checkpoints first, with the finish last.
 */
#include "game/race/hud/MissedGate.h"

#include <cmath>

#include "game/race/GameManager.h"
#include "game/race/course/CarController.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/core/Time.h"

namespace wl {

WL_REGISTER(MissedGate) {
  WL_FIELD(notice);
  WL_FIELD(leftBehindDistance);
  WL_FIELD(gateHalfWidth);
  WL_FIELD(minNoticeSeconds);
  WL_FIELD(pulseAmount);
  WL_FIELD(pulseRate);
  WL_RUNTIME(gateMissed);
  WL_RUNTIME(nextGate);
}

namespace {

// Horizontal unit direction; a vector with almost no horizontal part gives zero, so dot products
// with it are 0.
Vector3 Flat(Vector3 v) {
  v.y = 0.0f;
  const float m = v.magnitude();
  return m > 1e-4f ? v / m : Vector3::zero();
}

// Heading towards within 60 degrees.
constexpr float kTowards = 0.5f;

}  // namespace

void MissedGate::Start() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !gm->Rules().HasGates() || !gm->levelInfo || !gm->vehicleObj) return;
  LevelInfo* li = gm->levelInfo.get();
  const int checkpoints = li->waypoints ? li->waypoints->childCount() : 0;
  if (checkpoints == 0) return;
  car_ = gm->vehicleObj->GetComponent<CarController>();
  if (!car_) return;
  arrow_ = car_->arrow;
  if (arrow_) arrowScale_ = arrow_->localScale();
  race_ = gm;
  gateCount_ = checkpoints + (li->endPoint ? 1 : 0);
  // Unknown until the first frame measures them: a gate is crossed only between two frames.
  along_.assign(static_cast<size_t>(gateCount_), std::nanf(""));
  active_ = true;
}

Transform* MissedGate::Gate(int index) const {
  GameManager* gm = race_.get();
  LevelInfo* li = gm ? gm->levelInfo.get() : nullptr;
  if (!li) return nullptr;
  const int checkpoints = li->waypoints ? li->waypoints->childCount() : 0;
  if (index < checkpoints) return li->waypoints->GetChild(index);
  return index == checkpoints ? li->endPoint.get() : nullptr;
}

void MissedGate::Miss() {
  // The time is taken only when a miss begins, so further misses before turning back do not
  // restart the minimum.
  if (!gateMissed) missedAt_ = Time::time();
  gateMissed = true;
  if (GameObject* n = notice.get()) n->SetActive(true);
}

void MissedGate::TurnedBack() {
  gateMissed = false;
  if (arrow_) arrow_->SetLocalScale(arrowScale_);
}

void MissedGate::LateUpdate() {
  if (!active_) return;
  GameManager* gm = race_.get();
  CarController* car = car_.get();
  const Transform* bike = gm ? gm->vehicleTransform.get() : nullptr;
  if (!gm || !car || !bike || gm->isGameOver) {
    if (gateMissed) TurnedBack();
    if (GameObject* n = notice.get(); n && n->activeSelf()) n->SetActive(false);
    return;
  }
  // The gate the arrow points at: the next checkpoint, or the finish after the last one.
  const int next = car->waypointCounter;
  if (next != nextGate && gateMissed) TurnedBack();
  nextGate = next;
  const Vector3 p = bike->position();
  for (int j = 0; j < gateCount_; ++j) {
    const Transform* gate = Gate(j);
    if (!gate) continue;
    const Vector3 toBike = p - gate->position();
    const float along = Vector3::Dot(toBike, Flat(gate->forward()));
    const float before = along_[static_cast<size_t>(j)];
    // Stored before the later-gate test, so gates skipped by it still have a previous value next
    // frame.
    along_[static_cast<size_t>(j)] = along;
    if (j <= next) continue;
    const float across = std::fabs(Vector3::Dot(toBike, Flat(gate->right())));
    // Going from -0.4 to 0.3 within gateHalfWidth of the centre line counts as a crossing. The
    // first frame's NaN fails the comparison, so it cannot raise a miss.
    if (before < 0.0f && along >= 0.0f && across <= gateHalfWidth) Miss();  // through a later gate
  }
  const Transform* target = Gate(next);
  if (!target) return;
  const Vector3 toGate = Flat(target->position() - p);
  // The cosine of the angle between the bike's heading and the gate: below 0 is heading away,
  // above 0.5 clears a miss, and values between do neither.
  const float facing = Vector3::Dot(Flat(bike->forward()), toGate);
  const float past = next < gateCount_ ? along_[static_cast<size_t>(next)] : 0.0f;
  if (!gateMissed && past > leftBehindDistance && facing < 0.0f) Miss();
  if (gateMissed && facing > kTowards) TurnedBack();
  if (gateMissed && arrow_) {
    // The absolute sine repeats every 1 / pulseRate seconds: with 2.5 and 0.4 the scale swings
    // between 1 and 1.4 every 0.4 s.
    const float s = 1.0f + pulseAmount * std::fabs(std::sin(Time::time() * pulseRate * 3.14159265f));
    arrow_->SetLocalScale(arrowScale_ * s);
  }
  if (!gateMissed)
    if (GameObject* n = notice.get(); n && n->activeSelf() && Time::time() - missedAt_ >= minNoticeSeconds)
      n->SetActive(false);
}

}  // namespace wl
