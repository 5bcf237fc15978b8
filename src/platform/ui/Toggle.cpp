/*
 * Switches toggles and shows their state. A tap passes through OnPointerClick to SetIsOn, which
 * turns off the rest of the group before calling its own bindings; OnLayout makes the check mark
 * follow isOn, however it was set.
 */
#include "platform/ui/Toggle.h"

#include "platform/core/Application.h"
#include "platform/ui/Button.h"

namespace wl {

WL_REGISTER(ToggleGroup) { WL_FIELD(allowSwitchOff); }

WL_REGISTER(Toggle) {
  WL_FIELD(isOn);
  WL_FIELD(graphic);
  WL_FIELD(group);
  WL_FIELD(onValueChanged);
}

void Toggle::SetIsOnWithoutNotify(bool on) { isOn = on; }

void Toggle::SetIsOn(bool on) {
  if (on == isOn) return;
  isOn = on;
  if (on && group) {
    // Exclusive group: the others go off (and say so).
    std::vector<Component*> all;
    FindObjectsOfType(Toggle::StaticType(), all, true);
    for (Component* c : all) {
      auto* t = static_cast<Toggle*>(c);
      // The nested call passes false and so skips this group search, which ends the recursion
      // after one level.
      if (t != this && t->group.get() == group.get() && t->isOn) t->SetIsOn(false);
    }
  }
  std::vector<BoundCall> calls = onValueChanged;
  for (const BoundCall& c : calls) {
    try {
      InvokeWithValue(c, on ? 1.0f : 0.0f);
    } catch (const std::exception& ex) {
      Debug::LogError(std::string("Toggle call failed: ") + ex.what());
    }
  }
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable()) return;
  // Holds back only taps; SetIsOn(false) from code still works.
  if (isOn && group && !group->allowSwitchOff) return;
  SetIsOn(!isOn);
}

void Toggle::OnLayout(RectTransform&) {
  if (Graphic* g = graphic.get())
    if (g->enabled() != isOn) g->SetEnabled(isOn);
}

}  // namespace wl
