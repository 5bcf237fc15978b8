// The player's nitro boost: pushes the vehicle forward while the nitro button (phones) or key
// (keyboard platforms) is held, drains the race screen's nitro bar, widens the race camera's view
// and lights the afterburners. The nitro level is the bar's fill amount; it has no store of its own.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace wl {

class Rigidbody;
class Image;
class Camera;

class VehicleNitro1 : public Behaviour {
 public:
  WL_COMPONENT(VehicleNitro1, Behaviour)
  enum class Mode : int { Acceleration = 0, Impulse = 1 };

  Mode mode = Mode::Acceleration;
  float value = 10.0f;       // acceleration (units/s^2) or velocity kick (units/s), mass-independent
  float startLook = 60.0f;   // field of view at rest, degrees
  float EndLook = 75.0f;     // field of view at full boost, degrees
  static bool NitroClicked;  // nitro held: set by the button handlers, cleared by the empty check
  static bool ButtonHeld;    // the on-screen or pad nitro button is held (keyboard platforms too)
  bool isNitro = false;      // nitro key held (keyboard platforms)
  float nitroresttime = 0.0f;
  KeyCode key = KeyCode::N;
  Ref<GameObject> Car1AfterBurner1;
  Ref<GameObject> Car1AfterBurner2;
  Ref<GameObject> reactivenitro;

  // Drain and refill rates of the bar, per second, and the rest before a refill starts.
  static constexpr float kPhoneDrain = 0.25f;
  static constexpr float kPhoneRefill = 0.1f;
  static constexpr float kRefillDelay = 3.0f;
  static constexpr float kKeyboardDrain = 0.175f;
  static constexpr float kEmptyLevel = 0.01f;
  static constexpr float kWidenRate = 40.0f;   // degrees per second
  static constexpr float kNarrowRate = 60.0f;  // degrees per second

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void FixedUpdate() override;
  void Update() override;

  // Boost visuals step: widen the view toward EndLook, show the afterburners.
  void NitroButtonClickedDown1();
  // Relax visuals step: narrow the view toward startLook, hide the afterburners.
  void NitroButtonClickedUp1();
  void Reactive();

  // Phones and the Windows editor use the on-screen button; every other platform the key.
  static bool UsesButton();
  // The key (or a toggled nitro) emptied the bar and has not let go since.
  bool ranDry() const { return keyRanDry_; }

 private:
  // The rest timer and the refill, as one rule for every platform; returns the level before them.
  float RestAndRefill(float dt);
  Rigidbody* Body();
  static Image* Bar();
  static Camera* ViewCamera();
  void AddToBar(float delta);
  void Push(int forceMode);
  void ShowBurners(bool on);
  Ref<Rigidbody> rigidbody_;
  bool keyRanDry_ = false;  // the key emptied the bar and is still held
};

}  // namespace wl
