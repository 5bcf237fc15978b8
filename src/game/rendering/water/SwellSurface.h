// Draws the sea's swell on a water surface: while the surface in use has a swell, the object
// carries a grid of water round the main camera (a coarser one at the low Graphics level) and hands
// the ocean shader the surface's height and stretch, so every vertex is lifted by the waves the
// hulls float on. On a calm sea it leaves the flat plane as it was.
#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/render/Mesh.h"

namespace wl {

class SwellSurface : public Behaviour {
 public:
  WL_COMPONENT(SwellSurface, Behaviour)
  std::string gridMesh = "ocean-grid";
  std::string lowGridMesh = "ocean-grid-low";
  bool showing = false;  // reading: the grid is on

  void LateUpdate() override;
  void OnDisable() override;

 private:
  void Restore();
  Mesh* flat_ = nullptr;
  Ref<Mesh> grids_[2];  // the grid, and the low level's
  Vector3 flatPosition_, flatScale_;
  float swell_ = 0.0f, length_ = 1.0f;
};

}  // namespace wl
