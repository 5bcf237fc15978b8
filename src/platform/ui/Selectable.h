// Pointer events and the base of interactive widgets.
//
// Every frame, right after input is latched, the UI system hit-tests each pointer against the
// drawn widgets (topmost first, within masks) and hands events to the nearest handler at or above
// the hit widget: down, up and click (release over the same handler) to a press handler, begin,
// drag and end to a drag handler. When a drag starts on a handler other than the pressed one (a
// list scrolled by a finger that began on one of its buttons) the press is cancelled: up, no
// click. A handler that is inactive or disabled when the release comes misses it.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace wl {

struct PointerEventData {
  int pointerId = 0;
  Vector2 position;       // screen pixels, origin bottom-left
  Vector2 delta;          // since the previous event of this pointer
  Vector2 pressPosition;  // where the pointer went down
};

// Mixed into components that take pointer events.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual bool HandlesPress() const { return false; }
  virtual bool HandlesDrag() const { return false; }
  virtual bool HandlesScroll() const { return false; }
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
  virtual void OnScroll(float /*amount*/) {}
};

// An interactive widget: an interactable switch and the looks of its states, shown as a tint of
// its target graphic (or, with SpriteSwap, another picture on a target image).
class Selectable : public Behaviour, public PointerHandler {
 public:
  WL_COMPONENT(Selectable, Behaviour)
  enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2 };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  Ref<Graphic> targetGraphic;  // default: the graphic on the same object
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  Ref<Texture> highlightedSprite;
  Ref<Texture> pressedSprite;
  Ref<Texture> disabledSprite;

  // Interactable, active, enabled and under an enabled canvas.
  bool IsInteractable() const;
  // Held down by at least one pointer.
  bool isPressed() const { return holds_ > 0; }
  // The mouse rests over it (no button held).
  bool isHighlighted() const;

  bool HandlesPress() const override { return true; }
  void OnPointerDown(const PointerEventData&) override { ++holds_; }
  void OnPointerUp(const PointerEventData&) override {
    if (holds_ > 0) --holds_;
  }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Puts the current state's look on the target graphic (the UI system calls this before drawing).
  void ApplyTransition();

 private:
  Texture* normalSprite_ = nullptr;
  bool spriteSwapped_ = false;

 protected:
  int holds_ = 0;
};

}  // namespace wl
