#include "game/rendering/water/ReflectionCameraControl.h"

#include "game/rendering/water/MirrorReflection.h"
#include "platform/render/Camera.h"

namespace wl {

WL_REGISTER(ReflectionCameraControl) {}

void ReflectionCameraControl::OnPreRender() { GL::invertCulling = true; }

void ReflectionCameraControl::OnPostRender() {
  // The first render has no target yet and goes to the screen, under the viewing camera's.
  if (Camera* c = GetComponent<Camera>()) c->targetTexture = MirrorReflection::m_ReflectionTexture;
  GL::invertCulling = false;
}

void ReflectionCameraControl::OnDestroy() { GL::invertCulling = false; }

}  // namespace wl
