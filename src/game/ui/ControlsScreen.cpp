/*
 * Shows the key and pad bindings, steering feel and control options, and lets the player change
 * them. A rebind spans frames: RebindKey or RebindPad starts a capture in Bindings and records its
 * goal in pendingAction_ and pendingSlot_, then Update polls until an input arrives, the wait is
 * cancelled or something else ends it. Finish closes the wait, clears the message and repaints, so
 * text for the player must be set after it. Refresh repaints the widgets from Bindings and
 * ControlSettings, which hold the actual values.
 */
#include "game/ui/ControlsScreen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "game/localization/LocalizationManager.h"
#include "game/ui/MainMenu.h"
#include "game/vehicles/ControlSettings.h"
#include "platform/core/Application.h"
#include "platform/core/TextCatalog.h"
#include "platform/ui/Graphic.h"

namespace wl {

WL_REGISTER(ControlsScreen) {
  WL_FIELD(keyLabels);
  WL_FIELD(padLabels);
  WL_FIELD(message);
  WL_FIELD(keyboardSteerSlider);
  WL_FIELD(padSteerSlider);
  WL_FIELD(deadZoneSlider);
  WL_FIELD(rumbleStrengthSlider);
  WL_FIELD(keyboardSteerText);
  WL_FIELD(padSteerText);
  WL_FIELD(deadZoneText);
  WL_FIELD(rumbleStrengthText);
  WL_FIELD(rumbleTick);
  WL_FIELD(nitroTick);
  WL_FIELD(handbrakeTick);
  WL_FIELD(motionTick);
  WL_METHOD(Open);
  WL_METHOD(Back);
  WL_METHOD(RebindKey);
  WL_METHOD(RebindPad);
  WL_METHOD(ResetDefaults);
  WL_METHOD(ToggleRumble);
  WL_METHOD(ToggleNitro);
  WL_METHOD(ToggleHandbrake);
  WL_METHOD(ToggleReduceMotion);
  WL_METHOD(OnKeyboardSteerChanged);
  WL_METHOD(OnPadSteerChanged);
  WL_METHOD(OnDeadZoneChanged);
  WL_METHOD(OnRumbleStrengthChanged);
}

namespace {
constexpr int kActions = Bindings::kActions;
constexpr const char* kWaiting = "...";

// The table's keys of the actions' names and their English (the screen's labels use the same rows).
struct ActionText {
  std::string key, english;
};
// Indexed by the value of Action, so the rows must keep the enum's order; ActionName also returns
// references that may lead into this table, which therefore has to outlive its callers.
const std::array<ActionText, kActions> kActionTexts = {{
    {"controls.action.throttle", "Throttle"},
    {"controls.action.brake", "Brake / reverse"},
    {"controls.action.steer_left", "Steer left"},
    {"controls.action.steer_right", "Steer right"},
    {"controls.action.handbrake", "Handbrake"},
    {"race.nitro_label", "Nitro"},
    {"race.reset", "Reset"},
    {"controls.action.pause", "Pause"},
    {"controls.action.camera", "Camera"},
}};
const std::string kPressKey = "controls.press_key";
const std::string kPressPad = "controls.press_pad";
const std::string kTaken = "controls.taken";
const std::string kRestored = "controls.restored";
const std::string kReserved = "controls.reserved";

// A key as the player reads it, the named ones in the shown language ("Leertaste").
std::string ShownKey(KeyCode k) {
  static const std::array<std::pair<KeyCode, std::string>, 8> kWords = {{{KeyCode::UpArrow, "Up"},
                                                                         {KeyCode::DownArrow, "Down"},
                                                                         {KeyCode::LeftArrow, "Left"},
                                                                         {KeyCode::RightArrow, "Right"},
                                                                         {KeyCode::Space, "Space"},
                                                                         {KeyCode::Return, "Return"},
                                                                         {KeyCode::Escape, "Escape"},
                                                                         {KeyCode::Backspace, "Backspace"}}};
  // Built once from the English words, as in "controls.key.Space". Changing a word above therefore
  // changes its table key too, and adding one means raising both array sizes.
  static const std::array<std::string, 8> kKeys = [] {
    std::array<std::string, 8> keys;
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = "controls.key." + kWords[i].second;
    return keys;
  }();
  for (size_t i = 0; i < kWords.size(); ++i)
    if (kWords[i].first == k) return Localized(kKeys[i], kWords[i].second);
  return Bindings::KeyLabel(k);
}

// A pad input as the player reads it: "Pad A" ("Manette A"), "LS left" ("LS links").
std::string ShownPad(const PadInput& p) {
  const std::string english = Bindings::PadLabel(p);
  // The button's index picks the letter directly, so this relies on A, B, X and Y being numbered 0
  // to 3; later buttons and other kinds of input take the path below.
  if (p.kind == PadInput::Kind::Button && p.index <= static_cast<int>(GamepadButton::Y)) {
    static const std::string key = "controls.pad_button", pattern = "Pad {b}";
    static const char* const letters[] = {"A", "B", "X", "Y"};
    char text[64];
    TextCatalog::Compose(text, sizeof text, Localized(key, pattern), {{"{b}", letters[p.index]}});
    return text;
  }
  // The table key is derived from the English label: "LS left" becomes "controls.pad.ls_left". The
  // cast to unsigned char is needed because tolower is undefined for negative values.
  std::string key = "controls.pad.";
  for (char c : english)
    key += (c == ' ' || c == '-') ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return Localized(key, english);
}

void SetLabel(const Ref<Text>& t, const std::string& s) {
  if (Text* l = t.get()) l->SetText(s);
}
void ShowTick(const Ref<GameObject>& g, bool on) {
  if (GameObject* o = g.get()) o->SetActive(on);
}
void ShowPercent(const Ref<Text>& t, int percent) { SetLabel(t, std::to_string(percent) + " %"); }
// A slider's value as a whole per cent on a step (the pad's and keys' moves go by a tenth).
int Percent(float v, int lo, int hi, int step) {
  // NaN and infinity fall back to the lowest value, as lround has no defined result for them.
  if (!std::isfinite(v)) v = static_cast<float>(lo);
  // With a step of 5, 83 is 16.6 steps, rounds to 17 and gives 85.
  const int p = static_cast<int>(std::lround(v / static_cast<float>(step))) * step;
  // Clamped after rounding, so rounding can't carry the result past a limit.
  return std::clamp(p, lo, hi);
}
}  // namespace

const std::string& ControlsScreen::ActionName(Action a) {
  // Static because the function returns a reference, which must stay valid for an action out of
  // range too.
  static const std::string none;
  const int i = static_cast<int>(a);
  if (i < 0 || i >= kActions) return none;
  const ActionText& t = kActionTexts[static_cast<size_t>(i)];
  return Localized(t.key, t.english);
}

void ControlsScreen::OnEnable() {
  // Loaded before Refresh, which paints from these settings.
  ControlSettings::Load();
  pendingAction_ = -1;
  Say("");
  Refresh();
}

void ControlsScreen::OnDisable() {
  // Ends the capture only when this screen is waiting, so that hiding it otherwise leaves a
  // capture begun elsewhere alone.
  if (pendingAction_ >= 0) Bindings::EndCapture();
  pendingAction_ = -1;
}

void ControlsScreen::Open() {
  gameObject()->SetActive(true);
  PlayClick();
}

void ControlsScreen::Back() {
  gameObject()->SetActive(false);
  PlayClick();
}

// Repaints all the widgets from the current values. This also removes the waiting dots from a slot
// whose rebind has ended, which is why Finish and the Rebind methods call it.
void ControlsScreen::Refresh() {
  for (int a = 0; a < kActions; ++a) {
    const Binding& b = Bindings::Get(static_cast<Action>(a));
    // Key labels come in pairs per action: action 3 owns entries 6 and 7. Lists shorter than the
    // table are allowed, and the labels they lack are skipped.
    for (int s = 0; s < 2; ++s)
      if (static_cast<size_t>(2 * a + s) < keyLabels.size())
        SetLabel(keyLabels[static_cast<size_t>(2 * a + s)], ShownKey(b.keys[s]));
    if (static_cast<size_t>(a) < padLabels.size()) SetLabel(padLabels[static_cast<size_t>(a)], ShownPad(b.pad));
  }
  const SteerFeel& f = Bindings::feel();
  const std::pair<Slider*, int> sliders[] = {{keyboardSteerSlider.get(), f.keyboardSensitivity},
                                             {padSteerSlider.get(), f.padSensitivity},
                                             {deadZoneSlider.get(), f.deadZone},
                                             {rumbleStrengthSlider.get(), Bindings::rumbleStrength()}};
  // Without notifying, since the change handlers would round the values and store them again.
  for (auto [slider, v] : sliders)
    if (slider) slider->SetValueWithoutNotify(static_cast<float>(v));
  ShowPercent(keyboardSteerText, f.keyboardSensitivity);
  ShowPercent(padSteerText, f.padSensitivity);
  ShowPercent(deadZoneText, f.deadZone);
  ShowPercent(rumbleStrengthText, Bindings::rumbleStrength());
  const ControlOptions& o = ControlSettings::options();
  ShowTick(rumbleTick, Bindings::rumbleOn());
  ShowTick(nitroTick, o.nitroToggle);
  ShowTick(handbrakeTick, o.handbrakeToggle);
  ShowTick(motionTick, o.reduceMotion);
}

void ControlsScreen::Say(const std::string& text) { SetLabel(message, text); }

// The index counts key labels, two to an action: 7 means action 3, slot 1, the second key for
// steering right.
void ControlsScreen::RebindKey(int index) {
  if (index < 0 || index >= 2 * kActions) {
    Debug::LogWarning("controls: no key slot " + std::to_string(index));
    return;
  }
  Refresh();  // a wait already running on another slot ends
  pendingAction_ = index / 2;
  pendingSlot_ = index % 2;
  Bindings::BeginCapture(Bindings::Capture::Key);
  // A missing label yields an empty Ref, which SetLabel ignores, so the rebind still works without
  // one.
  SetLabel(keyLabels.size() > static_cast<size_t>(index) ? keyLabels[static_cast<size_t>(index)] : Ref<Text>{},
           kWaiting);
  char text[256];
  TextCatalog::Compose(text, sizeof text, Localized(kPressKey, "Press a key for {a} (a click cancels)"),
                       {{"{a}", ActionName(static_cast<Action>(pendingAction_)).c_str()}});
  Say(text);
  PlayClick();
}

void ControlsScreen::RebindPad(int action) {
  if (action < 0 || action >= kActions) {
    Debug::LogWarning("controls: no action " + std::to_string(action));
    return;
  }
  // Puts back the label of a wait that was still running before the dots go onto the new one.
  Refresh();
  pendingAction_ = action;
  // A slot of -1 marks a pad rebind; Update tests the sign to choose between key and pad.
  pendingSlot_ = -1;
  Bindings::BeginCapture(Bindings::Capture::Pad);
  SetLabel(padLabels.size() > static_cast<size_t>(action) ? padLabels[static_cast<size_t>(action)] : Ref<Text>{},
           kWaiting);
  char text[256];
  TextCatalog::Compose(text, sizeof text,
                       Localized(kPressPad, "Press a pad button or push a stick for {a} (Escape cancels)"),
                       {{"{a}", ActionName(static_cast<Action>(action)).c_str()}});
  Say(text);
  PlayClick();
}

// Polls the running capture and does nothing while no rebind is pending. The action, key and pad
// input are copied to locals first because Finish resets the wait before they are last used.
void ControlsScreen::Update() {
  if (pendingAction_ < 0) return;
  const auto a = static_cast<Action>(pendingAction_);
  const KeyCode key = Bindings::capturedKey();
  const PadInput pad = Bindings::capturedPad();
  // Tested before the inputs, so a cancelled wait never binds anything.
  if (Bindings::captureCancelled()) return Finish();
  if (key == KeyCode::None && pad.kind == PadInput::Kind::None) {
    // Something else ended the wait (another screen's capture): give up quietly.
    if (Bindings::capturing() == Bindings::Capture::None) Finish();
    return;
  }
  // Applies to key rebinds alone; in a pad rebind the key isn't looked at. Finish comes before Say
  // because it blanks the message.
  if (pendingSlot_ >= 0 && Bindings::Reserved(key)) {
    Finish();
    char text[256];
    TextCatalog::Compose(text, sizeof text, Localized(kReserved, "{k} is kept for the game itself"),
                         {{"{k}", ShownKey(key).c_str()}});
    return Say(text);
  }
  // Returns the action that already holds the input, or Action::Count when there was no conflict.
  const Action holder = pendingSlot_ >= 0 ? Bindings::BindKey(a, pendingSlot_, key) : Bindings::BindPad(a, pad);
  // Runs after the bind so that its repaint shows the new label. It clears pendingAction_ but
  // leaves pendingSlot_, which the lines below still read.
  Finish();
  if (holder != Action::Count) {
    const std::string name = pendingSlot_ >= 0 ? ShownKey(key) : ShownPad(pad);
    char text[256];
    TextCatalog::Compose(text, sizeof text, Localized(kTaken, "{k} is already used by {a}"),
                         {{"{k}", name.c_str()}, {"{a}", ActionName(holder).c_str()}});
    Say(text);
    Debug::Log(std::string("controls: ") + name + " is already used by " + Bindings::Name(holder) + ", not bound to " +
               Bindings::Name(a));
    // Leaves before StoreBinding, so a refused input isn't saved.
    return;
  }
  ControlSettings::StoreBinding(a);
  Refresh();
}

// Common end of a wait, whether bound, refused, cancelled or ended elsewhere. The repaint replaces
// the dots with the binding now in force.
void ControlsScreen::Finish() {
  Bindings::EndCapture();
  pendingAction_ = -1;
  Say("");
  Refresh();
}

void ControlsScreen::ResetDefaults() {
  // A running wait is closed first, or the next input would be bound on top of the restored
  // defaults.
  if (pendingAction_ >= 0) Finish();
  ControlSettings::ResetToDefaults();
  Refresh();
  // Said last, since Finish above would have wiped it.
  Say(Localized(kRestored, "Defaults restored"));
  PlayClick();
}

void ControlsScreen::ToggleRumble() {
  // SetRumble takes the switch and the strength together, so the current strength is passed along
  // unchanged.
  ControlSettings::SetRumble(!Bindings::rumbleOn(), Bindings::rumbleStrength());
  Refresh();
  PlayClick();
}
void ControlsScreen::ToggleNitro() {
  ControlSettings::SetNitroToggle(!ControlSettings::options().nitroToggle);
  Refresh();
  PlayClick();
}
void ControlsScreen::ToggleHandbrake() {
  ControlSettings::SetHandbrakeToggle(!ControlSettings::options().handbrakeToggle);
  Refresh();
  PlayClick();
}
void ControlsScreen::ToggleReduceMotion() {
  ControlSettings::SetReduceMotion(!ControlSettings::options().reduceMotion);
  Refresh();
  PlayClick();
}

void ControlsScreen::OnKeyboardSteerChanged(float value) {
  // SetFeel takes the whole set, so a copy is changed in one field and handed back; starting from
  // an empty one would lose the other two values.
  SteerFeel f = Bindings::feel();
  f.keyboardSensitivity = Percent(value, SteerFeel::kMinSensitivity, SteerFeel::kMaxSensitivity, 5);
  ControlSettings::SetFeel(f);
  // Shows the value read back from Bindings rather than the slider's own, so the text matches what
  // is in force.
  ShowPercent(keyboardSteerText, Bindings::feel().keyboardSensitivity);
}
void ControlsScreen::OnPadSteerChanged(float value) {
  SteerFeel f = Bindings::feel();
  f.padSensitivity = Percent(value, SteerFeel::kMinSensitivity, SteerFeel::kMaxSensitivity, 5);
  ControlSettings::SetFeel(f);
  ShowPercent(padSteerText, Bindings::feel().padSensitivity);
}
void ControlsScreen::OnDeadZoneChanged(float value) {
  SteerFeel f = Bindings::feel();
  // The dead zone moves in single per cents, unlike the steps of 5 used for the sensitivities and
  // rumble.
  f.deadZone = Percent(value, SteerFeel::kMinDeadZone, SteerFeel::kMaxDeadZone, 1);
  ControlSettings::SetFeel(f);
  ShowPercent(deadZoneText, Bindings::feel().deadZone);
}
void ControlsScreen::OnRumbleStrengthChanged(float value) {
  // Keeps the on/off switch as it is: dragging the strength to 0 doesn't clear the rumble tick.
  ControlSettings::SetRumble(Bindings::rumbleOn(), Percent(value, 0, 100, 5));
  ShowPercent(rumbleStrengthText, Bindings::rumbleStrength());
}

}  // namespace wl
