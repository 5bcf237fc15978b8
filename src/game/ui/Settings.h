// The settings panel: graphics quality (1 low, 2 medium, 3 high), control type (0 buttons,
// 1 tilt, 2 steering wheel), the master volume, whether the best run's ghost rides along, and the
// window's full screen and vertical sync, all kept in the preference store.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Slider.h"

namespace wl {

class Settings : public Behaviour {
 public:
  WL_COMPONENT(Settings, Behaviour)
  // Tick marks of the quality choices low, medium, high.
  std::vector<Ref<GameObject>> qualityTicks;
  // Tick and hover marks of the control types buttons, tilt, steering wheel.
  std::vector<Ref<GameObject>> controlTicks;
  std::vector<Ref<GameObject>> controlHovers;
  // The tilt choice, offered only where the device has an accelerometer.
  Ref<GameObject> tiltOption;
  // Takes the tilt choice's place when tilt is hidden, so the row has no gap.
  Ref<GameObject> wheelOption;
  Ref<Slider> volumeSlider;
  Ref<Slider> musicSlider;
  Ref<Slider> effectsSlider;
  // The levels in per cent on the sliders' tracks.
  Ref<Text> volumeText;
  Ref<Text> musicText;
  Ref<Text> effectsText;
  Ref<GameObject> settingsPanel;
  // Tick marks of the window switches.
  Ref<GameObject> fullScreenTick;
  Ref<GameObject> vSyncTick;
  // Tick marks of the ghost choices on, off.
  std::vector<Ref<GameObject>> ghostTicks;
  // The text size and palette buttons' labels ("Text 125 %", "Colour-blind safe").
  Ref<Text> textSizeLabel;
  Ref<Text> paletteLabel;

  void Start() override;
  void Update() override;  // follows full screen switched by F11

  void SetQuality(int quality);  // 1, 2 or 3
  void SetControls(int type);    // 0, 1 or 2
  void OnVolumeChanged(float value);
  void OnMusicVolumeChanged(float value);
  void OnEffectsVolumeChanged(float value);
  void SetGhosts(int on);  // 1 on, 0 off
  void Back();
  void ToggleFullScreen();
  void ToggleVSync();
  // Seeing (SettingsSeeing.cpp): the labels' size in per cent (80, 100, 125, 150) and the palette
  // (0 usual, 1 colour-blind safe), each stored; the Cycle operations step to the next choice.
  void SetTextSize(int percent);
  void CycleTextSize();
  void SetPalette(int palette);
  void CyclePalette();

 private:
  void ShowQuality(int quality);
  void ShowControls(int type);
  static void ShowPercent(Text* label, float value);
  void ShowWindowSwitches();
  void ShowSeeing();
  bool shownFullScreen_ = false;
};

}  // namespace wl
