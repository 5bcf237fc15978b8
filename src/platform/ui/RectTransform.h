// The rectangle of a widget: anchors in its parent's rectangle, a pivot, an anchored position and
// a size difference. Rotation and scale come from the object's Transform; its local position is
// not used (the anchored position places the widget).
#pragma once

#include "platform/core/GameObject.h"
#include "platform/ui/UIGeometry.h"

namespace wl {

class Canvas;

class RectTransform : public Component {
 public:
  WL_COMPONENT(RectTransform, Component)
  enum class Axis { Horizontal = 0, Vertical = 1 };

  Vector2 anchorMin{0.5f, 0.5f};  // fractions of the parent's rectangle
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};    // fraction of this rectangle that sits on the anchored position
  Vector2 anchoredPosition;     // pivot relative to the anchors' reference point, reference pixels
  Vector2 sizeDelta{100, 100};  // size minus the anchors' span

  // Size along one axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // ---- Results of the last layout pass (each frame before input and before drawing) ----
  // The rectangle in local space: origin at the pivot, reference pixels.
  Rect rect() const { return rect_; }
  // Local space to screen pixels (origin bottom-left).
  const Affine2& localToScreen() const { return toScreen_; }
  Vector2 ScreenToLocal(Vector2 screen) const { return toScreen_.Inverse().Apply(screen); }
  bool ContainsScreenPoint(Vector2 screen) const { return rect_.Contains(ScreenToLocal(screen)); }
  // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
  void GetScreenCorners(Vector2 out[4]) const;
  // The smallest screen-pixel rectangle holding the four corners (a turned widget's is larger).
  Rect ScreenBounds() const;
  Vector2 screenCenter() const { return toScreen_.Apply(rect_.center()); }
  // Whether the latest layout pass reached this rectangle (it is under a shown canvas), and which
  // canvas that was.
  bool laidOut() const;
  Canvas* canvas() const;

  // Set by the layout pass.
  void SetLayout(const Rect& r, const Affine2& m, Canvas* c, uint32_t pass);

 private:
  Rect rect_;
  Affine2 toScreen_;
  Ref<Canvas> canvas_;
  uint32_t pass_ = 0;
};

// The object's rectangle component, added if it has none (widgets call this when they wake).
RectTransform* EnsureRectTransform(GameObject* go);

}  // namespace wl
