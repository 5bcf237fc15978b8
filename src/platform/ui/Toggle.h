// A toggle: a tap flips it; its check mark shows while it is on. Toggles sharing a group are
// exclusive: turning one on turns the others off.
#pragma once

#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/UISystem.h"

namespace wl {

class ToggleGroup : public Behaviour {
 public:
  WL_COMPONENT(ToggleGroup, Behaviour)
  bool allowSwitchOff = false;  // whether tapping the toggle that is on turns it off
};

class Toggle : public Selectable, public LayoutController {
 public:
  WL_COMPONENT(Toggle, Selectable)
  bool isOn = true;
  Ref<Graphic> graphic;  // the check mark, enabled while on
  Ref<ToggleGroup> group;
  // Called with 1 (on) or 0 (off) when the player or SetIsOn changes it.
  std::vector<BoundCall> onValueChanged;

  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(const PointerEventData& e) override;
  void OnLayout(RectTransform& self) override;
};

}  // namespace wl
