/*
 * Keeps the race screen's speed and progress labels in step with the race, polling GameManager
 * each frame. Speed comes first and on its own; then the race mode picks two numbers and a
 * caption, either checkpoints taken out of the course's total or the player's place among the
 * cars. The values last shown are remembered, so a label is rewritten only when its value or the
 * language changes.
 */
#include "game/race/RaceReadout.h"

#include <cmath>
#include <cstdio>

#include "game/ai/PositionManager.h"
#include "game/ai/VehicleInfo.h"
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/race/GameManager.h"
#include "game/race/LevelInfo.h"
#include "game/race/RaceSceneUtil.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/TextCatalog.h"
#include "platform/ui/Graphic.h"

namespace wl {

WL_REGISTER(RaceReadout) {
  WL_FIELD(speedText);
  WL_FIELD(progressText);
  WL_FIELD(captionText);
}

void RaceReadout::Update() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !gm->vehicleObj) return;
  char label[32];
  if (Text* t = speedText.get()) {
    auto* drive = gm->vehicleObj->GetComponent<VehiclePhysicsController>();
    // Reversing reads as a positive speed, rounded to the nearest whole number, so 41.6 shows as
    // 42; without a controller the label reads 0.
    const int speed = drive ? static_cast<int>(std::lround(std::fabs(drive->speed) * kSpeedReading)) : 0;
    if (speed != shownSpeed_) {
      shownSpeed_ = speed;
      std::snprintf(label, sizeof label, "%d km/h", speed);
      t->SetText(label);
    }
  }
  Text* t = progressText.get();
  if (!t) return;
  // A negative a means there is nothing to count: another mode, no position manager, or no
  // player's car in the list.
  int a = -1, b = -1;
  static const std::string kCheckpoints = "Checkpoints", kPlace = "Place";
  const std::string* caption = nullptr;
  if (gm->Mode() == RaceMode::Checkpoints) {
    a = gm->checkPointCounter;
    b = gm->levelInfo ? race_scene::ChildCount(gm->levelInfo->waypoints) : 0;
    caption = &Localized(loc::kCaptionCheckpoints, kCheckpoints);
  } else if (gm->Mode() == RaceMode::Racing) {
    if (PositionManager* pm = gm->positionManager.get()) {
      b = static_cast<int>(pm->listOfCars.size());
      for (int i = 0; i < b; ++i) {
        const VehicleInfo* info = pm->listOfCars[static_cast<size_t>(i)].vehicleInfo.get();
        // The list's order is taken as the standings: the player's car at index 2 of 6 reads "3 /
        // 6".
        if (info && info->isPlayerCar) a = i + 1;
      }
      caption = &Localized(loc::kCaptionPlace, kPlace);
    }
  }
  // The box holding both labels shows only when there is something to count.
  GameObject* box = t->transform()->parent() ? t->transform()->parent()->gameObject() : t->gameObject();
  if (!caption || a < 0) {
    if (box->activeSelf()) box->SetActive(false);
    return;
  }
  if (!box->activeSelf()) box->SetActive(true);
  // A language chosen mid-race (a script's step) rewrites the caption too.
  if (a == shownA_ && b == shownB_ && shownTexts_ == TextCatalog::generation()) return;
  shownA_ = a;
  shownB_ = b;
  shownTexts_ = TextCatalog::generation();
  std::snprintf(label, sizeof label, "%d / %d", a, b);
  t->SetText(label);
  if (Text* c = captionText.get(); c && c->text != *caption) c->SetText(*caption);
}

}  // namespace wl
