/*
 * Places child rectangles in a grid: OnLayout takes the row length from columns(), then overwrites
 * anchors, size and position of the active children that have a rectangle.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace wl {

WL_REGISTER(GridLayoutGroup) {
  WL_FIELD(cellSize);
  WL_FIELD(spacing);
  WL_FIELD(padding);
  WL_FIELD(constraintCount);
}

int GridLayoutGroup::columns(const RectTransform& self) const {
  if (constraintCount > 0) return constraintCount;
  // A row of n cells has n - 1 gaps, so one gap is added: width 320, cells 100, spacing 10 gives
  // 330 / 110 = 3.
  float room = self.rect().width - padding.x - padding.y + spacing.x;
  float step = cellSize.x + spacing.x;
  return step > 0 ? std::max(1, static_cast<int>(std::floor(room / step + 1e-4f))) : 1;
}

void GridLayoutGroup::OnLayout(RectTransform& self) {
  const int cols = columns(self);
  int i = 0;
  for (Transform* child : transform()->children()) {
    GameObject* go = child->gameObject();
    if (!go->activeSelf() || go->destroyRequested()) continue;
    RectTransform* rt = go->GetComponent<RectTransform>();
    if (!rt) continue;
    const int col = i % cols, row = i / cols;
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->sizeDelta = cellSize;
    rt->anchoredPosition = {padding.x + col * (cellSize.x + spacing.x) + rt->pivot.x * cellSize.x,
                            -(padding.z + row * (cellSize.y + spacing.y)) - (1.0f - rt->pivot.y) * cellSize.y};
    // Skipped children do not advance the index, so they leave no empty cell.
    ++i;
  }
}

}  // namespace wl
