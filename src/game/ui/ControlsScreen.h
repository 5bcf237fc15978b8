// The Controls screen, opened from the settings panel: every driving action's two keys and pad
// input, each rebound by pressing its button and then the new key (or pad button or stick), a
// conflict refused with a message naming the action that holds the input; the steering feel of the
// keyboard and the pad, the sticks' dead zone, rumble and its strength, hold or toggle for nitro and
// the handbrake, reduced camera motion, and "Reset to defaults". Every choice is stored at once
// (ControlSettings).
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/input/Bindings.h"
#include "platform/ui/Slider.h"

namespace wl {

class ControlsScreen : public Behaviour {
 public:
  WL_COMPONENT(ControlsScreen, Behaviour)
  // The key buttons' labels, two per action in Action's order (action * 2 + slot), and the pad's.
  std::vector<Ref<Text>> keyLabels;
  std::vector<Ref<Text>> padLabels;
  Ref<Text> message;
  Ref<Slider> keyboardSteerSlider;
  Ref<Slider> padSteerSlider;
  Ref<Slider> deadZoneSlider;
  Ref<Slider> rumbleStrengthSlider;
  Ref<Text> keyboardSteerText;
  Ref<Text> padSteerText;
  Ref<Text> deadZoneText;
  Ref<Text> rumbleStrengthText;
  // Tick marks of the switches.
  Ref<GameObject> rumbleTick;
  Ref<GameObject> nitroTick;
  Ref<GameObject> handbrakeTick;
  Ref<GameObject> motionTick;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Open();
  void Back();
  // Waits for the key of slot (index % 2) of action (index / 2), or for the action's pad input.
  void RebindKey(int index);
  void RebindPad(int action);
  void ResetDefaults();
  void ToggleRumble();
  void ToggleNitro();
  void ToggleHandbrake();
  void ToggleReduceMotion();
  void OnKeyboardSteerChanged(float value);
  void OnPadSteerChanged(float value);
  void OnDeadZoneChanged(float value);
  void OnRumbleStrengthChanged(float value);

  // The action's name in the shown language ("Throttle", "Gas geben").
  static const std::string& ActionName(Action a);

 private:
  void Refresh();
  void Say(const std::string& text);
  void Finish();
  int pendingAction_ = -1;  // waiting for an input for this action
  int pendingSlot_ = 0;     // 0 or 1 a key slot, -1 the pad
};

}  // namespace wl
