/*
 * Stores the chosen mode, and from the quick strip also the level, then hides itself and opens the
 * level grid or the showroom. The cards' progress is read from the store each time the screen is
 * enabled. OnClickLevelMode folds and unfolds the strip, with isLevelOpen as its state, and starts
 * the scroll that brings the strip into view. Without a progress store the choices are not saved,
 * but the panels still change.
 */
#include "game/ui/ModeSelection.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "game/Activation.h"
#include "game/progress/DatabaseManager.h"
#include "game/race/modes/RaceMode.h"
#include "game/race/modes/RaceModeRules.h"
#include "game/ui/MainMenu.h"
#include "platform/core/Application.h"

namespace wl {

WL_REGISTER(ModeSelection) {
  WL_FIELD(vehicleSelection);
  WL_FIELD(mainPanel);
  WL_FIELD(levelSelection);
  WL_FIELD(levelButtons);
  WL_FIELD(content);
  WL_RUNTIME(isLevelOpen);
  WL_FIELD(targetPos);
  WL_FIELD(checkpointProgress);
  WL_FIELD(racingProgress);
  WL_FIELD(levelCount);
  WL_METHOD(OnClickFreeMode);
  WL_METHOD(OnClickLevelMode);
  WL_METHOD(SelectMode);
  WL_METHOD(SelectLevel);
  WL_METHOD(Back);
}

void ModeSelection::ProgressText(int unlocked, int levels, char* out, size_t size) {
  // The unlocked value is the highest open index, hence the + 1, and the result stays within 1 and
  // levels: 25 of 20 still reads "20 / 20". The inner max is needed because std::clamp requires
  // its upper bound not to lie below the lower one.
  const int open = std::clamp(unlocked + 1, 1, std::max(levels, 1));
  std::snprintf(out, size, "%d / %d", open, levels);
}

void ModeSelection::OnEnable() {
  const DatabaseManager* db = DatabaseManager::instance.get();
  if (!db) return;
  char text[32];
  const std::pair<Text*, int> cards[] = {
      {checkpointProgress.get(), RaceModeRules::For(RaceModeNumber(RaceMode::Checkpoints)).UnlockedLevels(*db)},
      {racingProgress.get(), RaceModeRules::For(RaceModeNumber(RaceMode::Racing)).UnlockedLevels(*db)}};
  for (const auto& [label, unlocked] : cards)
    if (label) {
      ProgressText(unlocked, levelCount, text, sizeof text);
      label->SetText(text);
    }
}

void ModeSelection::OnClickFreeMode() {
  if (DatabaseManager* db = DatabaseManager::instance.get()) db->SetCurrentMode(RaceModeNumber(RaceMode::FreeRide));
  SetActiveIfPresent(vehicleSelection, true);
  gameObject()->SetActive(false);
  PlayClick();
}

void ModeSelection::SelectMode(int i) {
  if (DatabaseManager* db = DatabaseManager::instance.get()) db->SetCurrentMode(i);
  gameObject()->SetActive(false);
  PlayClick();
  // A mode without a course of levels (free ride) goes straight to the showroom.
  const RaceModeRules* rules = RaceModeRules::Find(i);
  // The || is evaluated before the ?:, so a mode number that Find does not know also opens the
  // level grid, without HasCourse being called on null.
  SetActiveIfPresent(!rules || rules->HasCourse() ? levelSelection : vehicleSelection, true);
}

void ModeSelection::SelectLevel(int i) {
  // The quick strip names checkpoint levels; a locked one does not start (the grid shows it locked).
  DatabaseManager* db = DatabaseManager::instance.get();
  // Measured against the checkpoint levels whatever mode is stored, since the strip belongs to
  // that mode alone.
  if (db && (i < 0 || i > db->GetWaypointsLevelsUnlocked())) {
    Debug::Log("ModeSelection: level " + std::to_string(i + 1) + " is locked");
    return;
  }
  if (db) {
    // Mode and level are written together: the level index alone would be taken as a level of
    // whichever mode was stored last.
    db->SetCurrentMode(RaceModeNumber(RaceMode::Checkpoints));
    db->SetCurrentLevel(i);
  }
  SetActiveIfPresent(vehicleSelection, true);
  gameObject()->SetActive(false);
  PlayClick();
}

void ModeSelection::Back() {
  SetActiveIfPresent(mainPanel, true);
  gameObject()->SetActive(false);
  PlayClick();
}

// Folds or unfolds the strip. Until the flag is flipped near the end, isLevelOpen still tells the
// state before the press, so !isLevelOpen means "now unfolding" in every line between.
void ModeSelection::OnClickLevelMode() {
  if (RectTransform* c = content.get()) {
    // Read before the width changes and written back after it, so only the width differs. The size
    // delta stands in when the rect has no height.
    const float height = c->rect().height > 0 ? c->rect().height : c->sizeDelta.y;
    c->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, isLevelOpen ? kFoldedWidth : kUnfoldedWidth);
    c->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, height);
  }
  // Locked levels show on the strip but do not press, as on the level grid.
  const DatabaseManager* db = DatabaseManager::instance.get();
  // Without a store only level 0 can be pressed.
  const int open = db ? db->GetWaypointsLevelsUnlocked() : 0;
  for (size_t i = 0; i < levelButtons.size(); ++i)
    if (Button* btn = levelButtons[i].get()) {
      btn->gameObject()->SetActive(!isLevelOpen);
      btn->interactable = static_cast<int>(i) <= open;
      if (Transform* lock = btn->transform()->Find("Lock")) lock->gameObject()->SetActive(static_cast<int>(i) > open);
    }
  // Only unfolding scrolls; folding leaves the content where it is.
  if (!isLevelOpen) StartCoroutine(Scroll());
  isLevelOpen = !isLevelOpen;
  PlayClick();
}

// Each step covers a tenth of the distance still left, so the strip slows down as it nears
// targetPos. After 30 steps about 4 % of the way remains: from 1000 units off it goes to 900, then
// 810, and stops some 42 short.
Routine ModeSelection::Scroll() {
  for (int step = 0; step < kScrollSteps; ++step) {
    if (RectTransform* c = content.get())
      c->anchoredPosition = Vector2::Lerp(c->anchoredPosition, Vector2{targetPos.x, targetPos.y}, 0.1f);
    co_await wait;
  }
}

}  // namespace wl
