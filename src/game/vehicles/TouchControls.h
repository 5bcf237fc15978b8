// The race screen's on-screen driving controls: the pedals and nitro, and the steering of the
// stored control type ("Controls": 0 buttons, 1 tilt, 2 steering wheel). Tilt needs an
// accelerometer; without one the buttons steer. The controls show while the player uses them:
// from the start on phones, at the first touch or click elsewhere, and they hide when the player
// drives with the keyboard or a pad (letting go of whatever they held).
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class VehicleStandardInput;

class TouchControls : public Behaviour {
 public:
  WL_COMPONENT(TouchControls, Behaviour)
  enum class Type : int { Buttons = 0, Tilt = 1, Wheel = 2 };

  Ref<VehicleStandardInput> vehicleInput;
  Ref<GameObject> steerButtons;  // the left and right buttons
  Ref<GameObject> wheel;         // the steering wheel
  Ref<GameObject> tiltHint;      // what tilt steering shows
  Ref<Transform> tiltLevel;      // a bar in the hint that leans with the steering
  Ref<GameObject> pedals;        // throttle, brake, handbrake, nitro
  float maxTiltDegrees = 30.0f;  // a tilt this far is full lock

  // The type the race uses, and Settings marks, for a stored choice on this device.
  static Type Effective(int stored, bool hasAccelerometer);
  // Steering -1..1 for the device's up direction (screen axes), turned like a wheel.
  static float TiltSteer(Vector3 up, float maxDegrees);

  Type type() const { return type_; }
  bool shown() const { return shown_; }

  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  void Apply();
  Type type_ = Type::Buttons;
  bool shown_ = false;
};

}  // namespace wl
