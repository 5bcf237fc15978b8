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

enum class RuntimePlatform { LinuxPlayer, WindowsEditor, Android, IPhonePlayer };
RuntimePlatform RuntimePlatformFromName(std::string_view name, bool* ok = nullptr);
const char* RuntimePlatformName(RuntimePlatform p);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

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

  // ---- Feeding (backends and the scripted runner) ----
  static void FeedKey(KeyCode k, bool down);
  // Down this frame, up at the next frame (a tap).
  static void FeedKeyPress(KeyCode k);
  static void FeedAxis(std::string_view name, float value);
  static void ClearAxis(std::string_view name);
  static void FeedPointer(int id, Vector2 screenPos, bool down);  // id 0 is the mouse/first finger
  static void FeedScroll(float delta);
  static void FeedMouseDelta(Vector2 delta);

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
