// A whole racing level simulated headless with 3, 8 or 16 AI vehicles: every iteration is one
// engine frame of exactly one physics step (0.02 s), so it covers the drivers, lap counting,
// standings, the vehicles' physics call-backs, the Bullet step and the trigger reports. The finish
// is taken away so the field laps the course for ever and the run stays in steady state. The cost
// per vehicle should stay flat as the field grows (nothing per pair of vehicles).
// Counters: us_per_vehicle_step, sim_seconds_per_wall_second, allocs_per_frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "game/ai/AIPath.h"
#include "game/ai/AIVehicle.h"
#include "game/ai/PositionManager.h"
#include "game/ai/VehicleInfo.h"
#include "game/race/GameManager.h"
#include "game/race/course/LevelInfo.h"
#include "packages/vehicles/VehicleControl.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Water.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderSystem.h"

namespace wl {
namespace {

void BM_RacingLevel(benchmark::State& state) {
  const int vehicles = static_cast<int>(state.range(1));
  // The source tree's assets, found from this file (the build compiles it by its full path).
  const std::string self = __FILE__;
  Application::SetAssetsPath(self.substr(0, self.rfind("/bench/")) + "/assets");
  Application::SetHeadless(true);
  Prefs::OpenInMemory();
  Engine::Get().Init(EngineConfig{});
  RenderSystem::Get().SetListUnseenFrames(false);  // as the game's headless run sets it
  GameObject::Create("Water")->AddComponent<Water>();
  // The drivers read the race controller's mode; it never sets a race up here (no store, no
  // vehicles), so it sits switched off and is published by hand.
  GameObject* race = GameObject::Create("Race");
  race->SetActive(false);
  auto* gm = race->AddComponent<GameManager>();
  gm->currentMode = 2;
  GameManager::instance = gm;
  auto* pm = GameObject::Create("Standings")->AddComponent<PositionManager>();

  GameObject* level = Instantiate(Prefab::Load("prefabs/levels/racing_" + std::to_string(state.range(0)) + ".json"));
  auto* li = level->GetComponent<LevelInfo>();
  gm->levelInfo = li;
  li->endPoint->gameObject()->SetActive(false);
  std::vector<AIVehicle*> drivers;
  for (int i = 0; i < vehicles; ++i) {
    const size_t k = static_cast<size_t>(i % 2);
    Transform* pose = li->aiPlayerPositions[k].get();
    Vector3 at = pose->position();
    // Beyond the two start places the field lines up behind them, 12 m apart.
    if (i >= 2) at = at - pose->forward() * (12.0f * static_cast<float>(i / 2));
    GameObject* ai = Instantiate(li->aiPlayersPrefabs[k], at, pose->rotation());
    auto* d = ai->GetComponent<AIVehicle>();
    d->nextNode = li->aiPaths[k]->firstNode;
    ai->GetComponent<VehicleControl>()->carSetting.LimitForwardSpeed = li->forwardSpeeds[k];
    CarPos e;
    e.vehicleInfo = ai->GetComponent<VehicleInfo>();
    pm->listOfCars.push_back(e);
    drivers.push_back(d);
  }
  auto frame = [] { Engine::Get().Frame(Time::kFixedStepTicks); };
  frame();
  for (AIVehicle* d : drivers) d->SetEnabled(true);
  for (int i = 0; i < 6000; ++i) frame();  // two minutes: under way, labels shown, buffers grown

  long long frames = 0;
  const long long before = bench::gAllocations.load();
  double wall = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++frames;
  }
  const long long allocs = bench::gAllocations.load() - before;
  const double perFrame = wall / static_cast<double>(frames);
  state.counters["us_per_vehicle_step"] = perFrame * 1e6 / vehicles;
  state.counters["sim_seconds_per_wall_second"] = 0.02 / perFrame;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  int laps = 0, respawns = 0;
  for (AIVehicle* d : drivers) {
    laps += d->GetComponent<VehicleInfo>()->lapNo;
    respawns += d->respawnCount();
  }
  state.counters["laps"] = laps;
  state.counters["respawns"] = respawns;
  if (allocs != 0) state.SkipWithError("a steady-state frame allocated");
  Engine::Get().Shutdown();
  Prefs::Close();
}
// Level, vehicles.
BENCHMARK(BM_RacingLevel)
    ->Args({0, 3})
    ->Args({0, 8})
    ->Args({0, 16})
    ->Args({19, 3})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);

}  // namespace
}  // namespace wl

BENCHMARK_MAIN();
