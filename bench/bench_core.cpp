// Cost of the runtime's frame: 1,000 behaviours with every-frame call-backs and 100 running
// routines: the time column is microseconds per frame; allocs_per_frame counts heap allocations
// per steady-state frame (it must be 0).
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Scheduler.h"
#include "platform/core/internal/EngineInternal.h"
#include "platform/prefs/Prefs.h"

namespace wl {

class BenchSpinner : public Behaviour {
  WL_COMPONENT(BenchSpinner, Behaviour)
 public:
  float angle = 0;
  void Update() override {
    angle += 90.0f * Time::deltaTime();
    transform()->SetLocalRotation(Quaternion::Euler(0, angle, 0));
  }
  void LateUpdate() override { transform()->Translate(Vector3(0, 0, 0.001f)); }
};
WL_REGISTER(BenchSpinner) {}

class BenchRoutines : public Behaviour {
  WL_COMPONENT(BenchRoutines, Behaviour)
 public:
  int ticks = 0;
  void Start() override { StartCoroutine(Loop()); }

 private:
  Routine Step() {
    co_await NextFrame{};
    ++ticks;
  }
  Routine Loop() {
    WaitForSeconds tenth(0.1f);
    while (true) {
      co_await NextFrame{};
      co_await tenth;
      co_await Step();  // a nested routine: its frame comes from the pool
    }
  }
};
WL_REGISTER(BenchRoutines) {}

namespace {

void SetUpScene() {
  Debug::SetEcho(false);
  Prefs::OpenInMemory();
  EngineConfig cfg;
  Engine::Get().Init(cfg);
  EngineInternal::AddEmptyScene("bench");
  for (int i = 0; i < 1000; ++i) GameObject::Create("spinner")->AddComponent<BenchSpinner>();
  for (int i = 0; i < 100; ++i) GameObject::Create("routines")->AddComponent<BenchRoutines>();
  for (int i = 0; i < 120; ++i) Engine::Get().Frame();  // warm up: pools and buffers reach their size
}

void BM_Frame(benchmark::State& state) {
  SetUpScene();
  long long frames = 0;
  long long before = bench::gAllocations.load();
  for (auto _ : state) {
    Engine::Get().Frame();
    ++frames;
  }
  long long allocs = bench::gAllocations.load() - before;
  state.counters["routines"] = Scheduler::Get().runningCount();
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  Engine::Get().Shutdown();
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wl

BENCHMARK_MAIN();
