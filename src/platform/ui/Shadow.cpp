#include "platform/ui/Shadow.h"

namespace wl {

WL_REGISTER(Shadow) {
  WL_FIELD(effectColor);
  WL_FIELD(effectDistance);
  WL_FIELD(outline);
}

void Shadow::ModifyMesh(UIMesh& mesh) {
  const size_t n = mesh.vertices.size();
  const size_t ni = mesh.indices.size();
  if (n == 0) return;
  const Vector2 d = effectDistance;
  const Vector2 single[] = {d};
  const Vector2 four[] = {{d.x, d.y}, {-d.x, d.y}, {d.x, -d.y}, {-d.x, -d.y}};
  const Vector2* offsets = outline ? four : single;
  const size_t copies = outline ? 4 : 1;
  const Color32 tint = Color32::From(effectColor);
  // The copies come first so that they are drawn behind the graphic. The two buffers trade places
  // with the mesh's, so after the first rebuilds neither needs to grow again.
  std::vector<UIVertex>& vertices = vertices_;
  std::vector<uint32_t>& indices = indices_;
  vertices.clear();
  indices.clear();
  vertices.reserve(n * (copies + 1));
  indices.reserve(ni * (copies + 1));
  for (size_t c = 0; c < copies; ++c) {
    for (const UIVertex& v : mesh.vertices) {
      UIVertex s = v;
      s.position.x += offsets[c].x;
      s.position.y += offsets[c].y;
      // Keep each vertex's own fade (alpha) under the shadow's colour.
      s.color = tint;
      s.color.a = static_cast<uint8_t>(static_cast<unsigned>(tint.a) * v.color.a / 255u);
      vertices.push_back(s);
    }
    for (uint32_t i : mesh.indices) indices.push_back(i + static_cast<uint32_t>(c * n));
  }
  for (const UIVertex& v : mesh.vertices) vertices.push_back(v);
  for (uint32_t i : mesh.indices) indices.push_back(i + static_cast<uint32_t>(copies * n));
  mesh.vertices.swap(vertices);
  mesh.indices.swap(indices);
}

}  // namespace wl
