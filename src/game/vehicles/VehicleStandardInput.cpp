/*
 * Turns player input into the four values the vehicle physics controller reads. Touch handlers
 * store their arguments until FixedUpdate picks them up on Android; on other platforms FixedUpdate
 * reads the axes itself. The forward and reverse requests then pass through one of three mappings
 * to become throttle and brake. Update only latches the reset key, and the nitro handlers act
 * through the static flag of VehicleNitro1 rather than through the controller.
 */
#include "game/vehicles/VehicleStandardInput.h"

#include <algorithm>

#include "game/vehicles/VehicleNitro1.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"

namespace wl {

WL_REGISTER(VehicleStandardInput) {
  WL_FIELD(target);
  WL_FIELD(continuousForwardAndReverse);
  WL_FIELD(throttleAndBrakeInput);
  WL_FIELD(steerAxis);
  WL_FIELD(throttleAndBrakeAxis);
  WL_FIELD(throttleAxis);
  WL_FIELD(brakeAxis);
  WL_FIELD(handbrakeAxis);
  WL_FIELD(resetVehicleKey);
  WL_RUNTIME(m_doReset);
  WL_RUNTIME(nitor);
  WL_RUNTIME(once);
  WL_RUNTIME(VN);
  WL_FIELD(nitroAudioSource);
  WL_RUNTIME(race);
  WL_RUNTIME(brake);
  WL_RUNTIME(steer);
  WL_RUNTIME(handbrake);
  WL_METHOD(RaceInput);
  WL_METHOD(BrakeInput);
  WL_METHOD(SteerInput);
  WL_METHOD(HandBrakeInput);
  WL_METHOD(NitroDown);
  WL_METHOD(NitroUp);
}

void VehicleStandardInput::SetTarget(VehiclePhysicsController* vehicle) { target = vehicle; }

// An object named NosSound, when found, replaces the nitroAudioSource that was assigned before.
void VehicleStandardInput::Awake() {
  VN = FindObjectOfType<VehicleNitro1>();
  if (GameObject* nos = GameObject::Find("NosSound")) nitroAudioSource = nos->GetComponent<AudioSource>();
}

// A target that is already set is kept; the component on the same object is only a fallback.
void VehicleStandardInput::OnEnable() {
  once = false;
  if (!target) target = GetComponent<VehiclePhysicsController>();
}

void VehicleStandardInput::Update() {
  // GetKeyDown holds for a single frame, and a frame may pass without a physics step, so the press
  // is latched until FixedUpdate uses it.
  if (target && Input::GetKeyDown(resetVehicleKey)) m_doReset = true;
}

// At speed 10, reverse 1 gives {0, 1} and brakes; once stopped, the same request gives {-1, 0} and
// backs up. At speed -5, forward 1 gives {0, 1}, braking the backward roll before driving off. At
// or below kStopSpeed, reverse is tested first and so wins over forward. The same 0.1 also serves
// as the dead zone for the requests.
VehicleStandardInput::Outputs VehicleStandardInput::ContinuousRule(float forward, float reverse, float speed) {
  if (speed > kStopSpeed) return {forward, reverse};
  if (reverse > kStopSpeed) return {-reverse, 0.0f};
  if (forward <= kStopSpeed) return {0.0f, 0.0f};
  if (speed < -kStopSpeed) return {0.0f, forward};
  return {forward, 0.0f};
}

void VehicleStandardInput::FixedUpdate() {
  VehiclePhysicsController* t = target.get();
  if (!t) return;

  float forward = 0.0f, reverse = 0.0f, steering = 0.0f, hand = 0.0f;
  if (Application::platform() == RuntimePlatform::Android) {
    forward = std::clamp(static_cast<float>(race), 0.0f, 1.0f);
    steering = std::clamp(steer, -1.0f, 1.0f);
    reverse = std::clamp(static_cast<float>(brake), 0.0f, 1.0f);
    hand = std::clamp(static_cast<float>(handbrake), 0.0f, 1.0f);
  } else {
    steering = std::clamp(Input::GetAxis(steerAxis), -1.0f, 1.0f);
    hand = std::clamp(Input::GetAxis(handbrakeAxis), 0.0f, 1.0f);
    if (throttleAndBrakeInput == ThrottleAndBrakeInput::SeparateAxes) {
      forward = std::clamp(Input::GetAxis(throttleAxis), 0.0f, 1.0f);
      reverse = std::clamp(Input::GetAxis(brakeAxis), 0.0f, 1.0f);
    } else {
      // One signed axis is split into two requests: -0.6 gives forward 0 and reverse 0.6.
      const float v = Input::GetAxis(throttleAndBrakeAxis);
      forward = std::clamp(v, 0.0f, 1.0f);
      reverse = std::clamp(-v, 0.0f, 1.0f);
    }
  }

  Outputs out;
  if (continuousForwardAndReverse) {
    out = ContinuousRule(forward, reverse, t->speed);
  } else if (Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl)) {
    // While Control is held, the reverse request becomes negative throttle and the forward request
    // is dropped.
    out = {-reverse, 0.0f};
  } else {
    out = {forward, reverse};
  }

  t->steerInput = steering;
  t->throttleInput = out.throttle;
  t->brakeInput = out.brake;
  t->handbrakeInput = hand;

  // Clearing the latch makes one key press reset the vehicle once. Without a target the method has
  // already returned, so the latch stays set.
  if (m_doReset) {
    t->ResetVehicle();
    m_doReset = false;
  }
}

void VehicleStandardInput::RaceInput(int i) { race = i; }
void VehicleStandardInput::BrakeInput(int i) { brake = i; }
void VehicleStandardInput::SteerInput(float i) { steer = i; }
void VehicleStandardInput::HandBrakeInput(int i) { handbrake = i; }

// Only the shared flag is set here; VehicleNitro1 applies the push in its own update steps.
void VehicleStandardInput::NitroDown() {
  nitor = true;
  VehicleNitro1::NitroClicked = true;
  if (AudioSource* s = nitroAudioSource.get()) s->Play();
}

void VehicleStandardInput::NitroUp() {
  nitor = false;
  VehicleNitro1::NitroClicked = false;
  if (AudioSource* s = nitroAudioSource.get()) s->Stop();
}

}  // namespace wl
