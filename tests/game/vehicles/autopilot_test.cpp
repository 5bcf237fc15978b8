// The autopilot on small courses through the real race controller: it waits for the race screen,
// takes the checkpoints in order and finishes within the time, recovers from a wall, and lets go
// of the controls when the race is paused.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "game/race/GameManager.h"
#include "game/race/course/LevelInfo.h"
#include "game/vehicles/Autopilot.h"
#include "game/vehicles/VehicleStandardInput.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

struct Gate {
  float x, z;
};

class AutopilotTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Debug::SetEcho(false);
    Application::SetSetting("autopilot", "1");
  }
  void TearDown() override {
    Application::SetSetting("autopilot", "0");
    Application::SetPlatform(RuntimePlatform::Linux);
    EngineTest::TearDown();
  }

  // A course template: the start pose, gates in order (checkpoints, or position checkpoints in a
  // racing level), the finish, optional walls, and the level time.
  void WriteCourse(float startYaw, const std::vector<Gate>& gates, Gate finish, int levelTime, bool racing,
                   const std::vector<Gate>& walls = {}) {
    std::ostringstream s;
    const char* group = racing ? "Positions" : "Waypoints";
    s << R"({"root": {"name": "Level", "components": [{"type": "LevelInfo", "fields": {"levelType": )"
      << (racing ? 1 : 0) << R"(, "vehiclePos": {"ref": "start"}, "endPoint": {"ref": "finish"}, ")"
      << (racing ? "checkPointsForPosition" : "waypoints") << R"(": {"ref": "group"}, "levelTime": )" << levelTime
      << R"(}}], "children": [
        {"id": "start", "name": "Start", "position": [0, 0.3, 0], "rotation": [0, )"
      << startYaw << R"(, 0]},
        {"id": "finish", "name": "Finish", "tag": "EndPoint", "position": [)"
      << finish.x << ", 1, " << finish.z
      << R"(], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [24, 8, 4]}}]},
        {"id": "group", "name": ")"
      << group << R"(", "children": [)";
    for (size_t i = 0; i < gates.size(); ++i) {
      s << (i ? "," : "") << R"({"id": "g)" << i << R"(", "name": "G)" << i << R"(", "tag": ")"
        << (racing ? "CPPosition" : "Waypoint") << R"(", "position": [)" << gates[i].x << ", 1, " << gates[i].z
        << R"(], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [16, 8, 16]}})";
      if (!racing && i + 1 < gates.size())
        s << R"(, {"type": "WaypointScript", "fields": {"nextWaypoint": {"ref": "g)" << i + 1 << R"("}}})";
      s << "]}";
    }
    s << "]}";
    for (size_t i = 0; i < walls.size(); ++i)
      s << R"(, {"name": "Wall)" << i << R"(", "position": [)" << walls[i].x << ", 0, " << walls[i].z
        << R"(], "components": [{"type": "BoxCollider", "fields": {"size": [40, 10, 2]}}]})";
    s << "]}}";
    WriteAsset("prefabs/level.json", s.str());
  }

  void LoadRace(int mode) {
    WriteAsset("prefabs/bike.json", R"({"root": {"name": "Bike", "tag": "Player", "components": [
        {"type": "BoxCollider", "fields": {"size": [2.4, 1.2, 6]}},
        {"type": "Rigidbody", "fields": {"mass": 200, "angularDrag": 0.5}},
        {"type": "VehiclePhysicsController"}, {"type": "CarController"},
        {"type": "VehicleNitro1", "fields": {"startLook": 60, "EndLook": 75}}]}})");
    Prefs::SetInt("Mode", mode);
    Prefs::SetInt("CurrentLevel", 0);
    Prefs::SetInt("CurrentVehicle", 0);
    std::string error;
    ASSERT_TRUE(LoadScene(std::string(R"({"objects": [
      {"name": "Store", "components": [{"type": "DatabaseManager"}]},
      {"name": "Water", "components": [{"type": "Water"}]},
      {"id": "panel", "name": "RaceScreen", "active": false},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "bar", "name": "NitroBar", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"type": 1}}]}]},
      {"id": "input", "name": "VehicleInput", "components": [{"type": "VehicleStandardInput"}]},
      {"name": "GameManager", "components": [{"type": "GameManager", "fields": {
        "vehiclesPrefabs": ["prefabs/bike.json"], ")") +
                              (mode == 2 ? "racingLevelsPrefabs" : "levelsPrefabs") +
                              R"(": ["prefabs/level.json"],
        "vehicleInput": {"ref": "input"}, "gameplayPanel": {"ref": "panel"}, "nitroBar": {"ref": "bar"}}}]}]})",
                          &error))
        << error;
    gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->vehicleObj);
    car = gm->vehicleObj->GetComponent<VehiclePhysicsController>();
    ASSERT_NE(car, nullptr);
  }

  // Runs until the race ends or the limit passes; returns the seconds since the start signal.
  double RunRace(double limit) {
    double t = 0;
    while (!gm->isGameOver && t < limit) {
      Frames(1);
      t += 1.0 / 60.0;
    }
    return t;
  }

  GameManager* gm = nullptr;
  VehiclePhysicsController* car = nullptr;
};

// Right-hand bend, a hairpin back, and a finish beside the start: lines clear of each other.
const std::vector<Gate> kCourse = {{0, 150}, {90, 260}, {200, 290}, {160, 150}, {120, 40}};

class AutopilotPlatformTest : public AutopilotTest, public ::testing::WithParamInterface<RuntimePlatform> {};

TEST_P(AutopilotPlatformTest, CompletesACheckpointLevel) {
  {
    const RuntimePlatform p = GetParam();
    Application::SetPlatform(p);
    WriteCourse(0, kCourse, {60, -20}, 60, false);
    LoadRace(1);
    // The countdown: the controls are not up yet and the vehicle stays on its start.
    Frames(180);
    EXPECT_LT(car->transform()->position().magnitude(), 1.0f);
    EXPECT_EQ(Autopilot::stats().frames, 0);

    // Racing: the throttle arrives by the player's own path.
    Frames(120);
    VehicleStandardInput* vsi = gm->vehicleInput.get();
    if (p == RuntimePlatform::Android) {
      EXPECT_EQ(vsi->race, 1);
      EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
    } else {
      EXPECT_EQ(vsi->race, 0);
      EXPECT_GT(Input::GetAxis("Vertical"), 0.5f);
    }
    EXPECT_GT(car->speed, 20.0f);

    const double took = RunRace(60.0) + 5.0;
    const Autopilot::Stats& st = Autopilot::stats();
    EXPECT_TRUE(gm->isGameOver);
    EXPECT_EQ(gm->checkPointCounter, static_cast<int>(kCourse.size()));
    EXPECT_GT(gm->clock().timeLeft, 0) << "ran out of time";
    EXPECT_LT(took, 40.0);
    EXPECT_EQ(st.resets, 0);
    EXPECT_LT(st.longestStuck, 1.0f);
    // Nitro on the straights, by key on the desktop (the developer keys are off there) and by button elsewhere.
    EXPECT_GT(st.nitroTime, 1.0f);
    // Race over: the controls are let go.
    Frames(2);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(vsi->race, 0);
  }
}

// Keyboard axes (desktop), touch operations (Android), the nitro button path (Windows editor).
INSTANTIATE_TEST_SUITE_P(InputPaths, AutopilotPlatformTest,
                         ::testing::Values(RuntimePlatform::Linux, RuntimePlatform::Android,
                                           RuntimePlatform::DevEditor),
                         [](const auto& info) { return std::string(RuntimePlatformName(info.param)); });

TEST_F(AutopilotTest, RacingLevelTakesThePositionCheckpointsThenTheFinish) {
  WriteCourse(0, kCourse, {60, -20}, 0, true);
  LoadRace(2);
  RunRace(60.0);
  EXPECT_TRUE(gm->isGameOver);
  EXPECT_EQ(Autopilot::stats().targetsReached, static_cast<int>(kCourse.size()));
}

TEST_F(AutopilotTest, BacksOffAWallAndStillFinishes) {
  // Facing a wall a few lengths ahead with the first gate behind it.
  WriteCourse(0, {{30, -50}, {-60, -200}}, {-120, -120}, 60, false, {{0, 6}});
  LoadRace(1);
  RunRace(60.0);
  const Autopilot::Stats& st = Autopilot::stats();
  EXPECT_TRUE(gm->isGameOver);
  EXPECT_EQ(gm->checkPointCounter, 2);
  EXPECT_GE(st.reverses, 1);
  EXPECT_LT(Autopilot::stats().longestStuck, 1.5f);
}

TEST_F(AutopilotTest, LetsGoOfTheControlsWhilePaused) {
  WriteCourse(0, kCourse, {60, -20}, 60, false);
  LoadRace(1);
  Frames(6 * 60);
  EXPECT_GT(car->speed, 10.0f);
  EXPECT_GT(Input::GetAxis("Vertical"), 0.0f);
  gm->Pause();
  Frames(2);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  const int driven = Autopilot::stats().frames;
  Frames(60);
  EXPECT_EQ(Autopilot::stats().frames, driven);
  gm->Resume();
  Frames(60);
  EXPECT_GT(Autopilot::stats().frames, driven);
  EXPECT_FALSE(gm->isGameOver);
}

}  // namespace
}  // namespace wl::test
