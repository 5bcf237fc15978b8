// Per-frame cost of a race ridden on the one-button assists (the autopilot advising, its steering
// and pedals blended into the player's input, no key held) against the same race on the autopilot
// itself: median microseconds per frame, and heap allocations per racing frame (it must be 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "game/progress/PrefKeys.h"
#include "game/race/GameManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"

namespace wl {
namespace {

// Arguments: the mode (1 checkpoints, 2 racing), the level, 1 for the assists (0: the autopilot).
void BM_AssistedRaceFrame(benchmark::State& state) {
  const std::string self = __FILE__;
  Application::SetAssetsPath(self.substr(0, self.rfind("/bench/")) + "/assets");
  Application::SetHeadless(true);
  const bool assisted = state.range(2) != 0;
  Application::SetSetting("autopilot", assisted ? "0" : "1");
  Debug::SetEcho(false);
  Prefs::OpenInMemory();
  Prefs::SetInt(PrefKeys::Mode, static_cast<int>(state.range(0)));
  Prefs::SetInt(PrefKeys::CurrentLevel, static_cast<int>(state.range(1)));
  if (assisted) {
    Prefs::SetInt(PrefKeys::SteeringAssist, 100);
    Prefs::SetInt(PrefKeys::AutoThrottle, 1);
  }
  Engine::Get().Init(EngineConfig{});
  std::string error;
  if (!SceneManager::LoadBuildList(error) || !SceneManager::LoadSceneNow("game")) {
    state.SkipWithError(("game scene: " + error).c_str());
    Engine::Get().Shutdown();
    Prefs::Close();
    return;
  }
  for (int i = 0; i < 400; ++i) Engine::Get().Frame();
  GameManager* gm = GameManager::instance.get();
  if (!gm) {
    state.SkipWithError("no race controller in the game scene");
    Engine::Get().Shutdown();
    Prefs::Close();
    return;
  }
  std::vector<double> us;
  us.reserve(1 << 16);
  long long allocs = 0, frames = 0;
  for (auto _ : state) {
    while (!gm->isGameOver && us.size() < us.capacity()) {
      const long long before = bench::gAllocations.load();
      const auto t0 = std::chrono::steady_clock::now();
      Engine::Get().Frame();
      const auto t1 = std::chrono::steady_clock::now();
      if (gm->isGameOver) break;
      allocs += bench::gAllocations.load() - before;
      ++frames;
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
  }
  state.counters["frames"] = static_cast<double>(frames);
  std::sort(us.begin(), us.end());
  if (!us.empty()) state.counters["median_us"] = us[us.size() / 2];
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
  if (allocs != 0) state.SkipWithError("a racing frame allocated");
  Engine::Get().Shutdown();
  Prefs::Close();
}

BENCHMARK(BM_AssistedRaceFrame)->ArgsProduct({{1, 2}, {0, 19}, {0, 1}})->Iterations(1);

}  // namespace
}  // namespace wl

BENCHMARK_MAIN();
