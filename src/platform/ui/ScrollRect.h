// A scroll view: dragging inside it (or the mouse wheel over it) moves its content within its
// viewport; on release the content glides on and slows down. A list view fills the content with
// rows of an icon, a title and a tap action.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/UISystem.h"

namespace wl {

class ScrollRect : public Behaviour, public PointerHandler {
 public:
  WL_COMPONENT(ScrollRect, Behaviour)
  enum class MovementType { Unrestricted = 0, Clamped = 1 };

  Ref<RectTransform> content;   // a child of the viewport
  Ref<RectTransform> viewport;  // default: this object's rectangle
  bool horizontal = true;
  bool vertical = true;
  // Clamped keeps the content covering the viewport while the player scrolls; positions set by
  // code are left as they are.
  MovementType movementType = MovementType::Clamped;
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after one second
  float scrollSensitivity = 1.0f;
  Vector2 velocity;  // reference pixels per second

  bool HandlesDrag() const override { return true; }
  bool HandlesScroll() const override { return true; }
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  void OnScroll(float amount) override;
  void LateUpdate() override;
  void OnDisable() override {
    dragging_ = false;
    velocity = {};
  }

  // 0 at the left (bottom), 1 at the right (top) end of the scroll range.
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v);
  void SetVerticalNormalizedPosition(float v);

  RectTransform* viewRect() const;

 private:
  void Move(Vector2 delta);  // reference pixels of the viewport
  Vector2 ClampOffset() const;
  bool Bounds(Rect& view, Rect& contentRect) const;
  bool dragging_ = false;
};

class ListView : public Behaviour {
 public:
  WL_COMPONENT(ListView, Behaviour)
  Ref<RectTransform> content;  // default: the content of a scroll view on this object, else this
  float itemHeight = 120.0f;
  float spacing = 10.0f;
  int fontSize = 32;
  Color textColor = Color::white();
  Color itemColor{1, 1, 1, 0.08f};

  void Clear();
  // Adds a row at the end; the action runs when the row is tapped. Returns the row object.
  GameObject* AddItem(Texture* icon, const std::string& title, std::function<void()> action);
  int itemCount() const { return static_cast<int>(items_.size()); }
  GameObject* item(int i) const { return i >= 0 && i < itemCount() ? items_[i].get() : nullptr; }

  void Awake() override;

 private:
  RectTransform* Content();
  std::vector<Ref<GameObject>> items_;
};

}  // namespace wl
