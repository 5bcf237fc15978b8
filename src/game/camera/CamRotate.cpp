/*
 * Eases the rig toward the pivot's rotation and then turns the pivot about its own up axis, by the
 * pointer while the button is held and by the idle speed otherwise, so the rig aims at the pivot
 * as it stood before this frame's turn.
 */
#include "game/camera/CamRotate.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace wl {

WL_REGISTER(CamRotate) {
  WL_FIELD(camObj);
  WL_FIELD(target);
  WL_FIELD(speed);
  WL_RUNTIME(prevPos);
}

void CamRotate::Update() {
  Transform* pivot = target.get();
  if (!pivot) return;
  const float dt = Time::deltaTime();
  if (Transform* rig = camObj.get())
    rig->SetRotation(Quaternion::Slerp(rig->rotation(), pivot->rotation(), 10.0f * dt));
  const Vector2 p = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    // A new drag never jumps by the pointer's travel since the last one.
    prevPos = {p.x, p.y, 0.0f};
  } else if (Input::GetMouseButton(0)) {
    // Dragging 50 units sideways turns 10 degrees, whatever the frame time.
    pivot->Rotate(Vector3::up(), (p.x - prevPos.x) / 5.0f, Space::Self);
    prevPos = {p.x, p.y, 0.0f};
  } else {
    pivot->Rotate(Vector3::up(), speed * dt, Space::Self);
  }
}

}  // namespace wl
