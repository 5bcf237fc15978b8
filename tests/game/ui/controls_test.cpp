// Scripted runs of the real game through each device's real controls: the keyboard, a pointer on
// the on-screen controls (a desktop's mouse, a phone's fingers), a virtual game controller; the
// stored control type showing only its controls; Escape and the pad's buttons in the menus.
#include "game/camera/CamRotate.h"
#include "game/camera/CamerFollow.h"
#include "game/camera/FreeRideCamera.h"
#include "game/race/GameManager.h"
#include "game/ui/MenuSession.h"
#include "game/vehicles/M_VehicleController.h"
#include "game/vehicles/TouchControls.h"
#include "game/vehicles/VehicleNitro1.h"
#include "packages/vehicles/HullDynamics.h"
#include "packages/vehicles/VehicleCameras.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"

namespace wl::test {
namespace {

// The on-screen controls' middles in reference pixels (origin top-left).
constexpr const char* kThrottle = R"("x": 1190, "y": 630)";
constexpr const char* kBrake = R"("x": 1040, "y": 630)";
constexpr const char* kNitro = R"("x": 1190, "y": 480)";
constexpr const char* kSteerRight = R"("x": 240, "y": 630)";
constexpr const char* kOpenWater = R"("x": 640, "y": 420)";

class ControlsTest : public MenuSession {
 protected:
  void TearDown() override {
    platform.clear();
    MenuSession::TearDown();
  }
  // A free ride (or another mode) on the stored control type, with the script's further steps.
  void Ride(const std::string& steps, int controls = 0, int mode = 0) {
    Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1, "Mode": )" + std::to_string(mode) +
              R"(, "CurrentLevel": 0, "Controls": )" + std::to_string(controls) + "}}" + steps + "]",
          "game");
  }
  static std::string At(double t, const std::string& step) {
    return ", {\"t\": " + std::to_string(t) + ", " + step + "}";
  }
  static std::string Pointer(double t, const char* phase, const char* where, int id) {
    return At(t, std::string(R"("pointer": ")") + phase + "\", " + where + ", \"id\": " + std::to_string(id));
  }
  VehiclePhysicsController* Car() const {
    GameManager* gm = GameManager::instance.get();
    return gm && gm->vehicleObj ? gm->vehicleObj->GetComponent<VehiclePhysicsController>() : nullptr;
  }
  float Yaw() const { return Car()->transform()->eulerAngles().y; }
  float Speed() const { return Car()->speed; }
  static TouchControls* Touch() { return FindObjectOfType<TouchControls>(true); }
  // The boost shows as the burners (phones do not keep the keyboard's isNitro).
  static bool Nitro() {
    GameObject* b = FindObjectOfType<VehicleNitro1>(true)->Car1AfterBurner1.get();
    return b && b->activeSelf();
  }
};

TEST_F(ControlsTest, TheKeyboardDrivesSteersBrakesAndBoostsWithTheTouchControlsHidden) {
  Ride(At(4.5, R"("key": "W", "state": "down")") + At(8, R"("key": "D", "state": "down")") +
       At(9, R"("key": "D", "state": "up")") + At(9, R"("key": "N", "state": "down")") +
       At(10, R"("key": "N", "state": "up")") + At(10, R"("key": "W", "state": "up")") +
       At(10, R"("key": "S", "state": "down")"));
  ASSERT_TRUE(RunTo(8));
  EXPECT_GT(Speed(), 15.0f);
  EXPECT_FALSE(Touch()->shown());
  EXPECT_FALSE(Active("Canvas/Gameplay/TouchControls/Pedals"));
  const float yaw = Yaw();
  ASSERT_TRUE(RunTo(9));
  EXPECT_GT(Mathf::DeltaAngle(yaw, Yaw()), 20.0f);  // turned right
  ASSERT_TRUE(RunTo(9.8));
  EXPECT_TRUE(Nitro());
  ASSERT_TRUE(RunTo(10.05));
  const float fast = Speed();
  ASSERT_TRUE(RunTo(11));
  EXPECT_LT(Speed(), fast - 10.0f);  // braking
  EXPECT_FALSE(Nitro());
}

TEST_F(ControlsTest, APointerOnTheOnScreenControlsDrivesOnTheDesktopAndOnAPhone) {
  for (const char* p : {"Linux", "Android"}) {
    SCOPED_TRACE(p);
    platform = p;
    const bool phone = platform == "Android";
    // A desktop's mouse presses one control at a time; a phone's fingers hold several.
    const int gas = phone ? 1 : 0, other = phone ? 2 : 0;
    std::string steps = Pointer(4.4, "down", kOpenWater, other) + Pointer(4.45, "up", kOpenWater, other) +
                        Pointer(4.5, "down", kThrottle, gas);
    if (!phone) steps += Pointer(7.9, "up", kThrottle, gas);
    steps += Pointer(8, "down", kSteerRight, other) + Pointer(9, "up", kSteerRight, other) +
             Pointer(9.05, "down", kNitro, other) + Pointer(10, "up", kNitro, other);
    if (phone) steps += Pointer(10, "up", kThrottle, gas);
    steps += Pointer(10.05, "down", kBrake, other) + Pointer(11, "up", kBrake, other);
    Wipe();
    Ride(steps);
    ASSERT_TRUE(RunTo(4.3));
    EXPECT_EQ(Touch()->shown(), phone);  // a desktop shows them at the first click
    ASSERT_TRUE(RunTo(7.8));
    EXPECT_TRUE(Touch()->shown());
    EXPECT_TRUE(Active("Canvas/Gameplay/TouchControls/SteerButtons"));
    EXPECT_GT(Speed(), 15.0f);
    ASSERT_TRUE(RunTo(8));
    const float yaw = Yaw();
    ASSERT_TRUE(RunTo(9));
    EXPECT_GT(Mathf::DeltaAngle(yaw, Yaw()), 15.0f);
    ASSERT_TRUE(RunTo(9.2));
    EXPECT_FLOAT_EQ(Car()->steerInput, 0.0f);  // let go
    ASSERT_TRUE(RunTo(9.8));
    EXPECT_TRUE(Nitro());
    ASSERT_TRUE(RunTo(10.1));
    EXPECT_FALSE(Nitro());
    const float fast = Speed();
    ASSERT_TRUE(RunTo(11));
    EXPECT_LT(Speed(), fast - 5.0f);
    Stop();
  }
}

TEST_F(ControlsTest, AVirtualPadDrivesPausesAndHidesTheTouchControls) {
  auto pad = [](double t, const char* what, const char* rest) {
    return At(t, std::string(R"("pad": ")") + what + "\"" + (rest[0] ? ", " : "") + rest);
  };
  platform = "Android";  // on a phone the touch controls show until the pad is used
  Ride(At(0.05, R"("pad": "attach")") + pad(4.5, "righttrigger", R"("value": 1)") + pad(8, "leftx", R"("value": -1)") +
       pad(9, "leftx", R"("value": 0)") + pad(9, "a", R"("state": "down")") + pad(10, "a", R"("state": "up")") +
       pad(10, "righttrigger", R"("value": 0)") + pad(10, "lefttrigger", R"("value": 1)") +
       pad(11, "lefttrigger", R"("value": 0)") + pad(11.5, "start", R"("state": "down")") +
       pad(11.6, "start", R"("state": "up")") + pad(12, "b", R"("state": "down")") +
       pad(12.1, "b", R"("state": "up")") + Pointer(12.5, "down", kOpenWater, 1) + Pointer(12.6, "up", kOpenWater, 1) +
       At(13, R"("pad": "detach")") + At(13.5, R"("pad": "attach")") + pad(13.6, "righttrigger", R"("value": 1)"));
  ASSERT_TRUE(RunTo(4.4));
  EXPECT_TRUE(Touch()->shown());
  ASSERT_TRUE(RunTo(8));
  EXPECT_TRUE(Input::gamepadConnected());
  EXPECT_FALSE(Touch()->shown());
  EXPECT_GT(Speed(), 15.0f);
  const float yaw = Yaw();
  ASSERT_TRUE(RunTo(9));
  EXPECT_LT(Mathf::DeltaAngle(yaw, Yaw()), -20.0f);  // turned left
  ASSERT_TRUE(RunTo(9.8));
  EXPECT_TRUE(Nitro());
  ASSERT_TRUE(RunTo(10.05));
  const float fast = Speed();
  ASSERT_TRUE(RunTo(11));
  EXPECT_FALSE(Nitro());
  EXPECT_LT(Speed(), fast - 10.0f);
  ASSERT_TRUE(RunTo(11.9));
  EXPECT_TRUE(GameManager::instance->isPaused);  // Start pauses
  ASSERT_TRUE(RunTo(12.4));
  EXPECT_FALSE(GameManager::instance->isPaused);  // B resumes from the pause panel
  ASSERT_TRUE(RunTo(12.7));
  EXPECT_TRUE(Touch()->shown());  // back at the next touch
  // Pulled out and plugged in again mid-race: picked up at once.
  ASSERT_TRUE(RunTo(13.2));
  EXPECT_FALSE(Input::gamepadConnected());
  ASSERT_TRUE(RunTo(14.5));
  EXPECT_TRUE(Input::gamepadConnected());
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
  EXPECT_FALSE(Touch()->shown());
}

TEST_F(ControlsTest, TheStoredControlTypeShowsOnlyItsControls) {
  struct Case {
    int stored;
    bool tilt;  // a device with an accelerometer
    const char* shown;
  };
  const Case cases[] = {{0, false, "SteerButtons"},
                        {1, false, "SteerButtons"},
                        {1, true, "TiltHint"},
                        {2, false, "SteeringWheel"},
                        {2, true, "SteeringWheel"}};
  platform = "Android";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + (c.tilt ? " with tilt" : ""));
    Wipe();
    Ride(std::string(c.tilt ? R"(, {"frame": 0, "tilt": 0}, {"t": 6, "tilt": 15})" : "") +
             Pointer(5, "down", kSteerRight, 1),
         c.stored);
    ASSERT_TRUE(RunTo(6.5));
    for (const char* g : {"SteerButtons", "SteeringWheel", "TiltHint"})
      EXPECT_EQ(Active(std::string("Canvas/Gameplay/TouchControls/") + g), std::string(g) == c.shown) << g;
    EXPECT_TRUE(Active("Canvas/Gameplay/TouchControls/Pedals"));
    // Held steering stays applied: the wheel no longer writes over the buttons every frame.
    const float want = std::string(c.shown) == "SteerButtons" ? 1.0f : (c.tilt && c.stored == 1 ? 0.5f : 0.0f);
    EXPECT_NEAR(Car()->steerInput, want, 1e-3f);
    Stop();
  }
}

TEST_F(ControlsTest, TheWheelLooksLikeOneAndTurnsWhenDragged) {
  platform = "Android";
  // Round the wheel's rim from its left to its top, clockwise.
  Ride(Pointer(5, "down", R"("x": 60, "y": 555)", 1) + Pointer(5.1, "move", R"("x": 90, "y": 480)", 1) +
           Pointer(5.2, "move", R"("x": 165, "y": 450)", 1),
       2);
  ASSERT_TRUE(RunTo(5.3));
  GameObject* wheel = Obj("Canvas/Gameplay/TouchControls/SteeringWheel");
  ASSERT_NE(wheel, nullptr);
  Image* img = wheel->GetComponent<Image>();
  ASSERT_TRUE(img && img->sprite);
  EXPECT_EQ(img->sprite->name(), "wheel");
  EXPECT_GT(Car()->steerInput, 0.3f);  // a quarter turn right of a 200-degree lock
}

TEST_F(ControlsTest, EscapeAndThePadFindTheWayOutOfEveryScreen) {
  const std::string prep =
      R"({"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}, {"frame": 1, "click": "DailyRewards.Close"})";
  Start("[" + prep + R"(, {"frame": 3, "pad": "attach"}, {"frame": 4, "click": "MainMenu.OpenSettings"},
    {"frame": 6, "pad": "b", "state": "down"}, {"frame": 7, "pad": "b", "state": "up"},
    {"frame": 9, "click": "MainMenu.Play"}, {"frame": 11, "key": "Escape"},
    {"frame": 13, "key": "Escape"}, {"frame": 15, "key": "Escape"}])");
  ASSERT_TRUE(Frames(5));
  EXPECT_TRUE(Active("Canvas/SettingsPanel"));
  ASSERT_TRUE(Frames(3));
  EXPECT_FALSE(Active("Canvas/SettingsPanel"));  // B closed the panel
  ASSERT_TRUE(Frames(3));
  EXPECT_TRUE(Active("Canvas/ModePanel"));
  ASSERT_TRUE(Frames(2));
  EXPECT_FALSE(Active("Canvas/ModePanel"));  // Escape went back one screen
  EXPECT_TRUE(Active("Canvas/MainPanel"));
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(Active("Canvas/QuitPanel"));  // from the main menu Escape asks to leave
  ASSERT_TRUE(Frames(2));
  EXPECT_FALSE(Active("Canvas/QuitPanel"));  // and again stays
}

TEST_F(ControlsTest, EscapePausesARaceAndResumesIt) {
  Ride(At(6, R"("key": "Escape")") + At(7, R"("key": "Escape")"));
  ASSERT_TRUE(RunTo(6.5));
  EXPECT_TRUE(GameManager::instance->isPaused);
  EXPECT_TRUE(Active("Canvas/PausePanel"));
  ASSERT_TRUE(RunTo(7.5));
  EXPECT_FALSE(GameManager::instance->isPaused);
}

TEST_F(ControlsTest, FreeRideSwitchesToTheFollowCameraWhoseKeyCyclesChaseAndOrbit) {
  Ride(At(4.5, R"("key": "W", "state": "down")") + At(6, R"("key": "V")") + At(7, R"("key": "C")") +
       At(8, R"("key": "C")") + At(9, R"("key": "V")"));
  ASSERT_TRUE(RunTo(5.9));
  auto* follow = FindObjectOfType<CamerFollow>(true);
  auto* switcher = FindObjectOfType<FreeRideCamera>(true);
  ASSERT_TRUE(follow && switcher);
  EXPECT_FALSE(follow->enabled());
  ASSERT_TRUE(RunTo(6.9));
  EXPECT_TRUE(switcher->following());
  EXPECT_TRUE(follow->enabled());
  EXPECT_FALSE(switcher->raceCamera->enabled());
  EXPECT_EQ(follow->mode, CamerFollow::Mode::SmoothFollow);
  // The chase sits behind and above the bike.
  Transform* cam = follow->transform();
  const Vector3 toBike = Car()->transform()->position() - cam->position();
  EXPECT_GT(cam->position().y, Car()->transform()->position().y + 2.0f);
  EXPECT_GT(Vector3::Dot(toBike, Car()->transform()->forward()), 5.0f);
  ASSERT_TRUE(RunTo(7.5));
  EXPECT_EQ(follow->mode, CamerFollow::Mode::MouseOrbit);
  ASSERT_TRUE(RunTo(8.5));
  EXPECT_EQ(follow->mode, CamerFollow::Mode::SmoothFollow);
  ASSERT_TRUE(RunTo(9.5));
  EXPECT_FALSE(switcher->following());
  EXPECT_TRUE(switcher->raceCamera->enabled());
}

TEST_F(ControlsTest, ATouchControlledBikeBobsAndSpinsOutOnACoursesSideHurdle) {
  // Checkpoint level 0 on vehicle 3, one of the templates driven through the touch controller
  // (the store is read as the race scene loads, so it is written by a run before).
  Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1, "Mode": 1, "CurrentLevel": 0, "CurrentVehicle": 3,
    "Vehicle3": 1}}])");
  ASSERT_TRUE(Frames(1));
  Start(R"([{"t": 5, "key": "W", "state": "down"}])", "game");
  ASSERT_TRUE(RunTo(5.5));
  auto* mvc = FindObjectOfType<M_VehicleController>();
  ASSERT_NE(mvc, nullptr);
  EXPECT_GT(mvc->bobCycles(), 5);
  GameObject* hurdle = GameObject::FindWithTag("LeftHurdle");
  ASSERT_NE(hurdle, nullptr);
  // Put the bike on the course side of the hurdle, heading for it at speed.
  const Vector3 away = hurdle->transform()->right();
  Rigidbody* rb = Car()->GetComponent<Rigidbody>();
  const Vector3 start = hurdle->transform()->position() + away * 14.0f;
  hull::PlaceOnWater(*rb, Car()->GetComponent<Buoyancy>(), start, std::atan2(-away.x, -away.z) * Mathf::Rad2Deg);
  rb->SetVelocity(-away * 25.0f);
  bool spun = false, sprayed = false;
  for (int i = 0; i < 90 && !spun; ++i) {
    ASSERT_TRUE(Frames(1));
    spun = mvc->spinning();
    sprayed = sprayed || mvc->psCollision->isPlaying();
  }
  EXPECT_TRUE(spun);
  EXPECT_TRUE(sprayed);
  ASSERT_TRUE(Frames(60));
  EXPECT_FALSE(mvc->spinning());
  EXPECT_FALSE(rb->isKinematic);
}

TEST_F(ControlsTest, TheShowroomsVehicleTurnsSlowlyAndFollowsADrag) {
  const std::string prep =
      R"({"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}, {"frame": 1, "click": "DailyRewards.Close"})";
  Start("[" + prep + R"(, {"frame": 2, "call": "MainMenu.OpenBikesPanel"},
    {"t": 2, "pointer": "down", "x": 500, "y": 400}, {"t": 2.1, "pointer": "move", "x": 650, "y": 400},
    {"t": 2.2, "pointer": "move", "x": 800, "y": 400}, {"t": 2.3, "pointer": "up", "x": 800, "y": 400}])");
  ASSERT_TRUE(RunTo(1.0));
  Transform* bike = Obj("Showroom/Vehicle0")->transform();
  Transform* pivot = Obj("Showroom/Pivot0")->transform();
  const float speed = pivot->gameObject()->GetComponent<CamRotate>()->speed;
  ASSERT_GT(speed, 0.0f);
  const float a = pivot->eulerAngles().y;
  ASSERT_TRUE(RunTo(1.9));
  EXPECT_NEAR(Mathf::DeltaAngle(a, pivot->eulerAngles().y), speed * 0.9f, 1.0f);  // idle spin
  const float b = pivot->eulerAngles().y;
  ASSERT_TRUE(RunTo(2.35));
  // 300 reference pixels of drag on a 1280-wide screen are 60 degrees, plus a little idle spin.
  EXPECT_NEAR(Mathf::DeltaAngle(b, pivot->eulerAngles().y), 60.0f, 4.0f);
  ASSERT_TRUE(RunTo(3.0));
  // The model follows a tenth of a second's spin behind.
  EXPECT_NEAR(Mathf::DeltaAngle(bike->eulerAngles().y, pivot->eulerAngles().y), speed * 0.1f, 1.0f);
}

}  // namespace
}  // namespace wl::test
