/*
 * Ties the tick to the stored coach setting and flips both on a press. CoachRace reads the setting
 * in its Start, so a flip does not touch a race already set up.
 */
#include "game/race/coach/CoachSwitch.h"

#include "game/progress/PrefKeys.h"
#include "game/ui/MainMenu.h"
#include "platform/prefs/Prefs.h"

namespace wl {

WL_REGISTER(CoachSwitch) {
  WL_FIELD(tick);
  WL_METHOD(Toggle);
}

void CoachSwitch::OnEnable() {
  if (GameObject* t = tick.get()) t->SetActive(Prefs::GetInt(PrefKeys::Coach, PrefKeys::CoachDefault) != 0);
}

void CoachSwitch::Toggle() {
  const int on = Prefs::GetInt(PrefKeys::Coach, PrefKeys::CoachDefault) != 0 ? 0 : 1;
  Prefs::SetInt(PrefKeys::Coach, on);
  if (GameObject* t = tick.get()) t->SetActive(on != 0);
  PlayClick();
}

}  // namespace wl
