// Menus without a pointer: the d-pad, the left stick and the arrow keys move a selection frame
// between the controls on screen (buttons, toggles, sliders and drop-downs), Tab and Shift+Tab
// walk them in reading order, A or Return presses the framed one (a toggle flips, a drop-down
// opens and the arrows then pick), left and right move a framed slider, and B or Escape presses
// the way out of what is showing (a button marked with CancelButton) or closes an open list.
// The frame shows from the start on the screen's main control (marked with DefaultSelection),
// hides while the pointer is used, and goes back to the control that opened a panel once the
// panel closes. While the player drives, a game component suspends the frame each frame (the
// arrows steer then, Return resets and B is the handbrake); Escape and Start still reach the way
// out (pause).
#pragma once

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace wl {

// Marks the button that closes, goes back from or pauses what is showing. When several are on
// screen, the one shown last wins (a panel opened over a screen).
class CancelButton : public Behaviour {
 public:
  WL_COMPONENT(CancelButton, Behaviour)
  void OnEnable() override;
  void OnDisable() override;
};

// Marks the control the frame starts on when its screen or dialog shows (the main action, or a
// dialog's safe choice). The one shown last wins.
class DefaultSelection : public Behaviour {
 public:
  WL_COMPONENT(DefaultSelection, Behaviour)
  void OnEnable() override;
  void OnDisable() override;
};

class Dropdown;

class UINavigation : public EngineSystem {
 public:
  static UINavigation& Get();
  int order() const override { return 110; }  // after the UI system has laid out and routed pointers
  void BeginFrame() override;
  void SceneUnloading(Scene&) override;
  void EngineStarted() override { Reset(); }
  void EngineStopping() override { Reset(); }

  // Called every frame while driving; the selection frame hides and menu keys are left alone.
  static void SuspendThisFrame();
  Selectable* selected() const { return selected_.get(); }
  // The way out that Escape or B would press now, if any.
  Button* wayOut() const;

  void AddCancel(CancelButton* c);
  void RemoveCancel(CancelButton* c);
  void AddDefault(DefaultSelection* d);
  void RemoveDefault(DefaultSelection* d);

 private:
  UINavigation() = default;
  void Reset();
  void Move(Vector2 dir);
  void Step(int by);  // Tab order: the next (1) or previous (-1) control in reading order
  void Select(Selectable* s);
  // Keeps the selection on something reachable: a newly shown default, the control that opened
  // the panel that just closed, else the screen's default or (with `scan`) its first control.
  void Refresh(bool scan);
  Selectable* NewestDefault() const;
  void Submit();
  bool PickInList(Dropdown& d, int dir, bool submit, bool cancel);
  void CollectReachable();
  void ShowFrame();
  void HideFrame();

  Ref<Selectable> selected_;
  std::vector<Ref<Selectable>> trail_;                            // what was framed before each panel opened over it
  std::vector<CancelButton*> cancels_;                            // in the order they were shown
  std::vector<std::pair<DefaultSelection*, uint64_t>> defaults_;  // with the order they were shown
  uint64_t defaultsShown_ = 0, defaultsTaken_ = 0;
  std::vector<Component*> scratch_;
  std::vector<std::pair<Selectable*, Rect>> reachable_;
  int suspendedFrame_ = -100;
  bool stickHeld_ = false;
  bool pointerMode_ = false;  // the pointer was used last: no frame until a menu key
  Ref<GameObject> frame_;
  Ref<GameObject> edges_[4];
};

}  // namespace wl
