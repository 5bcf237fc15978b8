// A course's water surface: a horizontal plane at the object's world height plus `level`.
// The most recently enabled active surface is the one hulls float on.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class Water : public Behaviour {
 public:
  WL_COMPONENT(Water, Behaviour)
  float level = 0.0f;

  float SurfaceHeight() const;
  // The surface in use, or null.
  static Water* current();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace wl
