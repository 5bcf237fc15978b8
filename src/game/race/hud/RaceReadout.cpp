/*
 * Polls the race every frame and turns its speed and progress into label text, comparing with the
 * values last written so that unchanged text is not set again. The remembered speed starts at -1,
 * which no reading can equal, so the first one is written. The progress part comes second and ends
 * early when there is no label, nothing to count or no change.
 */
#include "game/race/hud/RaceReadout.h"

#include <cmath>
#include <cstdio>

#include "game/ai/PositionManager.h"
#include "game/ai/VehicleInfo.h"
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/race/GameManager.h"
#include "game/race/RaceSceneUtil.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/modes/RaceModeRules.h"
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
    // At 10 units per second this gives 27. The sign is dropped, so reversing reads as a positive
    // speed, and a bike without the controller reads 0.
    const int speed = drive ? static_cast<int>(std::lround(std::fabs(drive->speed) * kSpeedReading)) : 0;
    if (speed != shownSpeed_) {
      shownSpeed_ = speed;
      std::snprintf(label, sizeof label, "%d km/h", speed);
      t->SetText(label);
    }
  }
  Text* t = progressText.get();
  if (!t) return;
  RaceProgress progress;
  // Progress without a caption counts as nothing to show, which keeps a null caption from being
  // dereferenced below.
  const bool shown = gm->Rules().Progress(*gm, progress) && progress.caption;
  const int a = progress.done, b = progress.total;
  const std::string* caption = progress.caption;
  // The box holding both labels shows only when there is something to count.
  GameObject* box = t->transform()->parent() ? t->transform()->parent()->gameObject() : t->gameObject();
  if (!shown) {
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
