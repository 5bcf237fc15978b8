/*
 * Turns a pointer position into a value, and the value back into anchors. A press or drag becomes
 * a share of the track, which SetNormalizedValue maps to the range and SetValue clamps, stores and
 * announces. OnLayout reads the value on every layout pass, so a direct write to it shows as well.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/ui/Button.h"

namespace wl {

WL_REGISTER(Slider) {
  WL_FIELD(fillRect);
  WL_FIELD(handleRect);
  WL_FIELD(direction);
  WL_FIELD(minValue);
  WL_FIELD(maxValue);
  WL_FIELD(wholeNumbers);
  WL_FIELD(value);
  WL_FIELD(onValueChanged);
  WL_METHOD(SetValue);
}

float Slider::Clamped(float v) const {
  // The ends may be given in either order, but the clamp needs them sorted.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = Mathf::Clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  return minValue == maxValue ? 0.0f : Mathf::InverseLerp(minValue, maxValue, Clamped(value));
}

void Slider::SetValueWithoutNotify(float v) { value = Clamped(v); }

void Slider::SetValue(float v) {
  v = Clamped(v);
  // Compared after clamping, so dragging on past the end of the track does not repeat the calls.
  if (v == value) return;
  value = v;
  std::vector<BoundCall> calls = onValueChanged;  // a binding may change them
  for (const BoundCall& c : calls) {
    try {
      InvokeWithValue(c, value);
    } catch (const std::exception& ex) {
      Debug::LogError(std::string("Slider call failed: ") + ex.what());
    }
  }
}

void Slider::SetFromPointer(Vector2 screen) {
  // The track is the fill's (or else the handle's) parent rectangle, else the slider itself.
  RectTransform* track = nullptr;
  for (RectTransform* part : {fillRect.get(), handleRect.get()}) {
    if (!part || track) continue;
    Transform* p = part->transform()->parent();
    if (p) track = p->GetComponent<RectTransform>();
  }
  if (!track || !track->laidOut()) track = GetComponent<RectTransform>();
  if (!track) return;
  Rect r = track->rect();
  Vector2 local = track->ScreenToLocal(screen);
  bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  // With r.x = -100 and width 200, a local x of 50 gives 150 / 200 = 0.75, or 0.25 once reversed.
  // A track without size gives 0 before the reversal.
  float n = vertical ? (r.height > 0 ? (local.y - r.y) / r.height : 0) : (r.width > 0 ? (local.x - r.x) / r.width : 0);
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) n = 1.0f - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  // The hold is counted even when the slider is not interactable, which keeps it paired with the
  // pointer-up.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnLayout(RectTransform&) {
  const float n = normalizedValue();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int axis = vertical ? 1 : 0;
  auto set = [axis](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
  if (RectTransform* f = fillRect.get()) {
    // For n = 0.3 the fill spans 0 to 0.3 along the axis, or 0.7 to 1 when reversed, and the full
    // parent across it.
    Vector2 mn{0, 0}, mx{1, 1};
    if (reverse)
      set(mn, 1.0f - n);
    else
      set(mx, n);
    f->anchorMin = mn;
    f->anchorMax = mx;
  }
  if (RectTransform* h = handleRect.get()) {
    Vector2 mn{0, 0}, mx{1, 1};
    // Both anchors get this one point, so the handle's length along the axis comes from its
    // sizeDelta alone.
    float at = reverse ? 1.0f - n : n;
    set(mn, at);
    set(mx, at);
    h->anchorMin = mn;
    h->anchorMax = mx;
  }
}

}  // namespace wl
