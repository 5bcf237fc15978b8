/*
 * Dresses the level tiles from the progress store and, once a level is chosen, stores it and
 * passes on to the vehicle panel. OnEnable sets the mode's picture and heading and leaves the
 * tiles to CheckUnlockLevels, which can be called again whenever the unlocked levels change. A
 * tile's index in levelButtons is its level index throughout, and it is compared with the highest
 * open index of the current mode. The pop-in runs as a coroutine over the same buttons, so at most
 * one may be under way.
 */
#include "game/ui/LevelSelection.h"

#include <cmath>
#include <cstdio>

#include "game/Activation.h"
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/progress/AchievementRules.h"
#include "game/progress/DatabaseManager.h"
#include "game/race/coach/MedalMarks.h"
#include "game/race/ghost/GhostCode.h"
#include "game/race/modes/RaceMode.h"
#include "game/race/modes/RaceModeRules.h"
#include "game/ui/MainMenu.h"
#include "platform/core/Application.h"
#include "platform/prefs/Prefs.h"

namespace wl {

WL_REGISTER(LevelSelection) {
  WL_FIELD(vehicleSelectionPanel);
  WL_FIELD(modeSelectionPanel);
  WL_FIELD(levelButtons);
  WL_FIELD(careerModeSprite);
  WL_FIELD(racingModeSprite);
  WL_FIELD(modeImage);
  WL_FIELD(headingText);
  WL_FIELD(checkpointPictures);
  WL_FIELD(racingPictures);
  WL_METHOD(SelectLevel);
  WL_METHOD(Back);
  WL_METHOD(CheckUnlockLevels);
}

void LevelSelection::OnEnable() {
  DatabaseManager* db = DatabaseManager::instance.get();
  // Mode 0 stands in without a store, so the picture and heading are still set; CheckUnlockLevels
  // then stops with a warning.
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
  const RaceModeRules& mode = RaceModeRules::For(db->GetCurrentMode());
  // The highest open index, not a number of levels: with 6, tiles 0 to 6 are open, seven in all.
  const int count = mode.UnlockedLevels(*db);
  const std::vector<Ref<Texture>>& pictures = mode.LevelPicture() == LevelScreenPicture::Career ? checkpointPictures
                                                                                                : racingPictures;
  for (size_t i = 0; i < levelButtons.size(); ++i) {
    Button* b = levelButtons[i].get();
    if (!b) continue;
    const bool open = static_cast<int>(i) <= count;
    b->interactable = open;
    Transform* tile = b->transform();
    // The tile's parts are found by child name, so renaming one in the scene makes its step drop
    // out silently. The lock is set both ways, which lets a repeated call open a tile that was
    // locked before.
    if (Transform* lock = tile->Find("Lock")) lock->gameObject()->SetActive(!open);
    if (Transform* picture = tile->Find("Picture"))
      if (auto* img = picture->gameObject()->GetComponent<Image>(); img && i < pictures.size() && pictures[i])
        img->sprite = pictures[i];
    if (Transform* band = tile->Find("BestBand")) {
      char text[32];
      // The text buffer is filled only when BestTimeText returns true, so it must not be read
      // unless played is true.
      const bool played = open && mode.KeepsBestRun() &&
                          BestTimeText(mode.BestTimeKey(static_cast<int>(i)), text, sizeof text);
      band->gameObject()->SetActive(played);
      if (Transform* best = band->Find("Best"))
        if (auto* label = best->gameObject()->GetComponent<Text>(); label && played) label->SetText(text);
    }
  }
  ShowMedalMarks(levelButtons, RaceModeRules::For(db->GetCurrentMode()));
  ShowRivals(transform(), levelButtons, RaceModeRules::For(db->GetCurrentMode()), count);
  // A second pop-in would fight the first over the buttons' scale.
  if (popInRoutine_) StopCoroutine(popInRoutine_);
  // A hidden screen still gets its tiles updated; only the animation waits for the object to be
  // active.
  if (gameObject()->activeInHierarchy()) popInRoutine_ = StartCoroutine(PopIn());
  AchievementRules::LevelScreenShown(count);
}

// Leaves out untouched when it returns false. The finite test is needed beside the comparison,
// because a NaN is not <= 0 and would otherwise pass as a time.
bool LevelSelection::BestTimeText(const std::string& key, char* out, size_t size) {
  if (key.empty() || !Prefs::HasKey(key)) return false;
  const float best = Prefs::GetFloat(key);
  if (!std::isfinite(best) || best <= 0.0f) return false;
  char t[24];
  FormatTenths(t, sizeof t, best);
  std::snprintf(out, size, "%s s", t);
  return true;
}

Routine LevelSelection::PopIn() {
  Vector3 scale = Vector3::zero();
  const Vector3 scaleInc{0.1f, 0.1f, 0.1f};
  co_await wait;
  // Fourteen steps up and four down, at 0.1 each, leave a net scale of 1.0. The bounds 12 and 16
  // and kPopSteps belong together: changing one alone leaves the buttons at another size. A run
  // that was stopped halfway does no harm to the next, which starts again from zero.
  for (int i = 0; i < kPopSteps; ++i) {
    // 12 steps up to 1.2, 4 down to 0.8, 2 up to 1.0.
    if (i < 12 || i >= 16)
      scale = scale + scaleInc;
    else
      scale = scale - scaleInc;
    for (auto& b : levelButtons)
      if (Button* btn = b.get()) btn->transform()->SetLocalScale(scale);
    // No wait after the last step, so the routine ends as soon as the final scale is set.
    if (i + 1 < kPopSteps) co_await wait;
  }
}

void LevelSelection::SelectLevel(int i) {
  // A locked level does not start, whichever button asked for it.
  if (DatabaseManager* db = DatabaseManager::instance.get()) {
    const int open = RaceModeRules::For(db->GetCurrentMode()).UnlockedLevels(*db);
    // A refusal returns before anything changes: the screen stays open, and the stored level and a
    // pending ghost code are kept.
    if (i < 0 || i > open) {
      Debug::Log("LevelSelection: level " + std::to_string(i + 1) + " is locked");
      return;
    }
  }
  gameObject()->SetActive(false);
  GhostCode::ClearPending();  // a level chosen by its button races the player's own best
  // Stored before the vehicle panel opens, so code that runs when the panel is enabled finds the
  // new level.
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
