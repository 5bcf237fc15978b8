/*
 * Turns a stored best run into a text on the clipboard, and turns such a text back into a race
 * against that run. Both directions settle the mode and level first or check against them, and
 * walk through a chain of tests in which a failing one ends the call with its own message.
 * Messages go through Show, which fills the same pattern twice, in English for the dumps and in
 * the shown language for the label. An accepted code is handed to the race through GhostCode's
 * pending slot, after the level has been chosen.
 */
#include "game/ui/GhostCodes.h"

#include <cstdio>

#include "game/localization/LocalizationManager.h"
#include "game/progress/DatabaseManager.h"
#include "game/race/GameManager.h"
#include "game/race/ghost/GhostCode.h"
#include "game/race/ghost/GhostCodeText.h"
#include "game/race/modes/RaceMode.h"
#include "game/race/modes/RaceModeRules.h"
#include "game/ui/LevelSelection.h"
#include "game/ui/MainMenu.h"
#include "platform/core/Application.h"
#include "platform/core/Clipboard.h"
#include "platform/core/TextCatalog.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Graphic.h"

namespace wl {

WL_REGISTER(GhostCodes) {
  WL_FIELD(statusText);
  WL_FIELD(levelSelection);
  WL_FIELD(shareButton);
  WL_RUNTIME(status);
  WL_METHOD(Share);
  WL_METHOD(RaceCode);
}

namespace {

// The mode and level Share and Race a code work on: the race's own in the race scene, else the
// stored selection.
void CurrentLevel(int& mode, int& level) {
  if (GameManager* gm = GameManager::instance.get()) {
    mode = gm->Rules().number();
    level = gm->currentLevel;
  } else if (DatabaseManager* db = DatabaseManager::instance.get()) {
    mode = db->GetCurrentMode();
    level = db->GetCurrentLevel();
  } else {
    // With neither a race nor a store, -1 stands for no mode and no level.
    mode = level = -1;
  }
}

}  // namespace

// Drops the last outcome, so a reopened panel does not start with an old message. The share button
// is touched only while a GameManager exists; elsewhere it keeps its state.
void GhostCodes::OnEnable() {
  status.clear();
  if (Text* t = statusText.get()) t->SetText("");
  if (GameManager* gm = GameManager::instance.get())
    if (GameObject* b = shareButton.get()) b->SetActive(gm->Rules().KeepsBestRun());
}

void GhostCodes::Show(const std::string& key, const std::string& english, const std::string& level,
                      const std::string& detail, const std::string& shownDetail) {
  char text[320];
  TextCatalog::Compose(text, sizeof text, english, {{"{n}", level.c_str()}, {"{w}", detail.c_str()}});
  // Copied out here because the same buffer is filled again for the label.
  status = text;
  const std::string& shown = shownDetail.empty() ? detail : shownDetail;
  TextCatalog::Compose(text, sizeof text, Localized(key, english), {{"{n}", level.c_str()}, {"{w}", shown.c_str()}});
  if (Text* t = statusText.get()) t->SetText(text);
}

void GhostCodes::Share() {
  PlayClick();
  int mode = 0, level = 0;
  CurrentLevel(mode, level);
  // Levels count from 0 in the code and from 1 on screen: level 6 reads "7".
  const std::string number = std::to_string(level + 1);
  const RaceModeRules& rules = RaceModeRules::For(mode);
  const std::string key = rules.BestRunKey(level);
  BestRun run;
  std::string why;
  // Tested left to right: the prefs are asked only with a non-empty key, and a run is decoded only
  // from an entry that exists. All three failures share one message.
  if (key.empty() || !Prefs::HasKey(key) || !BestRun::Decode(Prefs::GetString(key), run, why))
    return Show(codes_text::kNoRun.key, codes_text::kNoRun.english, number);
  const std::string code = GhostCode::Encode(mode, level, run, why);
  // An empty code is Encode's refusal. The player reads the plain "no run" line, and the reason
  // goes to the log.
  if (code.empty()) {
    Debug::LogWarning("GhostCodes: the best run of level " + number + " cannot be shared (" + why + ")");
    return Show(codes_text::kNoRun.key, codes_text::kNoRun.english, number);
  }
  if (!Clipboard::SetText(code)) return Show(codes_text::kCopyFailed.key, codes_text::kCopyFailed.english, number);
  Debug::Log("GhostCodes: the code of level " + number + " is on the clipboard (" + std::to_string(code.size()) +
             " characters)");
  Show(codes_text::kCopied.key, codes_text::kCopied.english, number);
}

void GhostCodes::RaceCode() {
  PlayClick();
  GhostCode code;
  std::string why;
  GhostCode::Refusal refusal;
  // The refusal branch reads refusal.line at once, so Decode has to set it whenever it returns
  // false.
  if (!GhostCode::Decode(Clipboard::GetText(), code, why, &refusal)) {
    char n[24], m[24], reason[200];
    // Compose takes C strings, so the numbers become text first; the longest 64-bit value needs 20
    // characters and the terminator.
    std::snprintf(n, sizeof n, "%lld", refusal.n);
    std::snprintf(m, sizeof m, "%lld", refusal.m);
    TextCatalog::Compose(reason, sizeof reason, Localized(refusal.line->key, refusal.line->english),
                         {{"{n}", n}, {"{m}", m}});
    return Show(codes_text::kRefused.key, codes_text::kRefused.english, "", why, reason);
  }
  const std::string number = std::to_string(code.level + 1);
  int mode = 0, level = 0;
  CurrentLevel(mode, level);
  DatabaseManager* db = DatabaseManager::instance.get();
  // A code is raced only in its own mode. The message depends on the code's mode, not the current
  // one, to tell the player where it belongs.
  if (code.mode != mode) {
    const auto& text = code.mode == RaceModeNumber(RaceMode::Racing) ? codes_text::kForRacing
                                                                     : codes_text::kForCheckpoints;
    return Show(text.key, text.english, number);
  }
  // The unlocked value is the highest open index: 6 admits levels 0 to 6. Without a store it is
  // -1, which locks even level 0.
  const int open = db ? RaceModeRules::For(mode).UnlockedLevels(*db) : -1;
  if (code.level > open) return Show(codes_text::kLocked.key, codes_text::kLocked.english, number);
  Show(codes_text::kRacing.key, codes_text::kRacing.english, number);
  // Choosing the level the way its button does clears any earlier code; this one is then kept
  // (in memory only) for the races of that level.
  if (LevelSelection* ls = levelSelection.get()) ls->SelectLevel(code.level);
  GhostCode::SetPending(code);
}

}  // namespace wl
