// Menus without a pointer: the d-pad, the left stick, the arrow keys and Tab move a selection
// frame between the buttons on screen, A or Return presses the selected one, and B or Escape
// presses the way out of what is showing (a button marked with CancelButton). While the player
// drives, a game component suspends the selection frame each frame (the arrows steer then,
// Return resets and B is the handbrake); Escape and Start still reach the way out (pause).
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
  Button* selected() const { return selected_.get(); }
  // The way out that Escape or B would press now, if any.
  Button* wayOut() const;

  void AddCancel(CancelButton* c);
  void RemoveCancel(CancelButton* c);

 private:
  UINavigation() = default;
  void Reset();
  void Move(Vector2 dir);
  void ShowFrame();
  void HideFrame();

  Ref<Button> selected_;
  std::vector<CancelButton*> cancels_;  // in the order they were shown
  std::vector<Component*> scratch_;
  int suspendedFrame_ = -100;
  bool stickHeld_ = false;
  Ref<GameObject> frame_;
  Ref<GameObject> edges_[4];
};

}  // namespace wl
