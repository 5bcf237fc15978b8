// The path preview: plans a path to `target` with the navigation agent on the same object, never
// moves, and draws the planned corners as a yellow line.
#pragma once

#include "platform/core/GameObject.h"

namespace wl::paths {

// Named as scenes know it; kept out of namespace wl, whose test code owns the plain name.
class test : public Behaviour {
 public:
  WL_COMPONENT(test, Behaviour)
  Ref<Transform> target;

  void Start() override;
  void Update() override;
};

}  // namespace wl::paths
