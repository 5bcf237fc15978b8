// Per-frame cost of a checkpoint level (and of a racing level against both rivals) of the game
// scene driven by the autopilot from the end of the countdown to the finish (behaviours and
// physics, headless, no GL): median and p99 microseconds per frame, and heap allocations per
// racing frame (it must be 0), without and with the ghost of a stored best run. The drawn-run
// variant lists renderers, culls them and solves the riders' IK as a window's frame does, so the
// game-side cost of a drawn frame (everything before GL) shows beside the headless one.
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
#include "platform/render/RenderSystem.h"

namespace wl {
namespace {

void RaceFrames(benchmark::State& state, int mode) {
  const std::string self = __FILE__;
  Application::SetAssetsPath(self.substr(0, self.rfind("/bench/")) + "/assets");
  Application::SetHeadless(true);
  Application::SetSetting("autopilot", "1");
  Debug::SetEcho(false);
  Prefs::OpenInMemory();
  Prefs::SetInt(PrefKeys::Mode, mode);
  Prefs::SetInt(PrefKeys::CurrentLevel, static_cast<int>(state.range(0)));
  Prefs::SetInt(PrefKeys::LevelsUnlockedRacing, 19);
  // 2: the coach rides along too (its ghost and its trail on the water).
  if (state.range(1) == 2) Prefs::SetInt(PrefKeys::Coach, 1);
  Engine::Get().Init(EngineConfig{});
  // A headless game run lists nothing; a drawn run lists, culls and poses every frame.
  RenderSystem::Get().SetListUnseenFrames(state.range(2) != 0);
  std::string error;
  if (!SceneManager::LoadBuildList(error) || !SceneManager::LoadSceneNow("game")) {
    state.SkipWithError(("game scene: " + error).c_str());
    return;
  }
  // Past the countdown and the first pick-ups, so pools and lists have their steady size.
  for (int i = 0; i < 400; ++i) Engine::Get().Frame();
  if (state.range(1) != 0) {
    // Race the level once to store a best run, then again with its ghost replaying.
    for (int i = 0; i < 20000 && GameManager::instance && !GameManager::instance->isGameOver; ++i)
      Engine::Get().Frame();
    if (!SceneManager::LoadSceneNow("game")) {
      state.SkipWithError("game scene: reload failed");
      return;
    }
    for (int i = 0; i < 400; ++i) Engine::Get().Frame();
  }

  // The whole race up to the frame that ends it: the outcome panels that follow are not racing.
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
  if (!us.empty()) {
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
  if (allocs != 0) state.SkipWithError("a racing frame allocated");
  Engine::Get().Shutdown();
  Prefs::Close();
}
void BM_CheckpointLevelFrame(benchmark::State& state) { RaceFrames(state, 1); }
// The autopilot against both rivals on a racing level, up to the frame the first racer finishes.
void BM_RacingLevelFrame(benchmark::State& state) { RaceFrames(state, 2); }

// Arguments: the level; 1 to store the level's best run first and replay its ghost (and record a
// new run), 2 the same with the coach riding along; 1 for the drawn-run frame (listing, culling and
// IK on, no GL).
BENCHMARK(BM_CheckpointLevelFrame)->ArgsProduct({benchmark::CreateDenseRange(0, 19, 1), {0, 1}, {0}})->Iterations(1);
BENCHMARK(BM_RacingLevelFrame)->ArgsProduct({{0, 5, 19}, {0}, {0, 1}})->Iterations(1);
BENCHMARK(BM_CheckpointLevelFrame)->ArgsProduct({{0, 5, 10, 15}, {2}, {0}})->Iterations(1);

}  // namespace
}  // namespace wl

BENCHMARK_MAIN();
