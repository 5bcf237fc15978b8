// A grid that places its active children in rows of equal cells from the top left (level
// buttons, shop items). It sets the children's anchors, positions and sizes every layout pass.
#pragma once

#include "platform/ui/UISystem.h"

namespace wl {

class GridLayoutGroup : public Behaviour, public LayoutController {
 public:
  WL_COMPONENT(GridLayoutGroup, Behaviour)
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Vector4 padding{0, 0, 0, 0};  // left, right, top, bottom
  int constraintCount = 0;      // cells per row; 0: as many as fit the width

  void Awake() override { EnsureRectTransform(gameObject()); }
  void OnLayout(RectTransform& self) override;
  // Cells per row for the current width.
  int columns(const RectTransform& self) const;
};

}  // namespace wl
