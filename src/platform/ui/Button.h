// Buttons: a tap button that calls its bound operations on click, and a press-and-release button
// that calls one set of operations when a pointer goes down on it and another when it comes up
// (the race screen's throttle, brake, handbrake and nitro).
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Selectable.h"

namespace wl {

class Button : public Selectable {
 public:
  WL_COMPONENT(Button, Selectable)
  std::vector<BoundCall> onClick;

  // Whether a tap can press it now: visible (active in hierarchy, enabled, under an enabled
  // canvas) and interactable.
  virtual bool CanPress() const { return IsInteractable(); }
  // Presses the button as a tap would: calls every binding in order, then the code listeners.
  void Press();
  // A call made from code on every press (list items built at run time). Returns a handle for
  // RemoveListener.
  int AddListener(std::function<void()> f) {
    listeners_.push_back({++lastListener_, std::move(f)});
    return lastListener_;
  }
  void RemoveListener(int handle) {
    std::erase_if(listeners_, [handle](const auto& l) { return l.first == handle; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  void OnPointerClick(const PointerEventData&) override { Press(); }

 private:
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int lastListener_ = 0;
};

class PressReleaseButton : public Selectable {
 public:
  WL_COMPONENT(PressReleaseButton, Selectable)
  std::vector<BoundCall> onPress;    // when the first pointer goes down on it
  std::vector<BoundCall> onRelease;  // when the last pointer holding it comes up (anywhere)

  bool isHeld() const { return held_; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  // A button switched off while held misses its release: what it pressed stays pressed.
  void OnDisable() override;

 private:
  bool held_ = false;
};

// Calls a bound operation with a value: an operation taking a number gets it (rounded for an
// integer), one taking nothing is simply called; the argument written in the scene is replaced.
bool InvokeWithValue(const BoundCall& call, float value);

}  // namespace wl
