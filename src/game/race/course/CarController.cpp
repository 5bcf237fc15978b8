/*
 * Turns the vehicle's contacts with the course into effects: a touched trigger is sorted by its
 * tag and answered with sounds, bursts, coins or a call to the race's GameManager. Start picks the
 * first target and takes over the manager's particle systems; from then on each checkpoint taken
 * hands the target to its linked successor, or to the finish when it has none, and Update keeps
 * the arrow on it. The tags are tested in one else-if chain, so a contact runs a single branch.
 * Managers are looked up when needed and tested for null, so a scene without them still runs.
 */
#include "game/race/course/CarController.h"

#include "game/race/DeveloperKeys.h"

#include <algorithm>

#include "game/audio/SoundManager.h"
#include "game/progress/DatabaseManager.h"
#include "game/race/GameManager.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/course/WaypointScript.h"
#include "game/race/modes/RaceModeRules.h"
#include "packages/fracture/MeshFracture.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Graphic.h"

namespace wl {

WL_REGISTER(CarController) {
  WL_FIELD(arrow);
  WL_RUNTIME(currentWaypoint);
  WL_RUNTIME(waypointCounter);
  WL_FIELD(checkPointPS);
  WL_FIELD(coinPS);
  WL_FIELD(propsTrigger);
  WL_RUNTIME(propsTriggerScale);
  WL_RUNTIME(vehoicleController);
  WL_RUNTIME(tempCounter);
  WL_FIELD(Waypoint);
  WL_FIELD(CPPosition);
  WL_FIELD(EndPoint);
  WL_FIELD(Coin);
  WL_FIELD(Gift);
  WL_FIELD(Ball);
  WL_FIELD(Props);
  WL_FIELD(CoinGift);
  WL_FIELD(scale);
  WL_FIELD(scaleInc);
}

namespace {

constexpr int kGiftValue = 500;
// Straight up, with the platform's default force mode.
constexpr float kBallKick = 500.0f;

void PlayClip(const Ref<AudioClip>& clip) {
  if (auto* sm = SoundManager::instance.get()) sm->PlayOneShotClip(clip.get());
}

// An empty list returns before the draw, since there would be no valid index to pick.
void PlayRandom(const std::vector<Ref<AudioClip>>& clips, float volume = 1.0f) {
  if (clips.empty()) return;
  if (auto* sm = SoundManager::instance.get())
    sm->PlayOneShotClip(clips[static_cast<size_t>(Random::Range(0, static_cast<int>(clips.size())))].get(), volume);
}

}  // namespace

void CarController::Start() {
  vehoicleController = GetComponent<VehiclePhysicsController>();
  GameManager* gm = GameManager::instance.get();
  // No manager counts as free ride, so gm is known to exist wherever freeRide is false; the next
  // condition relies on that.
  const bool freeRide = !gm || !gm->Rules().HasCourse();
  if (!freeRide && gm->levelInfo && gm->levelInfo->waypoints)
    currentWaypoint = gm->levelInfo->waypoints->GetChild(waypointCounter);
  else if (freeRide && arrow)
    arrow->gameObject()->SetActive(false);
  if (gm) {
    // The controller's bursts ride on the vehicle, four units ahead.
    checkPointPS = gm->checkPointPS;
    coinPS = gm->coinPS;
    // Either system may be missing. The local position is set after the parenting, so that it
    // counts from the vehicle.
    for (ParticleSystem* ps : {checkPointPS.get(), coinPS.get()}) {
      if (!ps) continue;
      ps->transform()->SetParent(transform(), false);
      ps->transform()->SetLocalPosition(Vector3(0.0f, 0.0f, 4.0f));
    }
  }
  // The authored scale is kept so that Update can change z alone and leave the width and height as
  // they were set.
  if (propsTrigger) propsTriggerScale = propsTrigger->localScale();
}

void CarController::Update() {
  if (arrow && currentWaypoint) arrow->LookAt(currentWaypoint.get());
  GameManager* gm = GameManager::instance.get();
  // Developer key: each press puts the vehicle on the next checkpoint. tempCounter runs on its
  // own, apart from waypointCounter, and wraps: with three checkpoints it goes 0, 1, 2, 0.
  if (gm && gm->Rules().HasCourse() && DeveloperKeysEnabled() && Input::GetKeyDown(KeyCode::P) && gm->levelInfo &&
      gm->levelInfo->waypoints) {
    Transform* checkpoints = gm->levelInfo->waypoints.get();
    if (checkpoints->childCount() > 0) {
      if (tempCounter >= checkpoints->childCount()) tempCounter = 0;
      Transform* target = checkpoints->GetChild(tempCounter);
      transform()->SetPositionAndRotation(target->position(), target->rotation());
      tempCounter = tempCounter + 1 >= checkpoints->childCount() ? 0 : tempCounter + 1;
    }
  }
  if (propsTrigger) {
    // The length follows speed only between 90 and 120: a speed of 105 gives 7, anything slower
    // stays at 6 and anything faster at 8.
    propsTriggerScale.z = std::clamp((vehoicleController ? vehoicleController->speed : 0.0f) / 15.0f, 6.0f, 8.0f);
    propsTrigger->SetLocalScale(propsTriggerScale);
  }
}

void CarController::OnTriggerEnter(Collider* other) {
  if (!other) return;
  GameObject* go = other->gameObject();
  GameManager* gm = GameManager::instance.get();
  SoundManager* sm = SoundManager::instance.get();
  if (go->CompareTag(Waypoint)) {
    go->SetActive(false);
    if (gm) gm->CheckpointTaken();
    if (checkPointPS) checkPointPS->Play();
    waypointCounter += 1;
    auto* link = go->GetComponent<WaypointScript>();
    if (link && link->nextWaypoint) {
      GameObject* next = link->nextWaypoint.get();
      next->SetActive(true);
      currentWaypoint = next->transform();
      // ScaleWaypoint waits before its first write, so without this the checkpoint would show at
      // full size for a moment.
      next->transform()->SetLocalScale(Vector3::zero());
      StartCoroutine(ScaleWaypoint(next->transform()));
    } else if (gm && gm->levelInfo) {
      // The last checkpoint has no successor, so the arrow turns to the finish.
      currentWaypoint = gm->levelInfo->endPoint;
    }
    if (sm) PlayClip(sm->checkPointClip);
  } else if (go->CompareTag(Coin)) {
    go->SetActive(false);
    if (sm) PlayClip(sm->coinPickClip);
    if (gm) gm->CoinPick();
  } else if (go->CompareTag(EndPoint)) {
    if (!gm) return;
    // In a race the finish ends the ride whoever won; elsewhere it may only warn of a missing checkpoint.
    if (gm->Rules().HasStandings() && arrow) arrow->gameObject()->SetActive(false);
    gm->PlayerReachedFinish();
  } else if (go->CompareTag(Gift)) {
    go->SetActive(false);
    // The coins go straight into the database; the manager is only told of the amount.
    if (auto* db = DatabaseManager::instance.get()) db->AddCoins(kGiftValue);
    if (gm) gm->PickupPaid(RacePickup::Gift, kGiftValue);
    if (sm) PlayClip(sm->coinPickClip);
  } else if (go->CompareTag(Props)) {
    MeshFracture::Shatter(go);
    if (sm) PlayRandom(sm->expoderClips);
  } else if (go->CompareTag(CoinGift)) {
    if (coinPS) coinPS->Play();
    if (sm) PlayClip(sm->coinPickClip2);
  } else if (go->CompareTag(Ball)) {
    // A ball without a rigidbody gets no kick but still counts as a hit.
    if (auto* rb = other->attachedRigidbody()) rb->AddForce(Vector3(0.0f, kBallKick, 0.0f));
    if (gm) gm->FootballHit();
    if (sm) PlayClip(sm->coinPickClip);
  } else if (go->CompareTag(CPPosition)) {
    // The standings count it themselves; the controller only passes it on to the race's listeners.
    if (gm) gm->PositionCheckpointEntered(other->transform());
  }
}

void CarController::OnCollisionEnter(const Collision& collision) {
  // Props have their own sound in the trigger branch, played as they shatter.
  if (collision.CompareTag(Props)) return;
  // A knock (not a ramp's deck) sounds as hard as it was; CollisionRumble shakes the pad.
  auto* drive = GetComponent<VehiclePhysicsController>();
  // Without a vehicle controller there is nothing to measure by, and the knock counts as a full
  // one.
  const float knock = drive ? VehiclePhysicsController::KnockStrength(collision, drive->tuning.topSpeed) : 1.0f;
  if (knock <= 0.0f) return;
  // Even the lightest knock is heard at just over 0.35 of full volume; a strength of 0.5 gives
  // 0.675.
  if (auto* sm = SoundManager::instance.get()) PlayRandom(sm->collisionClips, 0.35f + 0.65f * knock);
}

// Each step writes the scale before adding to it, so the last of the twenty writes is 19
// increments: 2.85, 2.85, 51.3 with the default scaleInc. The target is tested at every step
// because it may go away during a wait.
Routine CarController::ScaleWaypoint(Transform* waypoint) {
  Ref<Transform> target = waypoint;
  scale = Vector3::zero();
  co_await wait;
  for (int i = 0; i < 20; ++i) {
    if (target) target->SetLocalScale(scale);
    scale = scale + scaleInc;
    // No wait follows the last write, which makes twenty waits of 0.02 seconds in all.
    if (i < 19) co_await wait;
  }
}

}  // namespace wl
