// Keyboard, named axes, pointer and touches. Backends (SDL window, scripted runner) feed the
// state; the engine latches it once per frame so every component sees the same input.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace wl {

enum class KeyCode : int {
  None = 0,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Return,
  Escape,
  Space,
  Backspace,
  Tab,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Mouse0,
  Mouse1,
  Mouse2,
  Count
};

// "M", "Return", "Space", "LeftArrow", "F11", "0" ... ; KeyCode::None when unknown.
KeyCode KeyCodeFromName(std::string_view name);
const char* KeyCodeName(KeyCode k);

enum class RuntimePlatform { Linux, DevEditor, Android, IPhone };  // DevEditor: the development editor on Windows
RuntimePlatform RuntimePlatformFromName(std::string_view name, bool* ok = nullptr);
const char* RuntimePlatformName(RuntimePlatform p);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Game-controller buttons and axes, in the layout of the common twin-stick pad.
enum class GamepadButton : int {
  A = 0,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
  Count
};
enum class GamepadAxis : int { LeftX = 0, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// The buttons that drive a pad without analogue triggers (the common twin-stick pad drives on its
// triggers and fires nitro on A); the controls' remapping may replace them.
struct PadButtonDrive {
  GamepadButton throttle = GamepadButton::A;
  GamepadButton brake = GamepadButton::X;
  GamepadButton nitro = GamepadButton::RightShoulder;
};

// The kind of device the player touched last: on-screen controls show for pointers only.
enum class InputDevice { None, Keyboard, Pointer, Gamepad };

struct Touch {
  int fingerId = 0;
  Vector2 position;  // screen pixels, origin bottom-left
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static bool GetKey(KeyCode k);
  static bool GetKeyDown(KeyCode k);
  static bool GetKeyUp(KeyCode k);
  // Smoothed axis in -1..1 (keys ramp at 3 units/s, snap on reversal); scripted values pass as set.
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);

  static Vector2 mousePosition();  // screen pixels, origin bottom-left
  static bool GetMouseButton(int b);
  static bool GetMouseButtonDown(int b);
  static bool GetMouseButtonUp(int b);
  static int touchCount();
  static Touch GetTouch(int i);
  static bool touchSupported();
  static bool multiTouchEnabled;

  // ---- Game controllers (the first connected pad; none reads as all released) ----
  static bool gamepadConnected();
  static bool GetGamepadButton(GamepadButton b);
  static bool GetGamepadButtonDown(GamepadButton b);
  static bool GetGamepadButtonUp(GamepadButton b);
  // Sticks -1..1 with the dead zone taken out (y positive up), triggers 0..1.
  static float GetGamepadAxis(GamepadAxis a);
  static float GetGamepadAxisLastFrame(GamepadAxis a);
  // Whether the pad has analogue triggers; without them "Vertical" comes from the button drive's
  // throttle and brake buttons and nitro moves to its nitro button.
  static bool gamepadHasTriggers();
  static PadButtonDrive gamepadButtonDrive();
  static void SetGamepadButtonDrive(const PadButtonDrive& drive);
  // The pad button that fires nitro: A, or the button drive's on a pad without triggers.
  static GamepadButton gamepadNitroButton();
  // A short rumble where the pad has one; strength 0..1.
  static void Rumble(float strength, float seconds);
  static int rumbleCount();  // rumbles made since the last reset (for tests and traces; none while rumble is off)
  // The pad the player was using was pulled out this frame.
  static bool padPulledThisFrame();
  // The window lost the keyboard's focus since the last frame.
  static bool focusLostThisFrame();

  // ---- The device's accelerometer, where it has one ----
  static bool accelerometerAvailable();
  // The up direction the device feels (at rest it reads 1 g), in screen axes: x to the right,
  // y up the screen, z out of it.
  static Vector3 acceleration();

  // The device the player used last (None before any), and whether one was used this frame:
  // a key or scripted axis, a pointer press, a pad button or a stick or trigger pushed well in.
  static InputDevice lastDevice();
  static bool usedThisFrame(InputDevice d);

  // ---- Feeding (backends and the scripted runner) ----
  static void FeedKey(KeyCode k, bool down);
  // Down this frame, up at the next frame (a tap).
  static void FeedKeyPress(KeyCode k);
  static void FeedAxis(std::string_view name, float value);
  static void ClearAxis(std::string_view name);
  static void FeedPointer(int id, Vector2 screenPos, bool down);  // id 0 is the mouse/first finger
  static void FeedScroll(float delta);
  static void FeedMouseDelta(Vector2 delta);
  // The pad's whole state as read this frame (raw: sticks -1..1 with y down, triggers 0..1).
  static void FeedGamepad(bool connected, const float (&axes)[static_cast<int>(GamepadAxis::Count)],
                          const bool (&buttons)[static_cast<int>(GamepadButton::Count)]);
  // Whether the pad fed has analogue triggers (assumed until a backend says otherwise).
  static void FeedGamepadTriggers(bool analogue);
  static void FeedAcceleration(bool available, Vector3 g);
  static void FeedFocusLost();
  // No key or pad button counts as pressed this frame (a rebinding caught it).
  static void SwallowPressesThisFrame();
  // The backend that polls devices before each frame, and the one that rumbles the pad.
  static void SetPollHook(void (*poll)());
  static void SetRumbleHook(void (*rumble)(float strength, float seconds));

  // Called by the engine at the start of each frame: latches fed events into this frame's state.
  static void BeginFrame(float dt);
  static void Reset();

  // Pointers as the UI sees them (all fingers plus mouse), this frame.
  struct Pointer {
    int id = 0;
    Vector2 position;
    bool down = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
  };
  static const std::vector<Pointer>& pointers();
};

}  // namespace wl
