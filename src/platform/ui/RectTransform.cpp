/*
 * Holds what a layout pass worked out for a widget and answers size and corner queries from it.
 * SetLayout stores the pass number with the results, and laidOut() compares it with the UI
 * system's current one, so older results stop counting without being cleared.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"

namespace wl {

WL_REGISTER(RectTransform) {
  WL_FIELD(anchorMin);
  WL_FIELD(anchorMax);
  WL_FIELD(pivot);
  WL_FIELD(anchoredPosition);
  WL_FIELD(sizeDelta);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  // The parent's size along the axis comes from the last layout of the parent rectangle.
  float parentSize = 0;
  Transform* p = transform() ? transform()->parent() : nullptr;
  // Ancestors without a RectTransform are skipped; if none has one, parentSize stays 0 and
  // sizeDelta becomes the size itself.
  for (; p; p = p->parent()) {
    if (auto* prt = p->GetComponent<RectTransform>()) {
      parentSize = axis == Axis::Horizontal ? prt->rect().width : prt->rect().height;
      break;
    }
  }
  // Anchors 0 to 1 in a parent 300 wide, asked for 200, give 200 - 300 = -100. rect() keeps its
  // old value until the next SetLayout.
  if (axis == Axis::Horizontal)
    sizeDelta.x = size - (anchorMax.x - anchorMin.x) * parentSize;
  else
    sizeDelta.y = size - (anchorMax.y - anchorMin.y) * parentSize;
}

void RectTransform::GetScreenCorners(Vector2 out[4]) const {
  out[0] = toScreen_.Apply({rect_.xMin(), rect_.yMin()});
  out[1] = toScreen_.Apply({rect_.xMin(), rect_.yMax()});
  out[2] = toScreen_.Apply({rect_.xMax(), rect_.yMax()});
  out[3] = toScreen_.Apply({rect_.xMax(), rect_.yMin()});
}

Rect RectTransform::ScreenBounds() const {
  Vector2 c[4];
  GetScreenCorners(c);
  // Starting from a corner, not from zero, keeps the screen origin out of the bounds.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (Vector2 p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::laidOut() const { return canvas_ && pass_ == UISystem::Get().layoutPass(); }
Canvas* RectTransform::canvas() const { return laidOut() ? canvas_.get() : nullptr; }

void RectTransform::SetLayout(const Rect& r, const Affine2& m, Canvas* c, uint32_t pass) {
  rect_ = r;
  toScreen_ = m;
  canvas_ = c;
  pass_ = pass;
}

RectTransform* EnsureRectTransform(GameObject* go) {
  if (!go) return nullptr;
  if (auto* rt = go->GetComponent<RectTransform>()) return rt;
  return go->AddComponent<RectTransform>();
}

}  // namespace wl
