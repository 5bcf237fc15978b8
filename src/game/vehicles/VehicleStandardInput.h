// The player's input: hands the vehicle physics controller steering, throttle, brake and
// handbrake on every physics step, from the touch controls (Android) or the named axes (every
// other platform), watches the reset key, and carries the nitro button's handlers.
#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace wl {

class VehiclePhysicsController;
class VehicleNitro1;
class AudioSource;

class VehicleStandardInput : public Behaviour {
 public:
  WL_COMPONENT(VehicleStandardInput, Behaviour)
  enum class ThrottleAndBrakeInput : int { SingleAxis = 0, SeparateAxes = 1 };

  Ref<VehiclePhysicsController> target;
  bool continuousForwardAndReverse = true;
  ThrottleAndBrakeInput throttleAndBrakeInput = ThrottleAndBrakeInput::SingleAxis;
  std::string steerAxis = "Horizontal";
  std::string throttleAndBrakeAxis = "Vertical";
  std::string throttleAxis = "Fire2";
  std::string brakeAxis = "Fire3";
  std::string handbrakeAxis = "Jump";
  KeyCode resetVehicleKey = KeyCode::Return;
  bool m_doReset = false;
  bool nitor = false;
  bool once = false;
  Ref<VehicleNitro1> VN;
  Ref<AudioSource> nitroAudioSource;
  int race = 0;
  int brake = 0;
  float steer = 0.0f;
  int handbrake = 0;

  // Below this speed (units/s) the vehicle counts as stopped for the forward/reverse rule.
  static constexpr float kStopSpeed = 0.1f;

  // The vehicle this input drives, handed over by the race set-up.
  void SetTarget(VehiclePhysicsController* vehicle);
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;

  // Touch controls: each only stores its argument.
  void RaceInput(int i);
  void BrakeInput(int i);
  void SteerInput(float i);
  void HandBrakeInput(int i);
  // The nitro button (the on-screen one and the pad's): held, or as a toggle a press starts the
  // boost and the next stops it (NitroUp then does nothing).
  void NitroDown();
  void NitroUp();
  // The boost itself, whatever the player chose: the button's sound and the nitro's flags.
  void StartNitro();
  void StopNitro();
  // Lets go of every touch control (they were hidden while held, so no release will come).
  void ReleaseTouch();
  // Pauses the race when the window loses focus, the pad in use is pulled out, or a pause key
  // besides the menus' own is pressed.
  void PauseOnRequest();

  struct Outputs {
    float throttle = 0.0f;
    float brake = 0.0f;
  };
  // The five-way continuous rule: forward and reverse requests (0..1) at a signed speed.
  static Outputs ContinuousRule(float forward, float reverse, float speed);

 private:
  bool handbrakeOn_ = false;  // the handbrake as a toggle: on until the next press
};

// A short rumble of the pad when the player's vehicle hits something (the race set-up adds it),
// as strong and as long as the knock was hard; driving onto a ramp's deck is no knock.
class CollisionRumble : public Behaviour {
 public:
  WL_COMPONENT(CollisionRumble, Behaviour)
  static constexpr float kStrength = 0.25f;  // the lightest knock's; a head-on one at top speed adds up to 1
  static constexpr float kSeconds = 0.1f;    // plus up to 0.3 s
  static constexpr float kGap = 0.3f;
  void OnCollisionEnter(const Collision& c) override;

 private:
  float last_ = -1.0f;
};

}  // namespace wl
