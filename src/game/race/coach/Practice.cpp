#include "game/race/coach/Practice.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "game/Activation.h"
#include "game/localization/LocalizationManager.h"
#include "game/race/GameManager.h"
#include "game/race/course/CarController.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/course/WaypointScript.h"
#include "game/race/ghost/GhostRace.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/core/Scene.h"
#include "platform/core/TextCatalog.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Graphic.h"

namespace wl {

WL_REGISTER(Practice) {
  WL_FIELD(mark);
  WL_FIELD(notice);
  WL_FIELD(restartSeconds);
  WL_RUNTIME(practising);
  WL_RUNTIME(fromGate);
  WL_RUNTIME(fromSeconds);
}

namespace {
// The practice the next race scene starts with, and the practice running now.
PracticeStart pending;
bool hasPending = false;
Practice* running = nullptr;
// Pickups that pay: a practice run leaves them out.
constexpr const char* kPayingTags[] = {"Coin", "Gift", "Ball", "CoinGift"};
}  // namespace

bool Practice::StartFor(const BestRun& reference, int section, PracticeStart& out) {
  if (section < 0 || section > static_cast<int>(reference.splits.size()) || reference.path.empty()) return false;
  out = {};
  out.gate = section;
  out.seconds = section == 0 ? 0.0f : reference.splits[static_cast<size_t>(section - 1)];
  out.pose = reference.PoseAt(out.seconds);
  const Vector3 ahead = reference.PoseAt(out.seconds + BestRun::kSampleInterval).position - out.pose.position;
  out.speed = Vector3(ahead.x, 0.0f, ahead.z).magnitude() / BestRun::kSampleInterval;
  out.referenceEnd = reference.time;
  return true;
}

void Practice::Request(const PracticeStart& start) {
  pending = start;
  hasPending = true;
}

void Practice::Start() {
  SinceGo::startAt = 0.0;
  GameManager* gm = GameManager::instance.get();
  const bool mine = hasPending && gm && gm->Rules().HasGates() && pending.mode == gm->currentMode &&
                    pending.level == gm->currentLevel;
  hasPending = false;
  if (!mine) return;
  start_ = pending;
  race_ = gm;
  practising = true;
  running = this;
  fromGate = start_.gate;
  fromSeconds = start_.seconds;
  // Every clock counted from "Go" starts at the reference run's moment at the gate.
  SinceGo::startAt = start_.seconds;
  SetActiveIfPresent(mark, true);
  std::vector<GameObject*> found;
  for (const char* tag : kPayingTags) {
    found.clear();
    GameObject::FindGameObjectsWithTag(tag, found);
    for (GameObject* g : found) g->SetActive(false);
  }
  gm->events().started.Subscribe<&Practice::OnStarted>(this);
}

void Practice::OnDestroy() {
  if (running == this) {
    running = nullptr;
    SinceGo::startAt = 0.0;
  }
  if (GameManager* gm = race_.get()) gm->events().Unsubscribe(this);
  race_ = nullptr;
}

// At "Go": the gates before the section taken as a ride through them would, the bike at the gate
// with the reference run's heading and speed, and the level's clock short by the time there.
void Practice::OnStarted(const race::Started&) {
  sinceGo_.MarkGo();
  GameManager* gm = race_.get();
  if (!gm || !gm->levelInfo) return;
  auto* car = gm->vehicleObj ? gm->vehicleObj->GetComponent<CarController>() : nullptr;
  const Transform* gate = gm->levelInfo->waypoints && gm->levelInfo->waypoints->childCount() > 0
                              ? gm->levelInfo->waypoints->GetChild(0)
                              : nullptr;
  for (int k = 0; k < start_.gate && gate && car; ++k) {
    GameObject* g = gate->gameObject();
    auto* link = g->GetComponent<WaypointScript>();
    if (auto* c = g->GetComponent<Collider>()) car->OnTriggerEnter(c);
    gate = link && link->nextWaypoint ? link->nextWaypoint->transform() : nullptr;
  }
  // Those gates were not raced: no split notice for them.
  if (auto* ghosts = FindObjectOfType<GhostRace>())
    if (Text* split = ghosts->splitText.get()) split->gameObject()->SetActive(false);
  const Quaternion heading = Quaternion::Euler(0.0f, start_.pose.heading, 0.0f);
  if (Transform* t = gm->vehicleTransform.get()) t->SetPositionAndRotation(start_.pose.position, heading);
  if (auto* rb = gm->vehicleObj ? gm->vehicleObj->GetComponent<Rigidbody>() : nullptr) {
    rb->MovePosition(start_.pose.position);
    rb->MoveRotation(heading);
    rb->SetVelocity(heading * Vector3(0.0f, 0.0f, start_.speed));
    rb->SetAngularVelocity(Vector3::zero());
  }
  gm->clock().timeLeft -= static_cast<int>(start_.seconds);
}

bool Practice::EndsRace(GameManager& gm, bool finished) {
  if (!running || running->race_.get() != &gm) return false;
  running->End(finished);
  return true;
}

// "Practice from gate 3: 6.2 s (best 5.9 s)", then the level again from the start, as a race.
void Practice::End(bool finished) {
  GameManager* gm = race_.get();
  if (!gm) return;
  gm->isGameOver = true;
  gm->clock().Stop();
  // Play time counts towards achievements: a practice's does not count.
  gm->startTime = static_cast<int>(Time::time());
  if (Text* t = notice.get()) {
    char line[128], n[16], mine[24], ref[24];
    std::snprintf(n, sizeof n, "%d", start_.gate);
    FormatTenths(mine, sizeof mine, sinceGo_.Seconds() - start_.seconds);
    FormatTenths(ref, sizeof ref, start_.referenceEnd - start_.seconds);
    static const std::string kEnd = "Practice from gate {n}: {t} s (best {r} s)",
                             kEndCoach = "Practice from gate {n}: {t} s (coach {r} s)", kOver = "Practice over";
    if (finished && start_.againstCoach)
      TextCatalog::Compose(line, sizeof line, Localized("coach.practice.end_coach", kEndCoach),
                           {{"{n}", n}, {"{t}", mine}, {"{r}", ref}});
    else if (finished)
      TextCatalog::Compose(line, sizeof line, Localized("coach.practice.end", kEnd),
                           {{"{n}", n}, {"{t}", mine}, {"{r}", ref}});
    else
      std::snprintf(line, sizeof line, "%s", Localized("coach.practice.over", kOver).c_str());
    t->SetText(line);
    // The label stands on its band.
    if (Transform* band = t->transform()->parent()) band->gameObject()->SetActive(true);
  }
  wait_ = WaitForSeconds(restartSeconds);
  StartCoroutine(RestartLater());
}

Routine Practice::RestartLater() {
  co_await wait_;
  if (GameManager* gm = race_.get()) gm->Restart();
}

}  // namespace wl
