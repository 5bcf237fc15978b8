/*
 * Swaps the object's flat mesh for a wave grid while the current water has a swell, and swaps it
 * back when it doesn't. LateUpdate saves the flat state on the first swelling frame, then keeps
 * the grid under the camera and feeds the material. Restore undoes this from those saved values,
 * whether the swell ends or the component is disabled.
 */
#include "game/rendering/water/SwellSurface.h"

#include "platform/physics/Water.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderers.h"

namespace wl {

WL_REGISTER(SwellSurface) {
  WL_FIELD(gridMesh);
  WL_FIELD(lowGridMesh);
  WL_RUNTIME(showing);
}

namespace {
void SetIfChanged(Material* m, const char* name, float& held, float value) {
  if (held == value) return;
  held = value;
  m->SetFloat(name, value);
}
}  // namespace

void SwellSurface::LateUpdate() {
  auto* filter = GetComponent<MeshFilter>();
  auto* renderer = GetComponent<MeshRenderer>();
  Material* mat = renderer ? renderer->sharedMaterial.get() : nullptr;
  const Water* water = Water::current();
  // Written as a negated test so that a NaN swell also counts as calm.
  if (!filter || !mat || !water || !(water->swell > 0.0f)) {
    Restore();
    return;
  }
  if (!showing) {
    // Saved just once per showing: a later frame would record the grid and its moved position as
    // the state to return to.
    flat_ = filter->mesh.get();
    flatPosition_ = transform()->position();
    flatScale_ = transform()->localScale();
    transform()->SetLocalScale(Vector3::one());
    showing = true;
    // The swell is above 0 here, so -1 can't match and _Swell is written again after Restore
    // zeroed it in the material.
    swell_ = -1.0f;
    length_ = -1.0f;
  }
  // Looked up once: a look-up by name every frame would build its key on the heap.
  const int which = QualitySettings::GetQualityLevel() == 0 ? 1 : 0;
  if (!grids_[which]) grids_[which] = Mesh::Builtin(which ? lowGridMesh : gridMesh);
  Mesh* grid = grids_[which].get();
  if (grid && filter->mesh.get() != grid) filter->mesh = grid;
  // The grid's fine cells stay under the camera; its height stays the surface's mean.
  if (Camera* cam = Camera::main()) {
    const Vector3 c = cam->transform()->position();
    transform()->SetPosition({c.x, flatPosition_.y, c.z});
  }
  SetIfChanged(mat, "_Swell", swell_, water->swell);
  SetIfChanged(mat, "_SwellLength", length_, water->length);
}

void SwellSurface::OnDisable() { Restore(); }

void SwellSurface::Restore() {
  if (!showing) return;
  showing = false;
  if (auto* filter = GetComponent<MeshFilter>()) filter->mesh = flat_;
  transform()->SetPosition(flatPosition_);
  transform()->SetLocalScale(flatScale_);
  if (auto* renderer = GetComponent<MeshRenderer>())
    if (Material* mat = renderer->sharedMaterial.get()) mat->SetFloat("_Swell", 0.0f);
}

}  // namespace wl
