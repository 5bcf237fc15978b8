#include "game/vehicles/VehicleNitro1.h"

#include <algorithm>

#include "game/Activation.h"
#include "game/race/GameManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"

namespace wl {

bool VehicleNitro1::NitroClicked = false;

WL_REGISTER(VehicleNitro1) {
  r.Field("mode", &VehicleNitro1::mode);
  r.Field("value", &VehicleNitro1::value);
  r.Field("startLook", &VehicleNitro1::startLook);
  r.Field("EndLook", &VehicleNitro1::EndLook);
  r.Field("isNitro", &VehicleNitro1::isNitro);
  r.Field("nitroresttime", &VehicleNitro1::nitroresttime);
  r.Field("key", &VehicleNitro1::key);
  r.Field("Car1AfterBurner1", &VehicleNitro1::Car1AfterBurner1);
  r.Field("Car1AfterBurner2", &VehicleNitro1::Car1AfterBurner2);
  r.Field("reactivenitro", &VehicleNitro1::reactivenitro);
  r.Method("NitroButtonClickedDown1", &VehicleNitro1::NitroButtonClickedDown1);
  r.Method("NitroButtonClickedUp1", &VehicleNitro1::NitroButtonClickedUp1);
  r.Method("Reactive", &VehicleNitro1::Reactive);
}

bool VehicleNitro1::UsesButton() {
  switch (Application::platform()) {
    case RuntimePlatform::Android:
    case RuntimePlatform::IPhonePlayer:
    case RuntimePlatform::WindowsEditor:
      return true;
    default:
      return false;
  }
}

void VehicleNitro1::Awake() { Time::SetTargetFrameRate(300); }

void VehicleNitro1::Start() {
  NitroClicked = false;
  nitroresttime = 0.0f;
}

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

void VehicleNitro1::FixedUpdate() {
  const float dt = Time::deltaTime();
  if (UsesButton()) {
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
  if (mode == Mode::Acceleration && Input::GetKey(key)) {
    AddToBar(-kKeyboardDrain * dt);
    isNitro = true;
    NitroButtonClickedDown1();
    Push(static_cast<int>(ForceMode::Acceleration));
  } else if (!Input::GetKey(key)) {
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
  if (mode == Mode::Impulse && Input::GetKeyDown(key)) {
    NitroClicked = true;
    Push(static_cast<int>(ForceMode::VelocityChange));
  }
}

void VehicleNitro1::NitroButtonClickedDown1() {
  NitroClicked = true;
  if (Camera* cam = ViewCamera()) {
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

void VehicleNitro1::Reactive() {
  SetActiveIfPresent(reactivenitro, true);
}

}  // namespace wl
