#include "game/ui/LevelSelection.h"

#include "game/Activation.h"
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/progress/AchievementRules.h"
#include "game/progress/DatabaseManager.h"
#include "game/race/ghost/GhostCode.h"
#include "game/race/modes/RaceMode.h"
#include "game/race/modes/RaceModeRules.h"
#include "game/ui/MainMenu.h"
#include "platform/core/Application.h"

namespace wl {

WL_REGISTER(LevelSelection) {
  WL_FIELD(vehicleSelectionPanel);
  WL_FIELD(modeSelectionPanel);
  WL_FIELD(levelButtons);
  WL_FIELD(careerModeSprite);
  WL_FIELD(racingModeSprite);
  WL_FIELD(modeImage);
  WL_FIELD(headingText);
  WL_METHOD(SelectLevel);
  WL_METHOD(Back);
  WL_METHOD(CheckUnlockLevels);
}

void LevelSelection::OnEnable() {
  DatabaseManager* db = DatabaseManager::instance.get();
  const RaceModeRules& mode = RaceModeRules::For(db ? db->GetCurrentMode() : 0);
  if (Image* img = modeImage.get())
    img->sprite = mode.LevelPicture() == LevelScreenPicture::Career ? careerModeSprite : racingModeSprite;
  if (Text* t = headingText.get()) t->SetText(mode.LevelScreenHeading());
  CheckUnlockLevels();
}

void LevelSelection::CheckUnlockLevels() {
  DatabaseManager* db = DatabaseManager::instance.get();
  if (!db) {
    Debug::LogWarning("level screen: no progress store");
    return;
  }
  const int count = RaceModeRules::For(db->GetCurrentMode()).UnlockedLevels(*db);
  for (size_t i = 0; i < levelButtons.size(); ++i) {
    Button* b = levelButtons[i].get();
    if (!b) continue;
    const bool open = static_cast<int>(i) <= count;
    b->interactable = open;
    if (Transform* lock = b->transform()->GetChild(0)) lock->gameObject()->SetActive(!open);
  }
  // A second pop-in would fight the first over the buttons' scale.
  if (popInRoutine_) StopCoroutine(popInRoutine_);
  if (gameObject()->activeInHierarchy()) popInRoutine_ = StartCoroutine(PopIn());
  AchievementRules::LevelScreenShown(count);
}

Routine LevelSelection::PopIn() {
  Vector3 scale = Vector3::zero();
  const Vector3 scaleInc{0.1f, 0.1f, 0.1f};
  co_await wait;
  for (int i = 0; i < kPopSteps; ++i) {
    // 12 steps up to 1.2, 4 down to 0.8, 2 up to 1.0.
    if (i < 12 || i >= 16)
      scale = scale + scaleInc;
    else
      scale = scale - scaleInc;
    for (auto& b : levelButtons)
      if (Button* btn = b.get()) btn->transform()->SetLocalScale(scale);
    if (i + 1 < kPopSteps) co_await wait;
  }
}

void LevelSelection::SelectLevel(int i) {
  // A locked level does not start, whichever button asked for it.
  if (DatabaseManager* db = DatabaseManager::instance.get()) {
    const int open = RaceModeRules::For(db->GetCurrentMode()).UnlockedLevels(*db);
    if (i < 0 || i > open) {
      Debug::Log("LevelSelection: level " + std::to_string(i + 1) + " is locked");
      return;
    }
  }
  gameObject()->SetActive(false);
  GhostCode::ClearPending();  // a level chosen by its button races the player's own best
  if (DatabaseManager* db = DatabaseManager::instance.get()) db->SetCurrentLevel(i);
  SetActiveIfPresent(vehicleSelectionPanel, true);
  PlayClick();
}

void LevelSelection::Back() {
  SetActiveIfPresent(modeSelectionPanel, true);
  gameObject()->SetActive(false);
  PlayClick();
}

}  // namespace wl
