/*
 * Gathers keyboard, pointer, scroll, pad and motion events from the platform and serves them to
 * the game as a steady state per frame. The Feed calls mostly store into the fed fields of one
 * shared State, and BeginFrame, run once a frame, turns those into held, down and up flags, axis
 * values, pointers and touches. The getters read that result, so they agree with each other until
 * the next BeginFrame. Named axes join keys and pad through Combined, with the driving actions
 * looked up in Bindings. Values fed by FeedAxis or FeedAcceleration skip the latch and count at
 * once.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/core/Time.h"
#include "platform/input/Bindings.h"

namespace wl {

namespace {
constexpr int kKeys = static_cast<int>(KeyCode::Count);

// One named axis: the pos side adds 1 and the neg side takes 1 away. A side with an action ignores
// its fixed keys. The row's place in kAxes is also its index in smooth, prevRaw, axisOverride and
// axisValue.
struct AxisDef {
  const char* name;
  KeyCode neg1, neg2, pos1, pos2;
  bool smoothed;
  // The driving axes take their keys from the bindings (Count: the fixed keys above).
  Action neg = Action::Count, pos = Action::Count;
};

// The named axes and buttons; the driving ones read the bindings (Bindings.h).
const AxisDef kAxes[] = {
    {"Horizontal", KeyCode::None, KeyCode::None, KeyCode::None, KeyCode::None, true, Action::SteerLeft,
     Action::SteerRight},
    {"Vertical", KeyCode::None, KeyCode::None, KeyCode::None, KeyCode::None, true, Action::Brake, Action::Throttle},
    {"Fire1", KeyCode::None, KeyCode::None, KeyCode::LeftControl, KeyCode::Mouse0, false},
    {"Fire2", KeyCode::None, KeyCode::None, KeyCode::LeftAlt, KeyCode::Mouse1, false},
    {"Fire3", KeyCode::None, KeyCode::None, KeyCode::LeftShift, KeyCode::Mouse2, false},
    {"Jump", KeyCode::None, KeyCode::None, KeyCode::None, KeyCode::None, false, Action::Count, Action::Handbrake},
    {"Submit", KeyCode::None, KeyCode::None, KeyCode::Return, KeyCode::None, false},
    {"Cancel", KeyCode::None, KeyCode::None, KeyCode::Escape, KeyCode::None, false},
};
// Must stay the row of "Horizontal" in kAxes, since Combined picks the axis that gets the response
// curves by this index.
constexpr int kHorizontal = 0;
constexpr int kAxisCount = sizeof(kAxes) / sizeof(kAxes[0]);

constexpr int kPadAxes = static_cast<int>(GamepadAxis::Count);
constexpr int kPadButtons = static_cast<int>(GamepadButton::Count);
constexpr float kTriggerDeadZone = 0.05f;
// Measured after the dead zone is taken out: with a dead zone of 0.2 a stick has to be fed 0.6 to
// reach 0.5 here.
constexpr float kPadUseLevel = 0.5f;  // a stick or trigger this far in counts as using the pad

// Cuts the dead zone and stretches the rest back to the full range, so the value starts from 0 at
// the edge instead of jumping. With dead 0.2, an input of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and
// -0.6 gives -0.5. dead must stay below 1, or the division breaks.
float OutOfDeadZone(float v, float dead) {
  const float a = std::fabs(v);
  // Written as a negated test because a comparison with NaN is false; a plain a <= dead would let
  // NaN through.
  if (!(a > dead)) return 0.0f;  // also drops NaN
  return std::copysign(std::min(1.0f, (a - dead) / (1.0f - dead)), v);
}

struct FedPointer {
  int id;
  Vector2 pos;
  bool down;
};

// Everything Reset puts back to its defaults. A fed field is written as events arrive and belongs
// to the next frame; its counterpart without the prefix belongs to the current one and changes in
// BeginFrame.
struct State {
  bool held[kKeys] = {};
  bool down[kKeys] = {};
  bool up[kKeys] = {};
  // fed since the last frame
  bool fedDown[kKeys] = {};
  // Set for a release whose press was already latched, or carried over by BeginFrame to give a
  // short tap its release one frame later.
  bool fedUp[kKeys] = {};
  bool fedHeld[kKeys] = {};
  bool pressRelease[kKeys] = {};  // taps to release next frame
  float smooth[kAxisCount] = {};
  // Each axis's raw value as BeginFrame found it on entry, which is what GetButtonDown and
  // GetButtonUp compare against.
  float prevRaw[kAxisCount] = {};
  // While set, axisValue replaces keys and pad alike for this axis, until ClearAxis or Reset.
  bool axisOverride[kAxisCount] = {};
  float axisValue[kAxisCount] = {};
  std::map<std::string, float, std::less<>> extraAxes;  // other names set by scripts
  float scroll = 0, fedScroll = 0;
  Vector2 mouseDelta, fedMouseDelta;
  std::vector<Input::Pointer> pointers;
  std::vector<FedPointer> fed;
  std::vector<Touch> touches;
  // The pad: what the backend fed, and this frame's latched state.
  bool fedPadConnected = false, padConnected = false;
  bool fedPadTriggers = true, padTriggers = true;
  PadButtonDrive buttonDrive;
  float fedPadAxes[kPadAxes] = {}, padAxes[kPadAxes] = {}, prevPadAxes[kPadAxes] = {};
  bool fedFocusLost = false, focusLost = false, padPulled = false;
  bool fedPadButtons[kPadButtons] = {}, padHeld[kPadButtons] = {}, padDown[kPadButtons] = {}, padUp[kPadButtons] = {};
  bool accelAvailable = false;
  Vector3 accel{0, 0, 1};
  InputDevice last = InputDevice::None;
  // Indexed by InputDevice, so it has to grow with that enum.
  bool used[4] = {};
  bool fedAxisUse = false;
  int rumbles = 0;
};
// The hooks sit outside State, so Reset leaves them installed.
void (*gPollHook)() = nullptr;
void (*gRumbleHook)(float, float) = nullptr;
State& S() {
  static State s;
  return s;
}
int AxisIndex(std::string_view name) {
  for (int i = 0; i < kAxisCount; ++i)
    if (name == kAxes[i].name) return i;
  return -1;
}
// Gives -1, 0 or 1 from the latched keys; both sides held cancel out to 0. As it reads held, its
// answer inside BeginFrame differs before and after the key loop, and BeginFrame relies on both.
float RawFromKeys(const AxisDef& a) {
  const State& s = S();
  auto k = [&](KeyCode c) { return c != KeyCode::None && s.held[static_cast<int>(c)]; };
  auto side = [&](Action bound, KeyCode k1, KeyCode k2) {
    return bound != Action::Count ? Bindings::KeyHeld(bound) : k(k1) || k(k2);
  };
  float v = 0;
  if (side(a.pos, a.pos1, a.pos2)) v += 1;
  if (side(a.neg, a.neg1, a.neg2)) v -= 1;
  return v;
}
// What the pad adds to a named axis: the left stick or d-pad steers, the triggers drive (on a pad
// without them, the button drive's buttons), B is the handbrake, A submits and B cancels.
float FromPad(int axis) {
  const State& s = S();
  if (!s.padConnected) return 0.0f;
  auto held = [&](GamepadButton b) { return s.padHeld[static_cast<int>(b)]; };
  const std::string_view name = kAxes[axis].name;
  // The driving axes follow the bindings; on a pad without triggers they drive on the button
  // drive's buttons (Bindings::EffectivePad).
  if (name == "Horizontal") {
    // Exactly one of the two held steers fully, whatever is bound and wherever the stick is. With
    // both or neither held, the bound inputs decide.
    if (held(GamepadButton::DPadLeft) != held(GamepadButton::DPadRight))
      return held(GamepadButton::DPadLeft) ? -1.0f : 1.0f;
    // Opposite sides subtract, so a half push right against no push left gives 0.5. Throttle at
    // 0.8 with brake at 0.3 gives 0.5 in the same way below.
    return Bindings::PadValue(Action::SteerRight) - Bindings::PadValue(Action::SteerLeft);
  }
  if (name == "Vertical") return Bindings::PadValue(Action::Throttle) - Bindings::PadValue(Action::Brake);
  if (name == "Jump") return Bindings::PadValue(Action::Handbrake);
  if (name == "Cancel") return held(GamepadButton::B) ? 1.0f : 0.0f;
  if (name == "Submit") return held(GamepadButton::A) ? 1.0f : 0.0f;
  return 0.0f;
}
// Keys win over the pad when both are used. Steering takes each device's response curve.
float Combined(int axis, float keys) {
  // For a smoothed axis GetAxis passes the ramped value as keys, so after a key is let go the pad
  // waits until the ramp is back at 0, a third of a second from full.
  if (axis != kHorizontal) return keys != 0.0f ? keys : FromPad(axis);
  const SteerFeel& f = Bindings::feel();
  return keys != 0.0f ? SteerFeel::Curve(keys, f.keyboardSensitivity)
                      : SteerFeel::Curve(FromPad(axis), f.padSensitivity);
}

// Indexed by KeyCode, so the order must match the enum. A table that is too short still compiles
// and leaves null entries, which the comparison in KeyCodeFromName cannot take. Stored bindings
// use these names, so changing one makes older settings unreadable for that key.
const char* const kKeyNames[kKeys] = {"None",       "A",         "B",          "C",           "D",
                                      "E",          "F",         "G",          "H",           "I",
                                      "J",          "K",         "L",          "M",           "N",
                                      "O",          "P",         "Q",          "R",           "S",
                                      "T",          "U",         "V",          "W",           "X",
                                      "Y",          "Z",         "0",          "1",           "2",
                                      "3",          "4",         "5",          "6",           "7",
                                      "8",          "9",         "Return",     "Escape",      "Space",
                                      "Backspace",  "Tab",       "UpArrow",    "DownArrow",   "LeftArrow",
                                      "RightArrow", "LeftShift", "RightShift", "LeftControl", "RightControl",
                                      "LeftAlt",    "RightAlt",  "F1",         "F2",          "F3",
                                      "F4",         "F5",        "F6",         "F7",          "F8",
                                      "F9",         "F10",       "F11",        "F12",         "Mouse0",
                                      "Mouse1",     "Mouse2"};
}  // namespace

bool Input::multiTouchEnabled = true;

// Tries the table's exact names first, then the looser spellings "Enter", a lower-case letter and
// "Alpha0" to "Alpha9". An unknown name gives None, the same answer as for "None" itself.
KeyCode KeyCodeFromName(std::string_view name) {
  for (int i = 1; i < kKeys; ++i)
    if (name == kKeyNames[i]) return static_cast<KeyCode>(i);
  if (name == "Enter") return KeyCode::Return;
  // Counts on A to Z being consecutive in KeyCode: 'd' is 3 after 'a', so it becomes A + 3, which
  // is D. The digits below work the same way from Alpha0.
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (name[0] - 'a'));
  if (name.size() == 6 && name.substr(0, 5) == "Alpha" && name[5] >= '0' && name[5] <= '9')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[5] - '0'));
  return KeyCode::None;
}
const char* KeyCodeName(KeyCode k) {
  int i = static_cast<int>(k);
  return (i >= 0 && i < kKeys) ? kKeyNames[i] : "None";
}

// An unknown name falls back to Linux, so only ok tells that apart from a real "Linux". ok may be
// null when the caller doesn't care.
RuntimePlatform RuntimePlatformFromName(std::string_view n, bool* ok) {
  if (ok) *ok = true;
  if (n == "Android" || n == "android") return RuntimePlatform::Android;
  if (n == "IPhone" || n == "iPhone" || n == "iphone" || n == "ios") return RuntimePlatform::IPhone;
  if (n == "DevEditor" || n == "editor") return RuntimePlatform::DevEditor;
  if (n == "Linux" || n == "linux" || n == "desktop") return RuntimePlatform::Linux;
  if (ok) *ok = false;
  return RuntimePlatform::Linux;
}
const char* RuntimePlatformName(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::IPhone: return "IPhone";
    case RuntimePlatform::DevEditor: return "DevEditor";
    case RuntimePlatform::Linux: return "Linux";
  }
  return "Linux";
}

// These three index the arrays without a range check, so k must be below KeyCode::Count.
bool Input::GetKey(KeyCode k) { return S().held[static_cast<int>(k)]; }
bool Input::GetKeyDown(KeyCode k) { return S().down[static_cast<int>(k)]; }
bool Input::GetKeyUp(KeyCode k) { return S().up[static_cast<int>(k)]; }

// Order matters: an override wins over everything and takes no response curve, then come keys and
// pad. Names outside kAxes try the mouse first, so a value fed under "Mouse X" is stored but not
// read back.
float Input::GetAxis(std::string_view name) {
  State& s = S();
  int i = AxisIndex(name);
  if (i < 0) {
    // The movement of this frame scaled down by ten: 20 units of mouse travel read as 2.
    if (name == "Mouse X") return s.mouseDelta.x * 0.1f;
    if (name == "Mouse Y") return s.mouseDelta.y * 0.1f;
    if (name == "Mouse ScrollWheel") return s.scroll;
    auto it = s.extraAxes.find(name);
    return it == s.extraAxes.end() ? 0.0f : it->second;
  }
  if (s.axisOverride[i]) return s.axisValue[i];
  return Combined(i, kAxes[i].smoothed ? s.smooth[i] : RawFromKeys(kAxes[i]));
}

// Like GetAxis but without the keyboard ramp, so a steering key counts in full from its first
// frame. Names outside kAxes have no ramp and give the same value in both.
float Input::GetAxisRaw(std::string_view name) {
  State& s = S();
  int i = AxisIndex(name);
  if (i < 0) return GetAxis(name);
  if (s.axisOverride[i]) return s.axisValue[i];
  return Combined(i, RawFromKeys(kAxes[i]));
}

// A value of any size or sign counts as pressed, as does a name set by a script through FeedAxis.
bool Input::GetButton(std::string_view name) { return GetAxisRaw(name) != 0.0f; }
// An edge is a zero value at the start of the last BeginFrame and a nonzero one now. Only names in
// kAxes have that record, so others answer false here and in GetButtonUp.
bool Input::GetButtonDown(std::string_view name) {
  int i = AxisIndex(name);
  if (i < 0) return false;
  const State& s = S();
  float now = s.axisOverride[i] ? s.axisValue[i] : Combined(i, RawFromKeys(kAxes[i]));
  return now != 0.0f && s.prevRaw[i] == 0.0f;
}
bool Input::GetButtonUp(std::string_view name) {
  int i = AxisIndex(name);
  if (i < 0) return false;
  const State& s = S();
  float now = s.axisOverride[i] ? s.axisValue[i] : Combined(i, RawFromKeys(kAxes[i]));
  return now == 0.0f && s.prevRaw[i] != 0.0f;
}

// Prefers pointer 0, which also drives Mouse0, and falls back to the oldest pointer still listed,
// so a touch with another id has a position too.
Vector2 Input::mousePosition() {
  const State& s = S();
  for (auto& p : s.pointers)
    if (p.id == 0) return p.position;
  return s.pointers.empty() ? Vector2{} : s.pointers.front().position;
}
// Any number other than 0 and 1 reads the third button, here and in the two below.
bool Input::GetMouseButton(int b) {
  return b == 0 ? GetKey(KeyCode::Mouse0) : (b == 1 ? GetKey(KeyCode::Mouse1) : GetKey(KeyCode::Mouse2));
}
bool Input::GetMouseButtonDown(int b) {
  return b == 0 ? GetKeyDown(KeyCode::Mouse0) : (b == 1 ? GetKeyDown(KeyCode::Mouse1) : GetKeyDown(KeyCode::Mouse2));
}
bool Input::GetMouseButtonUp(int b) {
  return b == 0 ? GetKeyUp(KeyCode::Mouse0) : (b == 1 ? GetKeyUp(KeyCode::Mouse1) : GetKeyUp(KeyCode::Mouse2));
}
int Input::touchCount() { return static_cast<int>(S().touches.size()); }
// An index out of range gives a default Touch rather than reading past the list.
Touch Input::GetTouch(int i) {
  const State& s = S();
  return (i >= 0 && i < touchCount()) ? s.touches[i] : Touch{};
}
bool Input::touchSupported() { return true; }
// Refers to the live list, which BeginFrame rewrites; copy what has to outlast the frame.
const std::vector<Input::Pointer>& Input::pointers() { return S().pointers; }

// Takes state changes, so a repeated down for a key already held (key repeat, or a pointer
// dragged) makes no second press. None and codes outside the enum are dropped.
void Input::FeedKey(KeyCode k, bool down) {
  State& s = S();
  int i = static_cast<int>(k);
  if (i <= 0 || i >= kKeys) return;
  if (down) {
    if (!s.fedHeld[i]) s.fedDown[i] = true;
    s.fedHeld[i] = true;
  } else {
    // If the press has not been latched yet, no release is noted: BeginFrame sees fedDown without
    // fedHeld and delays the release itself. Noting it here would only matter for a key the game
    // already saw held.
    if (s.fedHeld[i] && !s.fedDown[i]) s.fedUp[i] = true;
    s.fedHeld[i] = false;
  }
}

// A whole press from one call, for scripts: the next BeginFrame shows it down and queues the
// release for the one after. The flag is set without a range check, so k must be a real key.
void Input::FeedKeyPress(KeyCode k) {
  FeedKey(k, true);
  S().pressRelease[static_cast<int>(k)] = true;
}

// Named axes are overridden at once and clamped to -1..1; other names go to extraAxes unclamped.
// Feeding 0 still overrides, holding the axis at rest against keys and pad until ClearAxis.
void Input::FeedAxis(std::string_view name, float value) {
  State& s = S();
  int i = AxisIndex(name);
  if (i < 0) {
    auto it = s.extraAxes.find(name);
    if (it == s.extraAxes.end())
      s.extraAxes.emplace(std::string(name), value);
    else
      it->second = value;
    return;
  }
  s.axisOverride[i] = true;
  s.axisValue[i] = std::clamp(value, -1.0f, 1.0f);
  // Only noted here, because BeginFrame clears the used flags before it fills them.
  if (s.axisValue[i] != 0.0f) s.fedAxisUse = true;
}

void Input::ClearAxis(std::string_view name) {
  int i = AxisIndex(name);
  if (i >= 0) S().axisOverride[i] = false;
}

// Events are queued in order instead of merged, so a press and a release between two frames are
// both seen. Pointer 0 doubles as the first mouse button.
void Input::FeedPointer(int id, Vector2 pos, bool down) {
  State& s = S();
  s.fed.push_back({id, pos, down});
  if (id == 0) FeedKey(KeyCode::Mouse0, down);
}

void Input::FeedScroll(float d) { S().fedScroll += d; }
void Input::FeedMouseDelta(Vector2 d) { S().fedMouseDelta += d; }

// Latches one frame. The order is strict: record the old raw values, poll the platform, work out
// which devices were used, then pad, keys, keyboard ramps, pointers and touches, and a running
// capture last. dt is in seconds and matters only to the ramps.
void Input::BeginFrame(float dt) {
  State& s = S();
  // Record last frame's raw button values for ButtonDown/Up.
  for (int a = 0; a < kAxisCount; ++a)
    s.prevRaw[a] = s.axisOverride[a] ? s.axisValue[a] : Combined(a, RawFromKeys(kAxes[a]));
  // After the record above, so an axis the hook feeds still shows as an edge, and before all
  // latching, so what it feeds counts in this same frame.
  if (gPollHook) gPollHook();
  for (bool& u : s.used) u = false;
  // The last caller wins lastDevice: with a key and a pad button pressed in one frame, both are
  // marked used but the pad is the last device, since it is checked last.
  auto use = [&](InputDevice d) {
    s.used[static_cast<int>(d)] = true;
    s.last = d;
  };
  // Only new presses count, not held keys. Stopping at Mouse0 relies on the mouse buttons coming
  // last in KeyCode; they are counted as the pointer.
  for (int i = 1; i < kKeys; ++i)
    if (s.fedDown[i] && i < static_cast<int>(KeyCode::Mouse0)) {
      use(InputDevice::Keyboard);
      break;
    }
  if (s.fedAxisUse) use(InputDevice::Keyboard);
  s.fedAxisUse = false;
  for (const FedPointer& f : s.fed)
    if (f.down) {
      // The list still holds last frame's pointers here, so a down event for one already down is a
      // drag and doesn't count as new use.
      auto it = std::find_if(s.pointers.begin(), s.pointers.end(), [&](const Pointer& p) { return p.id == f.id; });
      if (it == s.pointers.end() || !it->down) {
        use(InputDevice::Pointer);
        break;
      }
    }
  // The pad: buttons' edges, sticks and triggers with their dead zones. Pulled out while it was
  // what the player used last: the game hears of it (a race pauses).
  s.padPulled = s.padConnected && !s.fedPadConnected && s.last == InputDevice::Gamepad;
  s.focusLost = s.fedFocusLost;
  s.fedFocusLost = false;
  // Must follow the padPulled test, which needs the old state and the fed one to differ. The next
  // frame they agree again, so padPulled lasts one frame.
  s.padConnected = s.fedPadConnected;
  s.padTriggers = s.fedPadTriggers;
  bool padUsed = false;
  for (int b = 0; b < kPadButtons; ++b) {
    // A pad that is gone reads as all buttons up, so those held get their release edge instead of
    // sticking.
    const bool now = s.padConnected && s.fedPadButtons[b];
    s.padDown[b] = now && !s.padHeld[b];
    s.padUp[b] = !now && s.padHeld[b];
    padUsed |= s.padDown[b];
    // Updated last, because both edges above compare with the previous frame.
    s.padHeld[b] = now;
  }
  const float stickDeadZone = static_cast<float>(Bindings::feel().deadZone) / 100.0f;
  for (int a = 0; a < kPadAxes; ++a) {
    // Relies on the triggers coming after every stick axis in GamepadAxis.
    const bool trigger = a >= static_cast<int>(GamepadAxis::LeftTrigger);
    s.prevPadAxes[a] = s.padAxes[a];
    float v = s.padConnected ? OutOfDeadZone(s.fedPadAxes[a], trigger ? kTriggerDeadZone : stickDeadZone) : 0.0f;
    // Both sticks' Y axes read with the opposite sign to what was fed.
    if (a == static_cast<int>(GamepadAxis::LeftY) || a == static_cast<int>(GamepadAxis::RightY)) v = -v;
    if (trigger) v = std::max(0.0f, v);
    // Counts only the crossing of the level, so a stick simply held over doesn't keep taking
    // lastDevice back from the keyboard. padAxes must still hold the old value here.
    padUsed |= std::fabs(v) >= kPadUseLevel && std::fabs(s.padAxes[a]) < kPadUseLevel;
    s.padAxes[a] = v;
  }
  if (padUsed) use(InputDevice::Gamepad);
  for (int i = 0; i < kKeys; ++i) {
    s.down[i] = s.fedDown[i];
    if (s.fedDown[i] && !s.fedHeld[i]) {
      // Pressed and released between two frames: held this frame, released the next.
      s.held[i] = true;
      s.up[i] = false;
      s.fedUp[i] = true;
    } else {
      // The ordinary case. fedUp is cleared only here; the tap branch sets it so that the next
      // frame reports the release.
      s.held[i] = s.fedHeld[i];
      s.up[i] = s.fedUp[i];
      s.fedUp[i] = false;
    }
    s.fedDown[i] = false;
    // Runs after held was latched, so clearing fedHeld takes effect next frame.
    if (s.pressRelease[i]) {
      // A scripted press: down this frame, up the next.
      s.pressRelease[i] = false;
      s.fedHeld[i] = false;
      s.fedUp[i] = true;
    }
  }
  // Keyboard axes ramp toward their raw value and snap through zero on reversal.
  for (int a = 0; a < kAxisCount; ++a) {
    if (!kAxes[a].smoothed) continue;
    // Uses the keys latched just above, so a press starts to ramp in its own frame.
    float raw = RawFromKeys(kAxes[a]);
    float& v = s.smooth[a];
    // Without this a quick change of direction would first have to unwind: from 0.6 to the right,
    // a left key goes to 0 and then on to -0.05 in one frame of 1/60 s. Letting go leaves raw at 0
    // and ramps back normally.
    if (raw != 0 && v != 0 && (raw > 0) != (v > 0)) v = 0;
    constexpr float kRate = 3.0f;  // units per second, towards the key value and back to rest
    if (v < raw)
      v = std::min(raw, v + kRate * dt);
    else if (v > raw)
      v = std::max(raw, v - kRate * dt);
  }
  // Scroll and mouse movement add up between frames, are shown for one frame and start again from
  // zero.
  s.scroll = s.fedScroll;
  s.fedScroll = 0;
  s.mouseDelta = s.fedMouseDelta;
  s.fedMouseDelta = {};
  // Pointers: a pointer released last frame disappears; fed events update positions and phases.
  s.pointers.erase(std::remove_if(s.pointers.begin(), s.pointers.end(), [](const Pointer& p) { return !p.down; }),
                   s.pointers.end());
  // Cleared before the queued events are applied, so each pressed or released flag lasts one
  // frame.
  for (auto& p : s.pointers) p.pressedThisFrame = p.releasedThisFrame = false;
  for (const FedPointer& f : s.fed) {
    auto it = std::find_if(s.pointers.begin(), s.pointers.end(), [&](const Pointer& p) { return p.id == f.id; });
    if (it == s.pointers.end()) {
      // An up event for an unknown finger has nothing to release and is dropped. Pointer 0 is let
      // in though it is up, so a hovering mouse has a position; the erase above removes it next
      // frame unless it is fed again.
      if (!f.down && f.id != 0) continue;
      Pointer p;
      p.id = f.id;
      p.position = f.pos;
      p.down = f.down;
      p.pressedThisFrame = f.down;
      s.pointers.push_back(p);
      continue;
    }
    it->position = f.pos;
    if (f.down && !it->down) it->pressedThisFrame = true;
    if (!f.down && it->down) it->releasedThisFrame = true;
    it->down = f.down;
    // A tap (down and up between two frames) still shows as pressed for one frame.
    if (it->pressedThisFrame && it->releasedThisFrame) it->down = false;
  }
  s.fed.clear();
  // Touches mirror pointers on phone platforms and in tests alike.
  s.touches.clear();
  for (const Pointer& p : s.pointers) {
    if (!p.down && !p.releasedThisFrame) continue;
    Touch t;
    t.fingerId = p.id;
    t.position = p.position;
    // Pressed is tested first, so a tap within one frame reads as Began. A finger resting still
    // reads as Moved.
    t.phase = p.pressedThisFrame ? TouchPhase::Began : (p.releasedThisFrame ? TouchPhase::Ended : TouchPhase::Moved);
    s.touches.push_back(t);
  }
  Bindings::LatchCapture();
}

// Takes back this frame's presses after they were latched. Held keys and buttons and all releases
// stay, and Mouse0 keeps its press.
void Input::SwallowPressesThisFrame() {
  State& s = S();
  for (int i = 1; i < kKeys; ++i)
    if (i != static_cast<int>(KeyCode::Mouse0)) s.down[i] = false;
  for (bool& d : s.padDown) d = false;
  // A stick pushed to capture must not move the menus' frame either.
  for (int a = 0; a < kPadAxes; ++a) s.padAxes[a] = s.prevPadAxes[a];
}

bool Input::gamepadConnected() { return S().padConnected; }
bool Input::GetGamepadButton(GamepadButton b) {
  const int i = static_cast<int>(b);
  return i >= 0 && i < kPadButtons && S().padHeld[i];
}
bool Input::GetGamepadButtonDown(GamepadButton b) {
  const int i = static_cast<int>(b);
  return i >= 0 && i < kPadButtons && S().padDown[i];
}
bool Input::GetGamepadButtonUp(GamepadButton b) {
  const int i = static_cast<int>(b);
  return i >= 0 && i < kPadButtons && S().padUp[i];
}
float Input::GetGamepadAxis(GamepadAxis a) {
  const int i = static_cast<int>(a);
  return i >= 0 && i < kPadAxes ? S().padAxes[i] : 0.0f;
}
float Input::GetGamepadAxisLastFrame(GamepadAxis a) {
  const int i = static_cast<int>(a);
  return i >= 0 && i < kPadAxes ? S().prevPadAxes[i] : 0.0f;
}
// Needs a latched pad, so a request before the first BeginFrame with a pad does nothing.
void Input::Rumble(float strength, float seconds) {
  State& s = S();
  // The player's choice: off, or every rumble scaled by the strength.
  if (!s.padConnected || !Bindings::rumbleOn() || Bindings::rumbleStrength() <= 0) return;
  ++s.rumbles;
  strength *= static_cast<float>(Bindings::rumbleStrength()) / 100.0f;
  // Clamped after scaling, so a request of 1.5 at 50 per cent gives 0.75, not 0.5. A request is
  // counted in rumbleCount even with no hook set.
  if (gRumbleHook) gRumbleHook(std::clamp(strength, 0.0f, 1.0f), std::clamp(seconds, 0.0f, 2.0f));
}
void Input::FeedFocusLost() { S().fedFocusLost = true; }
bool Input::focusLostThisFrame() { return S().focusLost; }
bool Input::padPulledThisFrame() { return S().padPulled; }
int Input::rumbleCount() { return S().rumbles; }
bool Input::accelerometerAvailable() { return S().accelAvailable; }
Vector3 Input::acceleration() { return S().accel; }
InputDevice Input::lastDevice() { return S().last; }
bool Input::usedThisFrame(InputDevice d) { return S().used[static_cast<int>(d)]; }

// Takes the pad's whole state, so only the last call before a frame counts. Values that are not
// finite become 0 and the rest are clamped; a disconnected pad is stored as fully at rest.
void Input::FeedGamepad(bool connected, const float (&axes)[kPadAxes], const bool (&buttons)[kPadButtons]) {
  State& s = S();
  s.fedPadConnected = connected;
  for (int a = 0; a < kPadAxes; ++a)
    s.fedPadAxes[a] = connected && std::isfinite(axes[a]) ? std::clamp(axes[a], -1.0f, 1.0f) : 0.0f;
  for (int b = 0; b < kPadButtons; ++b) s.fedPadButtons[b] = connected && buttons[b];
}
void Input::FeedGamepadTriggers(bool analogue) { S().fedPadTriggers = analogue; }
bool Input::gamepadHasTriggers() { return S().padTriggers; }
PadButtonDrive Input::gamepadButtonDrive() { return S().buttonDrive; }
void Input::SetGamepadButtonDrive(const PadButtonDrive& drive) { S().buttonDrive = drive; }
// Without analogue triggers the nitro button comes from the button drive set by
// SetGamepadButtonDrive, which applies at once.
GamepadButton Input::gamepadNitroButton() {
  const State& s = S();
  return s.padTriggers ? GamepadButton::A : s.buttonDrive.nitro;
}
// A sample with a value that is not finite is dropped whole and the previous one stays, as it does
// when the sensor becomes unavailable.
void Input::FeedAcceleration(bool available, Vector3 g) {
  State& s = S();
  s.accelAvailable = available;
  if (available && std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.z)) s.accel = g;
}
void Input::SetPollHook(void (*poll)()) { gPollHook = poll; }
void Input::SetRumbleHook(void (*rumble)(float, float)) { gRumbleHook = rumble; }

// Rebuilds State in place, so references from S() keep pointing at the same object and a new field
// is reset without being listed here.
void Input::Reset() {
  State& s = S();
  s.~State();
  new (&s) State();
  Bindings::Reset();
}

}  // namespace wl
