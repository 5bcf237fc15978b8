// Whole racing levels driven headless: the opponents are spawned the way the race set-up does it
// and released at once; every level must see both reach the finish without a respawn loop.
#include <cstdio>
#include <string>
#include <vector>

#include "game/ai/AIPath.h"
#include "game/ai/AIVehicle.h"
#include "game/ai/VehicleInfo.h"
#include "game/race/course/LevelInfo.h"
#include "packages/vehicles/VehicleControl.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Water.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

// Runs each of the twenty stored racing levels in a fresh empty scene and measures how its
// opponents do. NewScene clears the stage, RunLevel builds water, level and vehicles, steps the
// engine frame by frame and returns an Outcome, and the test checks the times and respawns in it.
// Drivers are enabled only after their path node and speed limit are set.
class RacingLevelTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Application::SetAssetsPath(std::string(WL_SOURCE_DIR) + "/assets");
    Prefab::ClearCache();
    std::ofstream(dir_ / "empty.json") << R"({"name": "race", "objects": []})";
  }
  void NewScene() {
    std::string error;
    ASSERT_TRUE(SceneManager::LoadSceneFile((dir_ / "empty.json").string(), "race", 0, &error)) << error;
  }
};

// A time of -1 means not finished. There are two slots, so a level may have at most two opponents.
struct Outcome {
  float finishTime[2] = {-1, -1};
  int respawns[2] = {0, 0};
};

Outcome RunLevel(int level, float maxSeconds) {
  Prefab lp = Prefab::Load("prefabs/levels/racing_" + std::to_string(level) + ".json");
  GameObject::Create("Water")->AddComponent<Water>();
  GameObject* root = Instantiate(lp);
  auto* li = root->GetComponent<LevelInfo>();
  std::vector<AIVehicle*> drivers;
  for (size_t i = 0; i < li->aiPlayersPrefabs.size(); ++i) {
    // Prefabs, start poses, paths and speeds are parallel lists: entry i of each belongs to the
    // same opponent.
    Transform* pose = li->aiPlayerPositions[i].get();
    GameObject* ai = Instantiate(li->aiPlayersPrefabs[i], pose->position(), pose->rotation());
    auto* d = ai->GetComponent<AIVehicle>();
    d->nextNode = li->aiPaths[i]->firstNode;
    ai->GetComponent<VehicleControl>()->carSetting.LimitForwardSpeed = li->forwardSpeeds[i];
    drivers.push_back(d);
  }
  // One frame passes before the drivers are switched on, and the clock starts after it.
  Engine::Get().Frame();
  for (AIVehicle* d : drivers) d->SetEnabled(true);
  Outcome out;
  const float t0 = Time::time();
  while (Time::time() - t0 < maxSeconds) {
    Engine::Get().Frame();
    bool all = true;
    for (size_t i = 0; i < drivers.size(); ++i) {
      // A driver that is no longer enabled has finished. The test for a negative time keeps the
      // first moment and not a later frame's.
      if (!drivers[i]->enabled() && out.finishTime[i] < 0) out.finishTime[i] = Time::time() - t0;
      all = all && out.finishTime[i] >= 0;
    }
    if (all) break;
  }
  for (size_t i = 0; i < drivers.size(); ++i) out.respawns[i] = drivers[i]->respawnCount();
  return out;
}

TEST_F(RacingLevelTest, BothOpponentsFinishEveryLevel) {
  for (int level = 0; level < 20; ++level) {
    SCOPED_TRACE("racing_" + std::to_string(level));
    NewScene();
    const Outcome o = RunLevel(level, 240.0f);
    std::printf("racing_%d: opponents finish at %.1f s and %.1f s, respawns %d and %d\n", level, o.finishTime[0],
                o.finishTime[1], o.respawns[0], o.respawns[1]);
    for (int i = 0; i < 2; ++i) {
      // Also fails for -1, an opponent still driving when the 240 seconds ran out.
      EXPECT_GT(o.finishTime[i], 20.0f);
      EXPECT_LE(o.respawns[i], 1);
    }
  }
}

}  // namespace
}  // namespace wl::test
