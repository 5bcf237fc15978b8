/*
 * Keeps one shared table of which two keys and which pad input drive each action, and answers
 * per-frame questions from it by asking Input. Edits go through BindKey and BindPad, which refuse
 * an input another action holds, or through Set, which stores without checking. Pad queries pass
 * through EffectivePad, which swaps in buttons when the pad has no triggers. Encode and Decode
 * turn a binding into one line of text and back. Rebinding is a small capture cycle: BeginCapture
 * arms it, LatchCapture looks at each frame's presses, and the result must be read before the next
 * LatchCapture call clears it.
 */
#include "platform/input/Bindings.h"

#include <algorithm>
#include <cmath>

namespace wl {

namespace {
constexpr int kActions = Bindings::kActions;
constexpr int kPadButtons = static_cast<int>(GamepadButton::Count);
constexpr int kPadAxes = static_cast<int>(GamepadAxis::Count);

// Indexed by Action value, like kDefaults and State::bound, so the order of all three has to
// follow the enum.
const char* const kNames[kActions] = {"Throttle", "Brake", "SteerLeft", "SteerRight", "Handbrake",
                                      "Nitro",    "Reset", "Pause",     "Camera"};

// The layout the game always had: W/S or the arrows, Space, N, Return, Escape, V; the pad on its
// triggers and left stick, B handbrake, A nitro, Y reset, Start pause, Back camera.
Binding Make(KeyCode k1, KeyCode k2, PadInput p) {
  Binding b;
  b.keys[0] = k1;
  b.keys[1] = k2;
  b.pad = p;
  return b;
}
const Binding kDefaults[kActions] = {
    Make(KeyCode::W, KeyCode::UpArrow, PadInput::Plus(GamepadAxis::RightTrigger)),
    Make(KeyCode::S, KeyCode::DownArrow, PadInput::Plus(GamepadAxis::LeftTrigger)),
    Make(KeyCode::A, KeyCode::LeftArrow, PadInput::Minus(GamepadAxis::LeftX)),
    Make(KeyCode::D, KeyCode::RightArrow, PadInput::Plus(GamepadAxis::LeftX)),
    Make(KeyCode::Space, KeyCode::None, PadInput::Of(GamepadButton::B)),
    Make(KeyCode::N, KeyCode::None, PadInput::Of(GamepadButton::A)),
    Make(KeyCode::Return, KeyCode::None, PadInput::Of(GamepadButton::Y)),
    Make(KeyCode::Escape, KeyCode::None, PadInput::Of(GamepadButton::Start)),
    Make(KeyCode::V, KeyCode::None, PadInput::Of(GamepadButton::Back)),
};

// The text form of pad buttons, indexed by GamepadButton value. PadInputName writes these and
// PadInputFromName matches them exactly, so changing one makes bindings encoded earlier fail to
// decode.
const char* const kButtonNames[kPadButtons] = {"a",
                                               "b",
                                               "x",
                                               "y",
                                               "back",
                                               "guide",
                                               "start",
                                               "leftstick",
                                               "rightstick",
                                               "leftshoulder",
                                               "rightshoulder",
                                               "dpup",
                                               "dpdown",
                                               "dpleft",
                                               "dpright"};
// For display only, in the same order as kButtonNames; these can be reworded without touching
// encoded bindings.
const char* const kButtonLabels[kPadButtons] = {"Pad A", "Pad B",    "Pad X",      "Pad Y",      "Back",
                                                "Guide", "Start",    "L3",         "R3",         "LB",
                                                "RB",    "D-pad up", "D-pad down", "D-pad left", "D-pad right"};
// Stick axes come before the triggers: PadInputName and PadInputFromName take every index from
// LeftTrigger on as a trigger, which has no sign in its name.
const char* const kAxisNames[kPadAxes] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

struct State {
  Binding bound[kActions];
  SteerFeel feel;
  bool rumbleOn = true;
  int rumbleStrength = Bindings::kDefaultRumbleStrength;
  Bindings::Capture capture = Bindings::Capture::None;
  KeyCode capturedKey = KeyCode::None;
  PadInput capturedPad;
  bool cancelled = false;
  State() { std::copy(std::begin(kDefaults), std::end(kDefaults), std::begin(bound)); }
};
// Built on the first call, with the default bindings copied in by the constructor; every later
// call returns the same object.
State& S() {
  static State s;
  return s;
}
bool Valid(Action a) { return static_cast<int>(a) >= 0 && static_cast<int>(a) < kActions; }
int I(Action a) { return static_cast<int>(a); }

// Only the plus direction counts, the one form in which PadInputFromName produces a trigger.
bool IsTrigger(const PadInput& p) {
  return p.kind == PadInput::Kind::AxisPlus && (p.index == static_cast<int>(GamepadAxis::LeftTrigger) ||
                                                p.index == static_cast<int>(GamepadAxis::RightTrigger));
}

// Strength of an input from 0 to 1, now or one frame ago; PadDown, PadUp and LatchCapture compare
// the two to find an axis crossing the press level.
float ValueOf(const PadInput& p, bool lastFrame) {
  switch (p.kind) {
    case PadInput::Kind::None: return 0.0f;
    case PadInput::Kind::Button: {
      const auto b = static_cast<GamepadButton>(p.index);
      if (!lastFrame) return Input::GetGamepadButton(b) ? 1.0f : 0.0f;
      // Held last frame: held now and not pressed this frame, or released this frame.
      return (Input::GetGamepadButton(b) && !Input::GetGamepadButtonDown(b)) || Input::GetGamepadButtonUp(b) ? 1.0f
                                                                                                             : 0.0f;
    }
    // Each half of an axis is an input of its own: at -0.7 the minus half reads 0.7 and the plus
    // half is clamped to 0.
    case PadInput::Kind::AxisPlus:
    case PadInput::Kind::AxisMinus: {
      const auto a = static_cast<GamepadAxis>(p.index);
      float v = lastFrame ? Input::GetGamepadAxisLastFrame(a) : Input::GetGamepadAxis(a);
      if (p.kind == PadInput::Kind::AxisMinus) v = -v;
      return std::clamp(v, 0.0f, 1.0f);
    }
  }
  return 0.0f;
}

// Strips spaces only, not tabs; the result is a view into the caller's text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
}  // namespace

// Raises the magnitude to the power 100 / s and puts the sign back. An s of 200 gives exponent
// 0.5, so -0.25 becomes -0.5; an s of 50 gives exponent 2, so 0.5 becomes 0.25. Zero and full
// deflection stay where they are. At the default sensitivity v passes through unchanged, not even
// limited to 1, and NaN or infinity becomes 0.
float SteerFeel::Curve(float v, int sensitivity) {
  if (sensitivity == kDefaultSensitivity || v == 0.0f || !std::isfinite(v)) return std::isfinite(v) ? v : 0.0f;
  const int s = std::clamp(sensitivity, kMinSensitivity, kMaxSensitivity);
  const float a = std::min(1.0f, std::fabs(v));
  return std::copysign(std::pow(a, 100.0f / static_cast<float>(s)), v);
}

const char* Bindings::Name(Action a) { return Valid(a) ? kNames[I(a)] : "None"; }
Binding Bindings::Default(Action a) { return Valid(a) ? kDefaults[I(a)] : Binding{}; }
// The reference points into the shared table, so it shows later edits; copy it to keep the old
// binding.
const Binding& Bindings::Get(Action a) {
  static const Binding none;
  return Valid(a) ? S().bound[I(a)] : none;
}
// Stores the binding as given: conflicts with other actions, reserved keys and repeated keys are
// the caller's concern here.
void Bindings::Set(Action a, const Binding& b) {
  if (Valid(a)) S().bound[I(a)] = b;
}
// Restores the bindings alone; steering feel, rumble and a running capture stay as they are.
void Bindings::ResetToDefaults() { std::copy(std::begin(kDefaults), std::end(kDefaults), std::begin(S().bound)); }

// Finds which action other than except uses a key; Action::Count means it is free. None is free
// for everyone, since any number of slots may be empty.
Action Bindings::KeyHolder(KeyCode k, Action except) {
  if (k == KeyCode::None) return Action::Count;
  // Escape counts as Pause's even when neither of Pause's slots holds it, so no other action can
  // take it.
  if (k == KeyCode::Escape && except != Action::Pause) return Action::Pause;
  for (int i = 0; i < kActions; ++i) {
    if (i == I(except)) continue;
    for (KeyCode held : S().bound[i].keys)
      if (held == k) return static_cast<Action>(i);
  }
  return Action::Count;
}

// Same contract as KeyHolder. Start and D-pad left and right belong to Pause and the two steering
// actions whatever those are bound to, so they are answered before the table is searched.
Action Bindings::PadHolder(const PadInput& p, Action except) {
  if (p.kind == PadInput::Kind::None) return Action::Count;
  auto is = [&](GamepadButton b) { return p == PadInput::Of(b); };
  if (is(GamepadButton::Start) && except != Action::Pause) return Action::Pause;
  if (is(GamepadButton::DPadLeft) && except != Action::SteerLeft) return Action::SteerLeft;
  if (is(GamepadButton::DPadRight) && except != Action::SteerRight) return Action::SteerRight;
  for (int i = 0; i < kActions; ++i)
    if (i != I(except) && S().bound[i].pad == p) return static_cast<Action>(i);
  return Action::Count;
}

// Returns the action already holding the key, with nothing changed, or Action::Count. Count covers
// success but also ignored requests: an invalid action or slot, or a reserved key. With the
// default layout, binding W to Nitro returns Throttle and Nitro keeps N.
Action Bindings::BindKey(Action a, int slot, KeyCode k) {
  if (!Valid(a) || slot < 0 || slot > 1 || Reserved(k)) return Action::Count;
  if (const Action holder = KeyHolder(k, a); holder != Action::Count) return holder;
  Binding& b = S().bound[I(a)];
  // KeyHolder skips the action itself, so a repeat in its other slot has to be caught here; None
  // is let through because both slots may be empty.
  if (b.keys[1 - slot] == k && k != KeyCode::None) return Action::Count;  // already the action's other key
  b.keys[slot] = k;
  return Action::Count;
}

// Refuses like BindKey. An input of kind None has no holder, so passing one clears the action's
// pad input.
Action Bindings::BindPad(Action a, const PadInput& p) {
  if (!Valid(a)) return Action::Count;
  if (const Action holder = PadHolder(p, a); holder != Action::Count) return holder;
  S().bound[I(a)].pad = p;
  return Action::Count;
}

bool Bindings::KeyHeld(Action a) {
  if (!Valid(a)) return false;
  for (KeyCode k : S().bound[I(a)].keys)
    if (k != KeyCode::None && Input::GetKey(k)) return true;
  return false;
}
// Each key has its own edge: pressing the second key while the first is held reports another
// press.
bool Bindings::KeyDown(Action a) {
  if (!Valid(a)) return false;
  for (KeyCode k : S().bound[I(a)].keys)
    if (k != KeyCode::None && Input::GetKeyDown(k)) return true;
  return false;
}

// True when either key is released, even if the other is still down and KeyHeld stays true.
bool Bindings::KeyUp(Action a) {
  if (!Valid(a)) return false;
  for (KeyCode k : S().bound[I(a)].keys)
    if (k != KeyCode::None && Input::GetKeyUp(k)) return true;
  return false;
}

// The input that really drives an action on the connected pad; the stored binding is never
// altered. Without triggers, Throttle and Brake bound to a trigger move to the drive buttons, and
// any other action bound to a trigger gets no input.
PadInput Bindings::EffectivePad(Action a) {
  if (!Valid(a)) return {};
  const PadInput p = S().bound[I(a)].pad;
  if (Input::gamepadHasTriggers()) return p;
  const PadButtonDrive drive = Input::gamepadButtonDrive();
  if (IsTrigger(p)) {
    if (a == Action::Throttle) return PadInput::Of(drive.throttle);
    if (a == Action::Brake) return PadInput::Of(drive.brake);
    return {};
  }
  // Nitro gives way to the button that drives in a trigger's place.
  if (a == Action::Nitro && p.kind == PadInput::Kind::Button) {
    // A drive button is taken only if its driver is bound to a trigger; a Throttle bound to an
    // ordinary button needs no substitute, so Nitro can stay put.
    const auto takenBy = [&](Action driver, GamepadButton b) {
      return IsTrigger(S().bound[I(driver)].pad) && p == PadInput::Of(b);
    };
    if (takenBy(Action::Throttle, drive.throttle) || takenBy(Action::Brake, drive.brake))
      return PadInput::Of(drive.nitro);
  }
  return p;
}

float Bindings::PadValue(Action a) { return Input::gamepadConnected() ? ValueOf(EffectivePad(a), false) : 0.0f; }
// Buttons use Input's own edge. An axis counts as pressed on the frame it rises to kPadPressLevel,
// so holding it there reports once. An input of kind None reads 0 in both frames and can never
// report a press or a release.
bool Bindings::PadDown(Action a) {
  const PadInput p = EffectivePad(a);
  if (p.kind == PadInput::Kind::Button) return Input::GetGamepadButtonDown(static_cast<GamepadButton>(p.index));
  return ValueOf(p, false) >= kPadPressLevel && ValueOf(p, true) < kPadPressLevel;
}
bool Bindings::PadUp(Action a) {
  const PadInput p = EffectivePad(a);
  if (p.kind == PadInput::Kind::Button) return Input::GetGamepadButtonUp(static_cast<GamepadButton>(p.index));
  return ValueOf(p, false) < kPadPressLevel && ValueOf(p, true) >= kPadPressLevel;
}

const SteerFeel& Bindings::feel() { return S().feel; }
// Clamps on the way in, so whoever reads feel() gets values within the limits.
void Bindings::SetFeel(const SteerFeel& f) {
  SteerFeel& s = S().feel;
  s.keyboardSensitivity = std::clamp(f.keyboardSensitivity, SteerFeel::kMinSensitivity, SteerFeel::kMaxSensitivity);
  s.padSensitivity = std::clamp(f.padSensitivity, SteerFeel::kMinSensitivity, SteerFeel::kMaxSensitivity);
  s.deadZone = std::clamp(f.deadZone, SteerFeel::kMinDeadZone, SteerFeel::kMaxDeadZone);
}
bool Bindings::rumbleOn() { return S().rumbleOn; }
int Bindings::rumbleStrength() { return S().rumbleStrength; }
// The strength is kept while rumble is off, so switching it back on can reuse it; 150 is stored as
// 100.
void Bindings::SetRumble(bool on, int strengthPercent) {
  S().rumbleOn = on;
  S().rumbleStrength = std::clamp(strengthPercent, 0, 100);
}

// Gives "-" for no input and for an index out of range. Sticks carry their direction, as in
// "leftx-", while triggers are named bare.
std::string Bindings::PadInputName(const PadInput& p) {
  switch (p.kind) {
    case PadInput::Kind::None: return "-";
    case PadInput::Kind::Button: return p.index >= 0 && p.index < kPadButtons ? kButtonNames[p.index] : "-";
    case PadInput::Kind::AxisPlus:
    case PadInput::Kind::AxisMinus: {
      if (p.index < 0 || p.index >= kPadAxes) return "-";
      std::string n = kAxisNames[p.index];
      if (!IsTrigger(p) && p.index < static_cast<int>(GamepadAxis::LeftTrigger))
        n += p.kind == PadInput::Kind::AxisPlus ? "+" : "-";
      return n;
    }
  }
  return "-";
}

// The reverse of PadInputName, case-sensitive and without trimming. Returns false and leaves out
// untouched for an unknown name, including a stick without a sign or a trigger with one.
bool Bindings::PadInputFromName(std::string_view name, PadInput& out) {
  if (name == "-") {
    out = {};
    return true;
  }
  for (int b = 0; b < kPadButtons; ++b)
    if (name == kButtonNames[b]) {
      out = PadInput::Of(static_cast<GamepadButton>(b));
      return true;
    }
  for (int a = 0; a < kPadAxes; ++a) {
    const std::string_view axis = kAxisNames[a];
    const bool trigger = a >= static_cast<int>(GamepadAxis::LeftTrigger);
    if (trigger && name == axis) {
      out = PadInput::Plus(static_cast<GamepadAxis>(a));
      return true;
    }
    // The size test comes first so that substr and back() only see a name one character longer
    // than the axis.
    if (!trigger && name.size() == axis.size() + 1 && name.substr(0, axis.size()) == axis &&
        (name.back() == '+' || name.back() == '-')) {
      out = name.back() == '+' ? PadInput::Plus(static_cast<GamepadAxis>(a))
                               : PadInput::Minus(static_cast<GamepadAxis>(a));
      return true;
    }
  }
  return false;
}

// Three comma-separated parts with "-" for an empty one: no keys and the pad's B button give
// "-,-,b".
std::string Bindings::Encode(const Binding& b) {
  auto key = [](KeyCode k) { return k == KeyCode::None ? std::string("-") : std::string(KeyCodeName(k)); };
  return key(b.keys[0]) + "," + key(b.keys[1]) + "," + PadInputName(b.pad);
}

// Writes out only once the whole text has passed, so a failure leaves the caller's binding as it
// was. It checks the binding by itself, not against the keys of other actions.
bool Bindings::Decode(std::string_view text, Binding& out, std::string* why) {
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  // Measured before trimming, so padding spaces count too.
  if (text.size() > 64) return fail("longer than 64 characters");
  std::string_view parts[3];
  int n = 0;
  for (size_t start = 0;;) {
    const size_t comma = text.find(',', start);
    // Tested before storing, which keeps a fourth part from being written past the end of parts. A
    // trailing comma still makes a part: an empty one, which no key or pad name matches.
    if (n == 3) return fail("more than three parts (KEY1,KEY2,PAD)");
    parts[n++] = Trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (n != 3) return fail("expected three parts separated by commas (KEY1,KEY2,PAD)");
  Binding b;
  for (int i = 0; i < 2; ++i) {
    if (parts[i] == "-") continue;
    const KeyCode k = KeyCodeFromName(parts[i]);
    // Only the names Encode writes.
    if (k == KeyCode::None || parts[i] != KeyCodeName(k)) return fail("unknown key \"" + std::string(parts[i]) + "\"");
    if (Reserved(k)) return fail(std::string(KeyCodeName(k)) + " is kept for the game itself");
    b.keys[i] = k;
  }
  // The rule BindKey keeps between its two slots; two empty slots are fine.
  if (b.keys[0] != KeyCode::None && b.keys[0] == b.keys[1]) return fail("the same key twice");
  if (!PadInputFromName(parts[2], b.pad)) return fail("unknown pad input \"" + std::string(parts[2]) + "\"");
  out = b;
  return true;
}

// Short names for the screen. Decode does not read them; Encode uses KeyCodeName instead.
std::string Bindings::KeyLabel(KeyCode k) {
  switch (k) {
    case KeyCode::None: return "-";
    case KeyCode::UpArrow: return "Up";
    case KeyCode::DownArrow: return "Down";
    case KeyCode::LeftArrow: return "Left";
    case KeyCode::RightArrow: return "Right";
    case KeyCode::LeftShift: return "L-Shift";
    case KeyCode::RightShift: return "R-Shift";
    case KeyCode::LeftControl: return "L-Ctrl";
    case KeyCode::RightControl: return "R-Ctrl";
    case KeyCode::LeftAlt: return "L-Alt";
    case KeyCode::RightAlt: return "R-Alt";
    case KeyCode::Mouse1: return "Mouse R";
    case KeyCode::Mouse2: return "Mouse M";
    default: return KeyCodeName(k);
  }
}

std::string Bindings::PadLabel(const PadInput& p) {
  switch (p.kind) {
    case PadInput::Kind::None: return "-";
    case PadInput::Kind::Button: return p.index >= 0 && p.index < kPadButtons ? kButtonLabels[p.index] : "-";
    case PadInput::Kind::AxisPlus:
    case PadInput::Kind::AxisMinus: {
      const bool plus = p.kind == PadInput::Kind::AxisPlus;
      switch (static_cast<GamepadAxis>(p.index)) {
        case GamepadAxis::LeftX: return plus ? "LS right" : "LS left";
        case GamepadAxis::LeftY: return plus ? "LS up" : "LS down";
        case GamepadAxis::RightX: return plus ? "RS right" : "RS left";
        case GamepadAxis::RightY: return plus ? "RS up" : "RS down";
        case GamepadAxis::LeftTrigger: return "LT";
        case GamepadAxis::RightTrigger: return "RT";
        default: return "-";
      }
    }
  }
  return "-";
}

// Drops the previous result along with arming, so an old key cannot be taken for this capture's
// answer.
void Bindings::BeginCapture(Capture what) {
  State& s = S();
  s.capture = what;
  s.capturedKey = KeyCode::None;
  s.capturedPad = {};
  s.cancelled = false;
}
void Bindings::EndCapture() { S().capture = Capture::None; }
Bindings::Capture Bindings::capturing() { return S().capture; }
KeyCode Bindings::capturedKey() { return S().capturedKey; }
PadInput Bindings::capturedPad() { return S().capturedPad; }
bool Bindings::captureCancelled() { return S().cancelled; }

// Meant to run once a frame, after Input has that frame's presses. Results are cleared at the top
// even when no capture runs, so each one is visible only until the next call.
void Bindings::LatchCapture() {
  State& s = S();
  s.capturedKey = KeyCode::None;
  s.capturedPad = {};
  s.cancelled = false;
  if (s.capture == Capture::None) return;
  if (s.capture == Capture::Key) {
    // The left button is the way out of a key capture and cannot be captured. It is tested before
    // the scan, so a click wins over a key pressed in the same frame. Escape, by contrast, is
    // captured like any key.
    if (Input::GetKeyDown(KeyCode::Mouse0)) s.cancelled = true;
    for (int k = 1; k < static_cast<int>(KeyCode::Count) && !s.cancelled; ++k) {
      const auto key = static_cast<KeyCode>(k);
      if (key != KeyCode::Mouse0 && Input::GetKeyDown(key)) {  // a reserved one too: the screen says why
        s.capturedKey = key;
        break;
      }
    }
    // A pad's way out (B or Start) cancels a key capture.
    if (s.capturedKey == KeyCode::None &&
        (Input::GetGamepadButtonDown(GamepadButton::B) || Input::GetGamepadButtonDown(GamepadButton::Start)))
      s.cancelled = true;
  } else {
    // Buttons go before axes, and the lowest index wins if several are pressed in one frame.
    for (int b = 0; b < kPadButtons && s.capturedPad.kind == PadInput::Kind::None; ++b)
      if (Input::GetGamepadButtonDown(static_cast<GamepadButton>(b)))
        s.capturedPad = PadInput::Of(static_cast<GamepadButton>(b));
    // An axis must cross the press level during this frame, so a stick already pushed when the
    // capture began is ignored until it falls back and is pushed again.
    for (int a = 0; a < kPadAxes && s.capturedPad.kind == PadInput::Kind::None; ++a)
      for (const PadInput p :
           {PadInput::Plus(static_cast<GamepadAxis>(a)), PadInput::Minus(static_cast<GamepadAxis>(a))})
        if (ValueOf(p, false) >= kPadPressLevel && ValueOf(p, true) < kPadPressLevel) {
          s.capturedPad = p;
          break;
        }
    // B and Start can be captured here, so the way out is on the keyboard or mouse; a pad input in
    // the same frame takes precedence.
    if (s.capturedPad.kind == PadInput::Kind::None &&
        (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::Mouse0)))
      s.cancelled = true;
  }
  // Only the mode ends. The result stays readable after this call, although capturing() already
  // returns None.
  if (s.capturedKey != KeyCode::None || s.capturedPad.kind != PadInput::Kind::None || s.cancelled)
    s.capture = Capture::None;
  // What the capture saw is its own: the menus must not move or press on it. The frame it ended
  // on is swallowed too, so the key that bound does not also press the framed button.
  Input::SwallowPressesThisFrame();
}

// Puts everything back to its starting values, feel, rumble and capture included. The object is
// rebuilt in the same storage because S() keeps returning it and its destructor still runs at
// exit.
void Bindings::Reset() {
  State& s = S();
  s.~State();
  new (&s) State();
}

}  // namespace wl
