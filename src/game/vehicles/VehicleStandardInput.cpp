#include "game/vehicles/VehicleStandardInput.h"

#include <algorithm>
#include <cmath>

#include "game/race/GameManager.h"
#include "game/vehicles/ControlSettings.h"
#include "game/vehicles/DriveAssist.h"
#include "game/vehicles/VehicleNitro1.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Bindings.h"
#include "platform/physics/Collision.h"
#include "platform/ui/UINavigation.h"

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

void VehicleStandardInput::SetTarget(VehiclePhysicsController* vehicle) {
  target = vehicle;
  // A knock the player feels through the pad.
  if (vehicle && !vehicle->GetComponent<CollisionRumble>()) vehicle->gameObject()->AddComponent<CollisionRumble>();
}

void VehicleStandardInput::Awake() {
  VN = FindObjectOfType<VehicleNitro1>();
  if (GameObject* nos = GameObject::Find("NosSound")) nitroAudioSource = nos->GetComponent<AudioSource>();
  // The player's bindings for this race; the reset key the autopilot presses is the bound one.
  ControlSettings::Load();
  if (const KeyCode k = Bindings::Get(Action::Reset).keys[0]; k != KeyCode::None) resetVehicleKey = k;
  if (VehicleNitro1* n = VN.get())
    if (const KeyCode k = Bindings::Get(Action::Nitro).keys[0]; k != KeyCode::None) n->key = k;
}

// A target that is already set is kept; the component on the same object is only a fallback.
void VehicleStandardInput::OnEnable() {
  once = false;
  if (!target) target = GetComponent<VehiclePhysicsController>();
}

void VehicleStandardInput::Update() {
  PauseOnRequest();
  if (target && (Input::GetKeyDown(resetVehicleKey) || Bindings::KeyDown(Action::Reset))) m_doReset = true;
  // The pad's buttons drive only while the bike is out on the water (A and Y work the pause
  // panel's buttons otherwise).
  VehiclePhysicsController* t = target.get();
  if (!t || !t->gameObject()->activeInHierarchy() || Time::timeScale() <= 0.0f) return;
  if (Bindings::PadDown(Action::Reset)) m_doReset = true;
  const ControlOptions& o = ControlSettings::options();
  // The pad's nitro button works as the on-screen one does (A, or elsewhere on a pad whose A
  // throttles for want of triggers); as a toggle, the keys start and stop it here too.
  if (o.nitroToggle) {
    if (Bindings::PadDown(Action::Nitro) || Bindings::KeyDown(Action::Nitro)) NitroDown();
    // Run dry, the boost is over: the next press starts it again.
    if (nitor && VN && (VN->ranDry() || (VehicleNitro1::UsesButton() && !VehicleNitro1::NitroClicked))) StopNitro();
  } else {
    if (Bindings::PadDown(Action::Nitro)) NitroDown();
    if (Bindings::PadUp(Action::Nitro) && nitor) NitroUp();
  }
  if (o.handbrakeToggle && Bindings::Down(Action::Handbrake)) handbrakeOn_ = !handbrakeOn_;
}

void VehicleStandardInput::PauseOnRequest() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || gm->isGameOver) return;
  // A pause bound besides Escape and Start (which the menus' way out already takes) presses the
  // way out as they do: pause while riding, resume on the pause panel.
  const Binding& b = Bindings::Get(Action::Pause);
  bool pressed = false;
  for (KeyCode k : b.keys) pressed |= k != KeyCode::None && k != KeyCode::Escape && Input::GetKeyDown(k);
  pressed |= b.pad != PadInput::Of(GamepadButton::Start) && Bindings::PadDown(Action::Pause);
  if (pressed) {
    if (Button* out = UINavigation::Get().wayOut()) out->Press();
    return;
  }
  // Leaving the window, or pulling out the pad in use, pauses the race; only the player resumes.
  GameObject* panel = gm->gameplayPanel.get();
  if (gm->isPaused || !panel || !panel->activeInHierarchy()) return;
  if (Input::focusLostThisFrame() || Input::padPulledThisFrame()) {
    ReleaseTouch();
    gm->Pause();
  }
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

  // The touch controls drive on every platform; the named axes (keyboard, pad) add to them, and a
  // touch steering request wins over the axis while it is not straight ahead.
  float forward = std::clamp(static_cast<float>(race), 0.0f, 1.0f);
  float steering = std::clamp(std::isfinite(steer) ? steer : 0.0f, -1.0f, 1.0f);
  float reverse = std::clamp(static_cast<float>(brake), 0.0f, 1.0f);
  float hand = std::clamp(static_cast<float>(handbrake), 0.0f, 1.0f);
  if (steering == 0.0f) steering = std::clamp(Input::GetAxis(steerAxis), -1.0f, 1.0f);
  // As a toggle a press holds the handbrake on until the next (the touch button's presses too).
  if (ControlSettings::options().handbrakeToggle)
    hand = handbrakeOn_ ? 1.0f : 0.0f;
  else
    hand = std::max(hand, std::clamp(Input::GetAxis(handbrakeAxis), 0.0f, 1.0f));
  float axisForward = 0.0f, axisReverse = 0.0f;
  if (throttleAndBrakeInput == ThrottleAndBrakeInput::SeparateAxes) {
    axisForward = std::clamp(Input::GetAxis(throttleAxis), 0.0f, 1.0f);
    axisReverse = std::clamp(Input::GetAxis(brakeAxis), 0.0f, 1.0f);
  } else {
    const float v = Input::GetAxis(throttleAndBrakeAxis);
    axisForward = std::clamp(v, 0.0f, 1.0f);
    axisReverse = std::clamp(-v, 0.0f, 1.0f);
  }
  forward = std::max(forward, axisForward);
  reverse = std::max(reverse, axisReverse);
  // This race's drive assists blend the autopilot's steering and pedals into the player's.
  if (ThisRace().NeedsAutopilot()) {
    const DriveRequest r = BlendAssists(ThisRace(), Autopilot::advice(), {steering, forward, reverse, hand});
    steering = r.steer;
    forward = r.forward;
    reverse = r.reverse;
    hand = r.hand;
  }

  Outputs out;
  if (continuousForwardAndReverse) {
    out = ContinuousRule(forward, reverse, t->speed);
  } else if (Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl)) {
    out = {-reverse, 0.0f};
  } else {
    out = {forward, reverse};
  }

  t->steerInput = steering;
  t->throttleInput = out.throttle;
  t->brakeInput = out.brake;
  t->handbrakeInput = hand;

  if (m_doReset) {
    t->ResetVehicle();
    m_doReset = false;
  }
}

void VehicleStandardInput::ReleaseTouch() {
  race = brake = handbrake = 0;
  steer = 0.0f;
  if (nitor) StopNitro();
}

WL_REGISTER(CollisionRumble) {}

void CollisionRumble::OnCollisionEnter(const Collision& c) {
  auto* drive = GetComponentInParent<VehiclePhysicsController>();
  const float knock =
      VehiclePhysicsController::KnockStrength(c, drive ? drive->tuning.topSpeed : VehicleTuning{}.topSpeed);
  if (knock <= 0.0f) return;
  // Knocks closer together than this are one knock.
  if (Time::time() - last_ < kGap) return;
  last_ = Time::time();
  Input::Rumble(std::min(1.0f, kStrength + knock), kSeconds + 0.3f * knock);
}

void VehicleStandardInput::RaceInput(int i) { race = i; }
void VehicleStandardInput::BrakeInput(int i) { brake = i; }
void VehicleStandardInput::SteerInput(float i) { steer = i; }
void VehicleStandardInput::HandBrakeInput(int i) {
  if (ControlSettings::options().handbrakeToggle && i != 0 && handbrake == 0) handbrakeOn_ = !handbrakeOn_;
  handbrake = i;
}

void VehicleStandardInput::NitroDown() {
  if (!ControlSettings::options().nitroToggle) return StartNitro();
  nitor ? StopNitro() : StartNitro();
}

void VehicleStandardInput::NitroUp() {
  if (!ControlSettings::options().nitroToggle) StopNitro();
}

void VehicleStandardInput::StartNitro() {
  nitor = true;
  VehicleNitro1::NitroClicked = true;
  VehicleNitro1::ButtonHeld = true;
  if (AudioSource* s = nitroAudioSource.get()) s->Play();
}

void VehicleStandardInput::StopNitro() {
  nitor = false;
  VehicleNitro1::NitroClicked = false;
  VehicleNitro1::ButtonHeld = false;
  if (AudioSource* s = nitroAudioSource.get()) s->Stop();
}

}  // namespace wl
