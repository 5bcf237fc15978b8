/*
 * Spins the chest's banner and, on the player's first touch, pays out, starts the effects and
 * removes the chest shortly after.
 */
#include "game/race/course/WoodenChest.h"

#include "game/progress/DatabaseManager.h"
#include "game/race/GameManager.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Graphic.h"

namespace wl {

WL_REGISTER(WoodenChest) {
  WL_FIELD(coinsPS);
  WL_FIELD(chestAnimator);
  WL_FIELD(Player);
  WL_FIELD(banner);
  WL_METHOD(DisbaleMe);
}

namespace {
constexpr int kChestValue = 100;
}  // namespace

void WoodenChest::Update() {
  // Scaled by frame time, so a full turn takes 18 seconds at any frame rate.
  if (banner) banner->Rotate(Vector3(0.0f, 20.0f * Time::deltaTime(), 0.0f), Space::Self);
}

void WoodenChest::OnTriggerEnter(Collider* other) {
  if (!other || !other->gameObject()->CompareTag(Player)) return;
  // The chest pays once: its own trigger goes off at once.
  if (auto* own = GetComponent<Collider>()) own->SetEnabled(false);
  if (coinsPS) coinsPS->Play();
  if (auto* db = DatabaseManager::instance.get()) {
    db->AddCoins(kChestValue);
    // Reported only when the database was there to take the coins.
    if (auto* gm = GameManager::instance.get()) gm->PickupPaid(RacePickup::Chest, kChestValue);
  }
  if (chestAnimator) chestAnimator->SetEnabled(true);
  // Called by name, so the string must match the registered method; the delay leaves the burst and
  // the lid time to be seen.
  Invoke("DisbaleMe", 3.0f);
}

void WoodenChest::DisbaleMe() { gameObject()->SetActive(false); }

}  // namespace wl
