/*
 * Shows the stored race assists in the menu widgets and writes the player's choices back to Prefs.
 * Show reads them through RaceAssists::FromSettings, while the handlers store a value and update
 * just the widgets it affects. Sliders work in coarse steps and Prefs in per cent, so the factors
 * in Show and in the slider handlers must stay inverse to one another.
 */
#include "game/ui/AssistSettings.h"

#include <cmath>
#include <cstdio>

#include "game/progress/PrefKeys.h"
#include "game/race/Assists.h"
#include "game/race/modes/RaceModeRules.h"
#include "game/ui/MainMenu.h"
#include "platform/core/Application.h"
#include "platform/prefs/Prefs.h"

namespace wl {

WL_REGISTER(DifficultyRow) {
  WL_FIELD(ticks);
  WL_FIELD(racingOnlyRow);
  WL_METHOD(SetDifficulty);
}

WL_REGISTER(AssistSettings) {
  WL_FIELD(difficulty);
  WL_FIELD(autoThrottleTicks);
  WL_FIELD(steeringSlider);
  WL_FIELD(steeringText);
  WL_FIELD(speedSlider);
  WL_FIELD(speedText);
  WL_METHOD(Open);
  WL_METHOD(Back);
  WL_METHOD(SetAutoThrottle);
  WL_METHOD(OnSteeringChanged);
  WL_METHOD(OnGameSpeedChanged);
  WL_METHOD(OneButton);
}

namespace {

// An index outside the list hides all the marks; null entries are skipped but still take up an
// index.
void ShowOnly(const std::vector<Ref<GameObject>>& marks, int which) {
  for (size_t i = 0; i < marks.size(); ++i)
    if (GameObject* g = marks[i].get()) g->SetActive(static_cast<int>(i) == which);
}

void ShowPercent(Text* label, int percent) {
  if (!label) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d %%", percent);
  label->SetText(text);
}

}  // namespace

void DifficultyRow::OnEnable() { Show(); }

void DifficultyRow::Show() {
  // Only a mode with rivals has a difficulty to choose.
  if (GameObject* row = racingOnlyRow.get())
    row->SetActive(RaceModeRules::For(Prefs::GetInt(PrefKeys::Mode, 0)).HasStandings());
  ShowOnly(ticks, static_cast<int>(RaceAssists::FromSettings().difficulty));
}

void DifficultyRow::SetDifficulty(int d) {
  // Checked before storing, so a wrongly bound button leaves the stored difficulty and the ticks
  // as they were.
  if (d < 0 || d >= static_cast<int>(kDifficulties.size())) {
    Debug::LogWarning("settings: difficulty must be 0 (Relaxed) to 4 (Expert), got " + std::to_string(d));
    return;
  }
  Prefs::SetInt(PrefKeys::Difficulty, d);
  ShowOnly(ticks, d);
  PlayClick();
}

void AssistSettings::OnEnable() { Show(); }

void AssistSettings::Show() {
  const RaceAssists a = RaceAssists::FromSettings();
  // The tick list runs on, off, so auto-throttle on picks index 0.
  ShowOnly(autoThrottleTicks, a.autoThrottle ? 0 : 1);
  // Set without notifying, or merely showing the panel would run the change handlers and store
  // values. An assist of 70 puts this slider at 7, and a speed of 85 puts the next at 17.
  if (Slider* s = steeringSlider.get()) s->SetValueWithoutNotify(static_cast<float>(a.steeringAssist) / 10.0f);
  if (Slider* s = speedSlider.get()) s->SetValueWithoutNotify(static_cast<float>(a.gameSpeed) / 5.0f);
  ShowPercent(steeringText.get(), a.steeringAssist);
  ShowPercent(speedText.get(), a.gameSpeed);
  if (DifficultyRow* row = difficulty.get()) row->Show();
}

void AssistSettings::Open() {
  gameObject()->SetActive(true);
  PlayClick();
}

void AssistSettings::Back() {
  gameObject()->SetActive(false);
  PlayClick();
}

void AssistSettings::SetAutoThrottle(int on) {
  if (on != 0 && on != 1) {
    Debug::LogWarning("settings: auto-throttle must be 1 (on) or 0 (off), got " + std::to_string(on));
    return;
  }
  Prefs::SetInt(PrefKeys::AutoThrottle, on);
  ShowOnly(autoThrottleTicks, on ? 0 : 1);
  PlayClick();
}

void AssistSettings::OnSteeringChanged(float tenths) {
  // NaN would pass through to lround, which has no defined result for it.
  if (!std::isfinite(tenths)) return;
  // Rounded to a whole tenth first: 7.4 becomes 7 and is stored as 70.
  const int percent = static_cast<int>(std::lround(Mathf::Clamp(tenths, 0.0f, 10.0f))) * 10;
  Prefs::SetInt(PrefKeys::SteeringAssist, percent);
  ShowPercent(steeringText.get(), percent);
}

void AssistSettings::OnGameSpeedChanged(float twentieths) {
  if (!std::isfinite(twentieths)) return;
  // The clamp keeps the stored speed within 70 to 100 per cent; 17 gives 85.
  const int percent = static_cast<int>(std::lround(Mathf::Clamp(twentieths, 14.0f, 20.0f))) * 5;
  Prefs::SetInt(PrefKeys::GameSpeed, percent);
  ShowPercent(speedText.get(), percent);
}

void AssistSettings::OneButton() {
  // Starts from the stored settings and writes back two of them, so difficulty and game speed stay
  // as chosen.
  const RaceAssists a = RaceAssists::OneButton(RaceAssists::FromSettings());
  Prefs::SetInt(PrefKeys::AutoThrottle, a.autoThrottle ? 1 : 0);
  Prefs::SetInt(PrefKeys::SteeringAssist, a.steeringAssist);
  Show();
  PlayClick();
}

}  // namespace wl
