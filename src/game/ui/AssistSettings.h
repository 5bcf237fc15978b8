// The rivals' difficulty and the drive assists in the menus: a row of the five difficulties (on the
// level screen it shows for racing levels only), and the settings' assists panel with auto-throttle,
// the steering assist, the game speed and the one-button preset. Each choice is stored at once
// (PrefKeys.h) and holds from the next race on.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace wl {

class DifficultyRow : public Behaviour {
 public:
  WL_COMPONENT(DifficultyRow, Behaviour)
  // The tick marks of Relaxed .. Expert.
  std::vector<Ref<GameObject>> ticks;
  // Shown only while the stored mode has rivals (the level screen); null: always shown.
  Ref<GameObject> racingOnlyRow;

  void OnEnable() override;
  void SetDifficulty(int difficulty);  // 0 Relaxed .. 4 Expert
  void Show();
};

class AssistSettings : public Behaviour {
 public:
  WL_COMPONENT(AssistSettings, Behaviour)
  Ref<DifficultyRow> difficulty;
  std::vector<Ref<GameObject>> autoThrottleTicks;  // on, off
  Ref<Slider> steeringSlider;                      // tenths of the autopilot's steering, 0..10
  Ref<Text> steeringText;
  Ref<Slider> speedSlider;  // twentieths of the game clock's pace, 14..20
  Ref<Text> speedText;

  void OnEnable() override;
  void Open();
  void Back();
  void SetAutoThrottle(int on);  // 1 on, 0 off
  void OnSteeringChanged(float tenths);
  void OnGameSpeedChanged(float twentieths);
  // The one-button way to play: steering assist 100 % and auto-throttle; nitro stays on its key.
  void OneButton();

 private:
  void Show();
};

}  // namespace wl
