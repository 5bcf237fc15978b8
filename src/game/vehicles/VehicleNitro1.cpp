#include "game/vehicles/VehicleNitro1.h"

#include <algorithm>

#include "game/Activation.h"
#include "game/race/GameManager.h"
#include "game/vehicles/ControlSettings.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Bindings.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"

namespace wl {

bool VehicleNitro1::NitroClicked = false;
bool VehicleNitro1::ButtonHeld = false;

WL_REGISTER(VehicleNitro1) {
  WL_FIELD(mode);
  WL_FIELD(value);
  WL_FIELD(startLook);
  WL_FIELD(EndLook);
  WL_RUNTIME(isNitro);
  WL_RUNTIME(nitroresttime);
  WL_FIELD(key);
  WL_FIELD(Car1AfterBurner1);
  WL_FIELD(Car1AfterBurner2);
  WL_FIELD(reactivenitro);
  WL_METHOD(NitroButtonClickedDown1);
  WL_METHOD(NitroButtonClickedUp1);
  WL_METHOD(Reactive);
}

bool VehicleNitro1::UsesButton() {
  switch (Application::platform()) {
    case RuntimePlatform::Android:
    case RuntimePlatform::IPhone:
    case RuntimePlatform::DevEditor: return true;
    default: return false;
  }
}

void VehicleNitro1::Awake() { Time::SetTargetFrameRate(300); }

void VehicleNitro1::Start() {
  NitroClicked = false;
  ButtonHeld = false;
  nitroresttime = 0.0f;
}

// A body on the same object wins over one on a parent.
void VehicleNitro1::OnEnable() {
  rigidbody_ = GetComponent<Rigidbody>();
  if (!rigidbody_) rigidbody_ = GetComponentInParent<Rigidbody>();
}

Rigidbody* VehicleNitro1::Body() { return rigidbody_.get(); }

Image* VehicleNitro1::Bar() {
  GameManager* gm = GameManager::instance.get();
  return gm ? gm->nitroBar.get() : nullptr;
}

Camera* VehicleNitro1::ViewCamera() {
  GameManager* gm = GameManager::instance.get();
  return gm ? gm->mainCamera.get() : nullptr;
}

void VehicleNitro1::AddToBar(float delta) {
  if (Image* bar = Bar()) bar->fillAmount = std::clamp(bar->fillAmount + delta, 0.0f, 1.0f);
}

void VehicleNitro1::Push(int forceMode) {
  if (Rigidbody* rb = Body()) rb->AddRelativeForce(Vector3::forward() * value, static_cast<ForceMode>(forceMode));
}

void VehicleNitro1::ShowBurners(bool on) {
  SetActiveIfPresent(Car1AfterBurner1, on);
  SetActiveIfPresent(Car1AfterBurner2, on);
}

float VehicleNitro1::RestAndRefill(float dt) {
  // Without a bar the level reads as empty: no refill, and the empty check stops any boost.
  Image* bar = Bar();
  const float level = bar ? bar->fillAmount : 0.0f;
  if (level < 1.0f) {
    nitroresttime += dt;
  } else {
    nitroresttime = 0.0f;
  }
  // The rest timer sums float steps; allow for the rounding so the refill starts on time.
  if (level < 1.0f && nitroresttime >= kRefillDelay - 1e-4f) AddToBar(kPhoneRefill * dt);
  return level;
}

void VehicleNitro1::FixedUpdate() {
  const float dt = Time::deltaTime();
  if (UsesButton()) {
    RestAndRefill(dt);
    if (mode == Mode::Acceleration && NitroClicked) {
      AddToBar(-kPhoneDrain * dt);
      nitroresttime = 0.0f;
      NitroButtonClickedDown1();
      Push(static_cast<int>(ForceMode::Acceleration));
    }
    if (!NitroClicked) {
      isNitro = false;
      NitroButtonClickedUp1();
    }
    return;
  }
  // The keyboard drains at its own rate, but the bar rests, refills and runs dry as on phones:
  // nitro is never unlimited.
  // As a toggle the key's presses reach ButtonHeld through the input component instead.
  const bool held =
      (!ControlSettings::options().nitroToggle && (Input::GetKey(key) || Bindings::KeyHeld(Action::Nitro))) ||
      ButtonHeld;
  const float level = RestAndRefill(dt);
  const bool empty = level <= kEmptyLevel;
  // Run dry, the key must be let go before the refilled bar boosts again (no spurts while held).
  if (!held) keyRanDry_ = false;
  if (mode == Mode::Acceleration && held && empty) keyRanDry_ = true;
  if (mode == Mode::Acceleration && held && !empty && !keyRanDry_) {
    AddToBar(-kKeyboardDrain * dt);
    nitroresttime = 0.0f;
    isNitro = true;
    NitroButtonClickedDown1();
    Push(static_cast<int>(ForceMode::Acceleration));
  } else if (!held || (mode == Mode::Acceleration && keyRanDry_)) {
    isNitro = false;
    NitroButtonClickedUp1();
  }
}

void VehicleNitro1::Update() {
  if (UsesButton()) {
    if (mode == Mode::Impulse && NitroClicked) Push(static_cast<int>(ForceMode::VelocityChange));
    Image* bar = Bar();
    if (!bar || bar->fillAmount <= kEmptyLevel) NitroClicked = false;
    return;
  }
  if (mode == Mode::Impulse && (Input::GetKeyDown(key) || Bindings::KeyDown(Action::Nitro))) {
    NitroClicked = true;
    Push(static_cast<int>(ForceMode::VelocityChange));
  }
}

void VehicleNitro1::NitroButtonClickedDown1() {
  NitroClicked = true;
  // Reduced motion: the view keeps its width.
  if (Camera* cam = ViewCamera(); cam && !ControlSettings::options().reduceMotion) {
    if (cam->fieldOfView < EndLook) cam->fieldOfView += kWidenRate * Time::deltaTime();
    if (cam->fieldOfView > EndLook) cam->fieldOfView = EndLook;
  }
  ShowBurners(true);
}

void VehicleNitro1::NitroButtonClickedUp1() {
  if (Camera* cam = ViewCamera()) {
    if (cam->fieldOfView > startLook && !isNitro) cam->fieldOfView -= kNarrowRate * Time::deltaTime();
    if (cam->fieldOfView < startLook && !isNitro) cam->fieldOfView = startLook;
  }
  NitroClicked = false;
  ShowBurners(false);
}

void VehicleNitro1::Reactive() { SetActiveIfPresent(reactivenitro, true); }

}  // namespace wl
