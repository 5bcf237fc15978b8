// A slider: a value between minValue and maxValue set by pressing or dragging along its track,
// shown by stretching a fill rectangle and moving a handle.
#pragma once

#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/UISystem.h"

namespace wl {

class Slider : public Selectable, public LayoutController {
 public:
  WL_COMPONENT(Slider, Selectable)
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  Ref<RectTransform> fillRect;    // its anchors span the filled part of its parent
  Ref<RectTransform> handleRect;  // its anchors sit at the value along its parent
  Direction direction = Direction::LeftToRight;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  // A direct write moves the fill and handle but notifies nobody; SetValue notifies.
  float value = 0.0f;
  // Called with the new value when the player or SetValue changes it.
  std::vector<BoundCall> onValueChanged;

  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(n)); }

  bool HandlesDrag() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnLayout(RectTransform& self) override;

 private:
  float Clamped(float v) const;
  void SetFromPointer(Vector2 screen);
};

}  // namespace wl
