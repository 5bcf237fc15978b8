/*
 * Brings the stored options into the screen's ticks, sliders and labels when it starts, and stores
 * each change the moment it is made. Choices by number are refused when out of range and volumes
 * are clamped, before anything is shown or saved. The Show helpers only move marks and labels;
 * storing and applying is left to the methods that call them. The window switches live in Screen,
 * and Update compares full screen with the value last shown, so that a change made elsewhere moves
 * the tick too.
 */
#include "game/ui/Settings.h"

#include <cmath>

#include "game/audio/SoundManager.h"
#include "game/progress/PrefKeys.h"
#include "game/ui/MainMenu.h"
#include "game/vehicles/TouchControls.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/QualitySettings.h"

namespace wl {

WL_REGISTER(Settings) {
  WL_FIELD(qualityTicks);
  WL_FIELD(controlTicks);
  WL_FIELD(controlHovers);
  WL_FIELD(tiltOption);
  WL_FIELD(wheelOption);
  WL_FIELD(volumeSlider);
  WL_FIELD(musicSlider);
  WL_FIELD(effectsSlider);
  WL_FIELD(volumeText);
  WL_FIELD(musicText);
  WL_FIELD(effectsText);
  WL_FIELD(settingsPanel);
  WL_FIELD(ghostTicks);
  WL_METHOD(SetQuality);
  WL_METHOD(SetControls);
  WL_METHOD(OnVolumeChanged);
  WL_METHOD(OnMusicVolumeChanged);
  WL_METHOD(OnEffectsVolumeChanged);
  WL_METHOD(SetGhosts);
  WL_METHOD(Back);
  WL_FIELD(fullScreenTick);
  WL_FIELD(vSyncTick);
  WL_METHOD(ToggleFullScreen);
  WL_METHOD(ToggleVSync);
  WL_FIELD(textSizeLabel);
  WL_FIELD(paletteLabel);
  WL_METHOD(SetTextSize);
  WL_METHOD(CycleTextSize);
  WL_METHOD(SetPalette);
  WL_METHOD(CyclePalette);
}

namespace {
// Turns on the mark at one index and turns off the others. An index outside the list turns them
// all off.
void ShowOnly(const std::vector<Ref<GameObject>>& marks, int which) {
  for (size_t i = 0; i < marks.size(); ++i)
    if (GameObject* g = marks[i].get()) g->SetActive(static_cast<int>(i) == which);
}
}  // namespace

void Settings::Start() {
  ShowSeeing();
  const int q = Prefs::GetInt(PrefKeys::QualityLevel, PrefKeys::QualityLevelDefault);
  // Quality is stored as 1 to 3 while ticks and engine levels count from 0, so a stored 2 means
  // tick 1 and level 1. Any other stored value leaves both untouched.
  if (q >= 1 && q <= 3) {
    ShowQuality(q);
    QualitySettings::SetQualityLevel(q - 1);
  }
  // The main menu writes the defaults on its own start, which may come after this one.
  const int c = Prefs::GetInt(PrefKeys::Controls, PrefKeys::ControlsDefault);
  const bool tilt = Input::accelerometerAvailable();
  if (GameObject* t = tiltOption.get()) {
    // Without an accelerometer the tilt option disappears and the wheel option takes over its
    // position, provided both have a RectTransform.
    t->SetActive(tilt);
    auto* from = t->GetComponent<RectTransform>();
    auto* to = wheelOption ? wheelOption->GetComponent<RectTransform>() : nullptr;
    if (!tilt && from && to) {
      // Once only: the wheel keeps the place it moved to on later starts of this screen.
      to->anchoredPosition = from->anchoredPosition;
      wheelOption.reset();
    }
  }
  // What the race will use: a stored tilt choice steers with the buttons on a device without tilt.
  ShowControls(static_cast<int>(TouchControls::Effective(c, tilt)));
  const float volume = Prefs::GetFloat(PrefKeys::Sound, PrefKeys::SoundDefault);
  const float music = Prefs::GetFloat(PrefKeys::Music, PrefKeys::MusicDefault);
  const float effects = Prefs::GetFloat(PrefKeys::Effects, PrefKeys::EffectsDefault);
  // Set without notifying: a change handler would write the value just read back to the prefs and
  // apply it once more.
  if (Slider* s = volumeSlider.get()) s->SetValueWithoutNotify(volume);
  if (Slider* s = musicSlider.get()) s->SetValueWithoutNotify(music);
  if (Slider* s = effectsSlider.get()) s->SetValueWithoutNotify(effects);
  ShowPercent(volumeText.get(), volume);
  ShowPercent(musicText.get(), music);
  ShowPercent(effectsText.get(), effects);
  // The window applied these before it opened; a headless run only shows them.
  Screen::fullScreen = Prefs::GetInt(PrefKeys::FullScreen, PrefKeys::FullScreenDefault) != 0;
  Screen::vSync = Prefs::GetInt(PrefKeys::VSync, PrefKeys::VSyncDefault) != 0;
  // Comes after both Screen values are set, because it reads them from there.
  ShowWindowSwitches();
  // The first tick means on and the second off; any stored value but 0 counts as on.
  ShowOnly(ghostTicks, Prefs::GetInt(PrefKeys::Ghosts, PrefKeys::GhostsDefault) != 0 ? 0 : 1);
}

// Only full screen is watched here; the vSync tick is refreshed along with it.
void Settings::Update() {
  if (Screen::fullScreen != shownFullScreen_) ShowWindowSwitches();
}

void Settings::ShowWindowSwitches() {
  // Remembered here so that Update does not refresh the ticks again in the next frame.
  shownFullScreen_ = Screen::fullScreen;
  if (GameObject* t = fullScreenTick.get()) t->SetActive(Screen::fullScreen);
  if (GameObject* t = vSyncTick.get()) t->SetActive(Screen::vSync);
}

void Settings::ShowQuality(int quality) { ShowOnly(qualityTicks, quality - 1); }

void Settings::ShowControls(int type) {
  ShowOnly(controlTicks, type);
  ShowOnly(controlHovers, type);
}

void Settings::SetQuality(int quality) {
  // Checked first, so a refused value leaves the ticks, the stored choice and the engine's level
  // as they were.
  if (quality < 1 || quality > 3) {
    Debug::LogWarning("settings: quality must be 1, 2 or 3, got " + std::to_string(quality));
    return;
  }
  ShowQuality(quality);
  Prefs::SetInt(PrefKeys::QualityLevel, quality);
  QualitySettings::SetQualityLevel(quality - 1);
  PlayClick();
}

void Settings::SetControls(int type) {
  if (type < 0 || type > 2) {
    Debug::LogWarning("settings: control type must be 0, 1 or 2, got " + std::to_string(type));
    return;
  }
  // A new tilt choice is refused without a sensor, though its number is in range. One that is
  // already stored is handled in Start, which shows the controls that take its place.
  if (type == static_cast<int>(TouchControls::Type::Tilt) && !Input::accelerometerAvailable()) {
    Debug::LogWarning("settings: this device has no accelerometer, so tilt steering is not offered");
    return;
  }
  ShowControls(type);
  // The choice is only stored and marked here; no controls are switched by this method.
  Prefs::SetInt(PrefKeys::Controls, type);
  PlayClick();
}

void Settings::OnVolumeChanged(float value) {
  // Clamped once at the top, so the stored, the applied and the shown volume are the same number.
  value = Mathf::Clamp01(value);
  Prefs::SetFloat(PrefKeys::Sound, value);
  AudioListener::volume = value;
  ShowPercent(volumeText.get(), value);
}

// Rounds to the nearest whole percent: 0.556 shows "56 %", where a plain cast would cut it to 55.
// A missing label is skipped.
void Settings::ShowPercent(Text* label, float value) {
  if (label) label->SetText(std::to_string(static_cast<int>(std::lround(Mathf::Clamp01(value) * 100))) + " %");
}

void Settings::OnMusicVolumeChanged(float value) {
  value = Mathf::Clamp01(value);
  Prefs::SetFloat(PrefKeys::Music, value);
  // Without a sound manager the volume is still stored and shown, just not applied here.
  if (SoundManager* sm = SoundManager::instance.get()) sm->SetMusicVolume(value);
  ShowPercent(musicText.get(), value);
}

void Settings::OnEffectsVolumeChanged(float value) {
  value = Mathf::Clamp01(value);
  Prefs::SetFloat(PrefKeys::Effects, value);
  if (SoundManager* sm = SoundManager::instance.get()) sm->SetEffectsVolume(value);
  ShowPercent(effectsText.get(), value);
}

void Settings::ToggleFullScreen() {
  // Flips the live state rather than the stored one, so the switch does what the player sees even
  // after full screen was changed elsewhere.
  Screen::fullScreen = !Screen::fullScreen;
  Prefs::SetInt(PrefKeys::FullScreen, Screen::fullScreen ? 1 : 0);
  ShowWindowSwitches();
  PlayClick();
}

void Settings::ToggleVSync() {
  Screen::vSync = !Screen::vSync;
  // The new state is stored as 1 or 0, the form Start reads back by comparing with 0.
  Prefs::SetInt(PrefKeys::VSync, Screen::vSync ? 1 : 0);
  ShowWindowSwitches();
  PlayClick();
}

void Settings::SetGhosts(int on) {
  if (on != 0 && on != 1) {
    Debug::LogWarning("settings: ghosts must be 1 (on) or 0 (off), got " + std::to_string(on));
    return;
  }
  // The argument and the tick index run opposite ways: on = 1 lights tick 0, on = 0 lights tick 1.
  ShowOnly(ghostTicks, on ? 0 : 1);
  Prefs::SetInt(PrefKeys::Ghosts, on);
  PlayClick();
}

void Settings::Back() {
  // Without a panel assigned, the component hides its own object instead.
  GameObject* p = settingsPanel.get();
  (p ? p : gameObject())->SetActive(false);
}

}  // namespace wl
