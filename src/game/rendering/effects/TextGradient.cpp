#include "game/rendering/effects/TextGradient.h"

namespace wl {

WL_REGISTER(TextGradient) {
  WL_FIELD(GradientType);
  WL_FIELD(Offset);
  WL_FIELD(StartColor);
  WL_FIELD(EndColor);
}

void TextGradient::ModifyMesh(UIMesh& mesh) {
  if (!isActiveAndEnabled() || mesh.vertices.empty()) return;
  auto coord = [this](const UIVertex& v) { return GradientType == Type::Vertical ? v.position.y : v.position.x; };
  float lo = coord(mesh.vertices[0]), hi = lo;
  for (size_t i = mesh.vertices.size() - 1; i >= 1; --i) {
    float c = coord(mesh.vertices[i]);
    if (c > hi)
      hi = c;
    else if (c < lo)
      lo = c;
  }
  // A flat stream (one line of zero height) gets the end colour rather than a division by zero.
  float inv = hi > lo ? 1.0f / (hi - lo) : 0.0f;
  Color32 start = Color32::From(StartColor), end = Color32::From(EndColor);
  for (UIVertex& v : mesh.vertices) v.color = Color32::Lerp(end, start, (coord(v) - lo) * inv - Offset);
}

}  // namespace wl
