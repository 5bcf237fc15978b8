// What each driving action is bound to: up to two keys and one pad input (a button, or one way of a
// stick or trigger), with the layout the game always had as the defaults. The named axes
// ("Horizontal", "Vertical", "Jump") and the driving code read it; the Controls screen and the
// stored settings change it. Also the player's feel for the controls: the steering response of
// the keyboard and of the pad, the sticks' dead zone and the rumble.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/input/Input.h"

namespace wl {

enum class Action : int { Throttle = 0, Brake, SteerLeft, SteerRight, Handbrake, Nitro, Reset, Pause, Camera, Count };

// One pad input: a button, or a stick or trigger pushed one way.
struct PadInput {
  enum class Kind : uint8_t { None, Button, AxisPlus, AxisMinus };
  Kind kind = Kind::None;
  int index = 0;

  static PadInput Of(GamepadButton b) { return {Kind::Button, static_cast<int>(b)}; }
  static PadInput Plus(GamepadAxis a) { return {Kind::AxisPlus, static_cast<int>(a)}; }
  static PadInput Minus(GamepadAxis a) { return {Kind::AxisMinus, static_cast<int>(a)}; }
  bool operator==(const PadInput&) const = default;
};

struct Binding {
  KeyCode keys[2] = {KeyCode::None, KeyCode::None};
  PadInput pad;
  bool operator==(const Binding&) const = default;
};

// How the steering reads: the response curve as a sensitivity in per cent (100 passes the input
// as it is, more answers a small push harder, less softer) and the sticks' dead zone.
struct SteerFeel {
  static constexpr int kMinSensitivity = 50, kMaxSensitivity = 200, kDefaultSensitivity = 100;
  static constexpr int kMinDeadZone = 5, kMaxDeadZone = 50, kDefaultDeadZone = 20;  // per cent of the stick's travel
  int keyboardSensitivity = kDefaultSensitivity;
  int padSensitivity = kDefaultSensitivity;
  int deadZone = kDefaultDeadZone;
  // The curve itself: |v| ^ (100 / sensitivity), keeping the sign; 100 returns v untouched.
  static float Curve(float v, int sensitivity);
};

class Bindings {
 public:
  static constexpr int kActions = static_cast<int>(Action::Count);

  // "Throttle", "Brake", "SteerLeft", ...: the action's name in logs and stored keys.
  static const char* Name(Action a);
  static Binding Default(Action a);
  static const Binding& Get(Action a);
  static void Set(Action a, const Binding& b);
  static void ResetToDefaults();

  // The action other than `except` that already uses this key or pad input (Count when none).
  // Escape and the pad's Start are the menus' way out and pause the race whatever pause is bound
  // to, so they count as held by Pause; the d-pad's left and right always steer.
  static Action KeyHolder(KeyCode k, Action except = Action::Count);
  // Keys no action may take: F11 switches full screen in every scene, and the first mouse button
  // clicks the menus.
  static bool Reserved(KeyCode k) { return k == KeyCode::F11 || k == KeyCode::Mouse0; }
  static Action PadHolder(const PadInput& p, Action except = Action::Count);
  // Puts a key in one of the action's two slots (0 or 1), or sets its pad input, unless another
  // action holds it: then nothing changes and that action is returned (Count when bound, when the
  // key was already the action's own, or when it is reserved, which changes nothing either).
  static Action BindKey(Action a, int slot, KeyCode k);
  static Action BindPad(Action a, const PadInput& p);

  // This frame's state of an action.
  static bool KeyHeld(Action a);
  static bool KeyDown(Action a);
  static bool KeyUp(Action a);
  // How far the pad pushes the action, 0..1 (a button 0 or 1). On a pad without analogue
  // triggers an action on a trigger drives on the button drive's buttons instead, and nitro moves
  // off a button they take (Input::SetGamepadButtonDrive).
  static float PadValue(Action a);
  static bool PadDown(Action a);
  static bool PadUp(Action a);
  static bool Held(Action a) { return KeyHeld(a) || PadValue(a) >= kPadPressLevel; }
  static bool Down(Action a) { return KeyDown(a) || PadDown(a); }
  // The pad input that drives the action on the pad fed now (after the rule above).
  static PadInput EffectivePad(Action a);
  static constexpr float kPadPressLevel = 0.5f;  // a stick or trigger this far in presses its action

  // The feel of the controls (Input applies it; defaults change nothing).
  static const SteerFeel& feel();
  static void SetFeel(const SteerFeel& f);
  // Rumble on or off and its strength in per cent (scales every rumble asked for).
  static constexpr int kDefaultRumbleStrength = 100;
  static bool rumbleOn();
  static int rumbleStrength();
  static void SetRumble(bool on, int strengthPercent);

  // Stored form, version 1: "KEY1,KEY2,PAD", keys by KeyCodeName ("W", "UpArrow"), pad inputs as
  // the pad's mappings spell them ("a", "dpleft", "righttrigger"; a stick's way with a sign:
  // "leftx-", "lefty+"), "-" for an empty slot. Decode says why a text does not read.
  static std::string Encode(const Binding& b);
  static bool Decode(std::string_view text, Binding& out, std::string* why);
  static std::string PadInputName(const PadInput& p);
  static bool PadInputFromName(std::string_view name, PadInput& out);
  // What a player reads on a binding: "W", "Up", "Space"; "Pad A", "RT", "Left stick left".
  static std::string KeyLabel(KeyCode k);
  static std::string PadLabel(const PadInput& p);

  // ---- Capturing the next key or pad input, for rebinding ----
  // While capturing, the keys and pad buttons pressed reach nobody else (the menus stay where
  // they are); the first one is kept for Captured*. A mouse button press cancels a key capture.
  enum class Capture { None, Key, Pad };
  static void BeginCapture(Capture what);
  static void EndCapture();
  static Capture capturing();
  // What the capture caught this frame (None while nothing was pressed); a capture ends when it
  // catches something.
  static KeyCode capturedKey();
  static PadInput capturedPad();
  static bool captureCancelled();

  // Called by Input::BeginFrame after the frame's input was latched.
  static void LatchCapture();
  static void Reset();
};

}  // namespace wl
