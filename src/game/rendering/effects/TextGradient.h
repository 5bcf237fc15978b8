// A colour gradient over a text or image widget: replaces the vertex colours along y (Vertical)
// or x (Horizontal), EndColor at the low end to StartColor at the high end.
#pragma once

#include "platform/ui/Graphic.h"

namespace wl {

class TextGradient : public BaseMeshEffect {
 public:
  WL_COMPONENT(TextGradient, BaseMeshEffect)
  enum class Type { Vertical = 0, Horizontal = 1 };
  Type GradientType = Type::Vertical;
  float Offset = 0.0f;
  Color StartColor = Color::white();  // stored as 8-bit channels when applied
  Color EndColor{0, 0, 0, 1};

  void ModifyMesh(UIMesh& mesh) override;
};

}  // namespace wl
