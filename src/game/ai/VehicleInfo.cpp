#include "game/ai/VehicleInfo.h"

#include "game/race/GameManager.h"
#include "game/race/course/LapTriggerScript.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/hud/HudPalette.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderers.h"

namespace wl {

WL_REGISTER(VehicleInfo) {
  WL_RUNTIME(totalCheckPoints);
  WL_RUNTIME(lapNo);
  WL_RUNTIME(triggerCount);
  WL_RUNTIME(nextLapTrigger);
  WL_RUNTIME(distanceToNextTrigger);
  WL_RUNTIME(rank);
  WL_RUNTIME(vehicleNo);
  WL_FIELD(textMesh);
  WL_FIELD(isPlayerCar);
  WL_FIELD(CPPosition);
  WL_METHOD(EnableTextMesh);
}

namespace {

Transform* PositionGroup() {
  GameManager* gm = GameManager::instance.get();
  LevelInfo* li = gm ? gm->levelInfo.get() : nullptr;
  return li ? li->checkPointsForPosition.get() : nullptr;
}

void ShowLabel(TextMesh* label, bool show) {
  if (label) label->gameObject()->SetActive(show);
}

}  // namespace

void VehicleInfo::Start() {
  Transform* group = PositionGroup();
  nextLapTrigger = group ? group->GetChild(0) : nullptr;
  totalCheckPoints = group ? group->childCount() : 0;
  ShowLabel(textMesh.get(), false);
  if (TextMesh* label = textMesh.get(); label && hud_palette::ColourBlindSafe()) {
    label->color = hud_palette::kSafeRank;
    label->outlineColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
  }
  RefreshDistance();
  GameManager* gm = GameManager::instance.get();
  if (gm && gm->Rules().HasStandings()) Invoke("EnableTextMesh", 5.0f);
}

void VehicleInfo::Update() { RefreshDistance(); }

void VehicleInfo::RefreshDistance() {
  const Transform* next = nextLapTrigger.get();
  distanceToNextTrigger = next ? (transform()->position() - next->position()).magnitude() : 0.0f;
}

void VehicleInfo::EnableTextMesh() {
  // Once a lap is done the label stays hidden.
  if (lapNo == 0) ShowLabel(textMesh.get(), true);
}

void VehicleInfo::OnTriggerEnter(Collider* other) {
  if (!other || !other->gameObject()->CompareTag(CPPosition)) return;
  Transform* hit = other->transform();
  if (hit != nextLapTrigger.get()) return;  // out of order or passed again: counts nothing
  ++triggerCount;
  Transform* successor = nullptr;
  if (auto* link = hit->gameObject()->GetComponent<LapTriggerScript>())
    if (GameObject* n = link->nextTrigger.get()) successor = n->transform();
  if (!successor) {
    // A last checkpoint left unlinked closes the lap on the group's first checkpoint.
    Transform* group = hit->parent();
    successor = group ? group->GetChild(0) : hit;
  }
  nextLapTrigger = successor;
  // Measured to the new target at once: a count one up with the distance to the gate just passed
  // would rank the bike a whole stretch ahead until its next Update.
  RefreshDistance();
  if (triggerCount >= totalCheckPoints) {
    ++lapNo;
    triggerCount = 0;
    ShowLabel(textMesh.get(), false);
  }
}

}  // namespace wl
