/*
 * Ranks the racers anew each frame. Update copies the counts from each VehicleInfo into its
 * CarPos, turns them into one progress number, sorts listOfCars by it, and then writes labels,
 * ranks and the panel's names from that order. The list keeps its order between frames, so each
 * sort starts from the last standings.
 */
#include "game/ai/PositionManager.h"

#include <cstdint>

#include "game/ai/VehicleInfo.h"
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/race/GameManager.h"
#include "platform/core/TextCatalog.h"
#include "platform/render/Renderers.h"
#include "platform/ui/Graphic.h"

namespace wl {

Ref<PositionManager> PositionManager::instance;

WL_REGISTER_STRUCT(CarPos) {
  WL_FIELD(vehicleInfo);
  WL_FIELD(lapNo);
  WL_FIELD(triggerCount);
  WL_FIELD(distanceToNextTrigger);
  WL_FIELD(progress);
}

WL_REGISTER(PositionManager) {
  WL_RUNTIME(listOfCars);
  WL_FIELD(rankString);
}

// Counts start at zero until the next Update, so racers level at the start stand in the order they
// were added.
void PositionManager::AddRacer(VehicleInfo* racer) {
  CarPos entry;
  entry.vehicleInfo = racer;
  listOfCars.push_back(entry);
}

void PositionManager::Awake() { instance = this; }

void PositionManager::OnDestroy() {
  // A manager destroyed after a newer one has awoken leaves the newer one's reference alone.
  if (instance.get() == this) instance = nullptr;
}

float PositionManager::Progress(int lapNo, int triggerCount, float distanceToNextTrigger) {
  // Checkpoints outweigh distance while distances stay below 2500: 3 passed with 400 to go gives
  // 7100, ahead of 2 passed with 10 to go at 4990. A lap is worth 40 checkpoints, so a course
  // needs fewer than that for laps to dominate.
  const int32_t counted = lapNo * kLapWeight + triggerCount * kCheckpointWeight;
  return static_cast<float>(counted) - distanceToNextTrigger;
}

void PositionManager::Update() {
  const size_t n = listOfCars.size();
  if (labelsTexts_ != TextCatalog::generation()) {  // a language change: the standings are written again
    labelsTexts_ = TextCatalog::generation();
    labels_.clear();
  }
  while (labels_.size() < n) {
    const size_t i = labels_.size();
    // Slot 0 gives "1st"; slots past the end of rankString fall back to "th", so slot 8 gives
    // "9th".
    const std::string english = std::to_string(i + 1) + (i < rankString.size() ? rankString[i] : std::string("th"));
    labels_.push_back(Localized(loc::kPlace + std::to_string(i + 1), english));
  }

  for (size_t i = 0; i < n; ++i) {
    CarPos& e = listOfCars[i];
    VehicleInfo* info = e.vehicleInfo.get();
    // An entry whose vehicle is gone keeps its last progress and still takes part in the sort.
    if (!info) continue;
    e.lapNo = info->lapNo;
    e.triggerCount = info->triggerCount;
    e.distanceToNextTrigger = info->distanceToNextTrigger;
    e.progress = Progress(e.lapNo, e.triggerCount, e.distanceToNextTrigger);
  }

  // Stable insertion sort, largest progress first: ties keep last frame's order, and with at
  // most eight entries it is cheap and needs no buffer.
  for (size_t i = 1; i < n; ++i) {
    CarPos moving = listOfCars[i];
    size_t j = i;
    while (j > 0 && listOfCars[j - 1].progress < moving.progress) {
      listOfCars[j] = listOfCars[j - 1];
      --j;
    }
    if (j != i) listOfCars[j] = moving;
  }
  // The labels and ranks from this frame's order, the same the standings panel shows below.
  for (size_t i = 0; i < n; ++i) {
    VehicleInfo* info = listOfCars[i].vehicleInfo.get();
    if (!info) continue;
    if (TextMesh* label = info->textMesh.get()) label->SetText(labels_[i]);
    info->SetRank(static_cast<int>(i) + 1);
  }

  GameManager* gm = GameManager::instance.get();
  // Labels and ranks are already written by now; just the panel needs the GameManager.
  if (!gm) return;
  static const std::string kYou = "You";
  static const std::string kNone;
  for (size_t row = 0; row < 3 && row < gm->positionTexts.size(); ++row) {
    Text* t = gm->positionTexts[row].get();
    if (!t) continue;
    const std::string* name = &kNone;  // fewer racers than rows: the row stays empty
    if (row < n) {
      if (VehicleInfo* info = listOfCars[row].vehicleInfo.get())
        name = info->isPlayerCar ? &Localized(loc::kYou, kYou) : &info->gameObject()->name();
    }
    // The text is set when the name in this row changes, not every frame.
    if (t->text != *name) t->SetText(*name);
  }
}

}  // namespace wl
