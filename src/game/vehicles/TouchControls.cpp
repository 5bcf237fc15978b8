#include "game/vehicles/TouchControls.h"

#include <cmath>

#include "game/progress/PrefKeys.h"
#include "game/vehicles/VehicleStandardInput.h"
#include "platform/core/Application.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/UINavigation.h"

namespace wl {

WL_REGISTER(TouchControls) {
  WL_FIELD(vehicleInput);
  WL_FIELD(steerButtons);
  WL_FIELD(wheel);
  WL_FIELD(tiltHint);
  WL_FIELD(tiltLevel);
  WL_FIELD(pedals);
  WL_FIELD(maxTiltDegrees);
}

TouchControls::Type TouchControls::Effective(int stored, bool hasAccelerometer) {
  // Settings marks any value other than buttons or tilt as the wheel; the race drives the same.
  if (stored == static_cast<int>(Type::Buttons)) return Type::Buttons;
  if (stored == static_cast<int>(Type::Tilt)) return hasAccelerometer ? Type::Tilt : Type::Buttons;
  return Type::Wheel;
}

float TouchControls::TiltSteer(Vector3 up, float maxDegrees) {
  // Turning the device clockwise (right side down) tips its up direction toward its left.
  if (!(maxDegrees > 0) || (up.x == 0 && up.y == 0)) return 0.0f;
  const float degrees = std::atan2(-up.x, up.y) * Mathf::Rad2Deg;
  return Mathf::Clamp(degrees / maxDegrees, -1.0f, 1.0f);
}

void TouchControls::Start() {
  type_ = Effective(Prefs::GetInt(PrefKeys::Controls, PrefKeys::ControlsDefault), Input::accelerometerAvailable());
  const RuntimePlatform p = Application::platform();
  shown_ = p == RuntimePlatform::Android || p == RuntimePlatform::IPhone;
  Apply();
}

void TouchControls::Update() {
  // The arrows, Return and B drive while this screen shows; menus take them back when it goes.
  UINavigation::SuspendThisFrame();
  if (Input::usedThisFrame(InputDevice::Pointer)) {
    if (!shown_) shown_ = true, Apply();
  } else if (shown_ && (Input::usedThisFrame(InputDevice::Keyboard) || Input::usedThisFrame(InputDevice::Gamepad))) {
    shown_ = false;
    if (VehicleStandardInput* v = vehicleInput.get()) v->ReleaseTouch();
    Apply();
  }
  if (type_ == Type::Tilt && Input::accelerometerAvailable()) {
    const float s = TiltSteer(Input::acceleration(), maxTiltDegrees);
    if (VehicleStandardInput* v = vehicleInput.get()) v->SteerInput(s);
    // The bar stays level with the world: it leans against the device's turn.
    if (Transform* t = tiltLevel.get()) t->SetLocalEulerAngles({0, 0, s * maxTiltDegrees});
  }
}

void TouchControls::OnDisable() {
  // Paused or finished: nothing stays held.
  if (VehicleStandardInput* v = vehicleInput.get()) v->ReleaseTouch();
}

void TouchControls::Apply() {
  auto show = [](const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get(); o && o->activeSelf() != on) o->SetActive(on);
  };
  show(pedals, shown_);
  show(steerButtons, shown_ && type_ == Type::Buttons);
  show(wheel, shown_ && type_ == Type::Wheel);
  show(tiltHint, shown_ && type_ == Type::Tilt);
}

}  // namespace wl
