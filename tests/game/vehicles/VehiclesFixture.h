// A small race stand-in for the vehicle tests: a camera and a nitro bar published through an
// inactive race controller, the nitro sound, a free-floating vehicle body with the nitro
// component, and the input component aimed at a vehicle controller.
#pragma once

#include <string>

#include "game/race/GameManager.h"
#include "game/vehicles/VehicleNitro1.h"
#include "game/vehicles/VehicleStandardInput.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"
#include "support/EngineTest.h"

namespace wl::test {

// Loads one small scene per test and keeps raw pointers to the parts the tests drive and read.
// SetUp clears the shared nitro flag; a test then calls LoadRig, which builds the scene from JSON,
// finds its components and fills the pointers. After that RunUntil and RunSeconds advance the
// frames. The pointers are null until LoadRig has run, so BurnersShown must come after it.
// TearDown puts back the static state that would outlast a test.
class VehiclesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Debug::SetEcho(false);
    VehicleNitro1::NitroClicked = false;
  }
  void TearDown() override {
    // LoadRig sets this by hand, so it is cleared by hand too, before the base fixture's teardown.
    GameManager::instance.reset();
    VehicleNitro1::NitroClicked = false;
    Application::SetPlatform(RuntimePlatform::Linux);
    EngineTest::TearDown();
  }

  // `nitroFields` and `controllerFields` are extra JSON fields of those components.
  void LoadRig(const std::string& nitroFields = "", const std::string& controllerFields = "\"enabled\": false") {
    // The two arguments join differently. nitroFields goes inside "fields" and gets its comma
    // here, so pass it without one. controllerFields lands beside "type" after a comma already
    // written, so it must not be empty, and component fields need their own "fields" object.
    const std::string scene = R"({"objects": [
      {"id": "cam", "name": "Cam", "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
      {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "bar", "name": "NitroBar", "components": [{"type": "RectTransform"},
          {"type": "Image", "fields": {"type": 1, "fillAmount": 1}}]}]},
      {"name": "GM", "active": false, "components": [{"type": "GameManager", "fields": {
        "nitroBar": {"ref": "bar"}, "mainCamera": {"ref": "cam"}}}]},
      {"name": "NosSound", "components": [{"type": "AudioSource", "fields": {"clip": "nitro", "loop": true, "playOnAwake": false}}]},
      {"id": "bike", "name": "Bike", "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}},
        {"type": "VehicleNitro1", "fields": {"startLook": 60, "EndLook": 75,
          "Car1AfterBurner1": {"ref": "bike/Burner1"}, "Car1AfterBurner2": {"ref": "bike/Burner2"})" +
                              (nitroFields.empty() ? "" : ", " + nitroFields) + R"(}}],
        "children": [{"name": "Burner1", "active": false}, {"name": "Burner2", "active": false}]},
      {"id": "car", "name": "Car", "position": [0, 50, 0], "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}},
        {"type": "VehiclePhysicsController", )" +
                              controllerFields + R"(}]},
      {"name": "Input", "components": [{"type": "VehicleStandardInput", "fields": {"target": {"ref": "car"}}}]}
    ]})";
    std::string error;
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(LoadScene(scene, &error)) << error;
    // The GM object is inactive, so the search has to include inactive objects.
    gm = FindObjectOfType<GameManager>(true);
    ASSERT_NE(gm, nullptr);
    GameManager::instance = gm;
    bar = gm->nitroBar.get();
    cam = gm->mainCamera.get();
    nitro = FindObjectOfType<VehicleNitro1>();
    input = FindObjectOfType<VehicleStandardInput>();
    car = FindObjectOfType<VehiclePhysicsController>(true);
    // The bike's body, not the car's: both objects have a Rigidbody.
    body = nitro->GetComponent<Rigidbody>();
    ASSERT_TRUE(bar && cam && nitro && input && car && body);
  }

  // Runs frames until pred holds or limit seconds pass; returns the seconds it took.
  template <class P>
  double RunUntil(P pred, double limit) {
    // Limits are in game time. A pred that already holds runs no frame and gives 0.
    const double t0 = Time::ToSeconds(Time::gameTicks());
    while (!pred() && Time::ToSeconds(Time::gameTicks()) - t0 < limit) Frames(1);
    return Time::ToSeconds(Time::gameTicks()) - t0;
  }
  // Adding 0.5 rounds to the nearest frame at 60 a second: 0.33 s is 19.8, so 20 frames rather
  // than 19.
  void RunSeconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  bool BurnersShown() const { return nitro->Car1AfterBurner1->activeSelf() && nitro->Car1AfterBurner2->activeSelf(); }

  GameManager* gm = nullptr;
  Image* bar = nullptr;
  Camera* cam = nullptr;
  VehicleNitro1* nitro = nullptr;
  VehicleStandardInput* input = nullptr;
  VehiclePhysicsController* car = nullptr;
  Rigidbody* body = nullptr;
};

}  // namespace wl::test
