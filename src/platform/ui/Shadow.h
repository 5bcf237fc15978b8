// Draws its graphic's triangles again behind it, offset and in one colour: a drop shadow, or with
// `outline` set an outline (the four diagonal offsets), so text stays readable over a busy scene.
#pragma once

#include <vector>

#include "platform/ui/Graphic.h"

namespace wl {

class Shadow : public BaseMeshEffect {
 public:
  WL_COMPONENT(Shadow, BaseMeshEffect)
  Color effectColor{0.0f, 0.0f, 0.0f, 0.8f};
  Vector2 effectDistance{3.0f, -3.0f};  // reference pixels, y up
  bool outline = false;

  void ModifyMesh(UIMesh& mesh) override;

 private:
  std::vector<UIVertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace wl
