// One physics step of a race: three vehicles (the player's and two AI opponents) driving down a
// course of 150 solid shore blocks and 150 trigger volumes (coins, checkpoints, props) on water.
// Each iteration is one engine frame of exactly 0.02 s, so one fixed step with the vehicles'
// physics call-backs, the Bullet step and the trigger reports. Heap allocations are counted by
// wrapping malloc; the steady state should make none.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "packages/vehicles/VehicleControl.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
void Count() {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* malloc(size_t n) {
  Count();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t s) {
  Count();
  return __libc_calloc(n, s);
}
void* realloc(void* p, size_t n) {
  Count();
  return __libc_realloc(p, n);
}
void* memalign(size_t a, size_t n) {
  Count();
  return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) {
  Count();
  return __libc_memalign(a, n);
}
int posix_memalign(void** out, size_t a, size_t n) {
  Count();
  *out = __libc_memalign(a, n);
  return *out ? 0 : 12;
}
}

namespace wl {
namespace {

constexpr float kCourseLength = 3000.0f;

GameObject* Box(const std::string& name, const std::string& tag, Vector3 at, Vector3 size, bool trigger) {
  GameObject* g = GameObject::Create(name);
  g->SetTag(tag);
  g->transform()->SetPosition(at);
  auto* box = g->AddComponent<BoxCollider>();
  box->size = size;
  box->isTrigger = trigger;
  return g;
}

GameObject* Vehicle(const std::string& name, float x, bool ai) {
  GameObject* g = GameObject::Create(name);
  g->SetTag(ai ? "Untagged" : "Player");
  g->transform()->SetPosition({x, 0.3f, 0});
  g->AddComponent<BoxCollider>()->size = {2.4f, 1.2f, 6.0f};
  auto* rb = g->AddComponent<Rigidbody>();
  rb->mass = 200;
  rb->collisionDetectionMode = CollisionDetectionMode::Continuous;
  // The forward props volume every vehicle carries.
  GameObject* nose = GameObject::Create("PropsTrigger", g->transform());
  nose->transform()->SetLocalPosition({0, 0, 5});
  auto* volume = nose->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  volume->size = {3, 2, 6};
  if (ai) {
    g->AddComponent<VehicleAIInput>()->AIAccel = 0.6f;
    auto* vc = g->AddComponent<VehicleControl>();
    vc->carSetting.LimitForwardSpeed = 150;
  } else {
    g->AddComponent<VehiclePhysicsController>()->throttleInput = 0.8f;
  }
  return g;
}

void BuildCourse(std::vector<GameObject*>& vehicles) {
  GameObject* water = GameObject::Create("Water");
  water->AddComponent<Water>();
  for (int i = 0; i < 75; ++i)
    for (float side : {-40.0f, 40.0f}) Box("Shore", "Untagged", {side, 0, i * 40.0f}, {4, 6, 38}, false);
  for (int i = 0; i < 100; ++i)
    Box("Coin", "Coin", {10.0f * std::sin(i * 0.7f), 1, 20.0f + i * 29.0f}, {2, 2, 2}, true);
  for (int i = 0; i < 30; ++i) Box("Checkpoint", "Waypoint", {0, 1, 50.0f + i * 100.0f}, {51.3f, 2.85f, 2.85f}, true);
  for (int i = 0; i < 20; ++i) Box("Prop", "Props", {(i % 2 ? 18.0f : -18.0f), 1, 75.0f + i * 145.0f}, {3, 3, 3}, true);
  vehicles = {Vehicle("Player", 0, false), Vehicle("AI 1", -8, true), Vehicle("AI 2", 8, true)};
}

void BM_PhysicsStep(benchmark::State& state) {
  Debug::SetEcho(false);
  Application::SetHeadless(true);
  Engine::Get().Init(EngineConfig{});
  std::vector<GameObject*> vehicles;
  BuildCourse(vehicles);
  auto step = [] { Engine::Get().Frame(Time::kFixedStepTicks); };
  auto lap = [&] {
    // Back to the start line before running off the course's end.
    for (GameObject* v : vehicles)
      if (v->transform()->position().z > kCourseLength - 200.0f) {
        Vector3 p = v->transform()->position();
        v->transform()->SetPosition({p.x, p.y, 0});
      }
  };
  for (int i = 0; i < 3000; ++i) {  // warm up: a lap or two at speed
    step();
    if (i % 50 == 0) lap();
  }
  long steps = 0;
  gAllocations = 0;
  gCounting = true;
  for (auto _ : state) {
    step();
    if (++steps % 50 == 0) lap();
  }
  gCounting = false;
  state.counters["allocs_per_step"] = static_cast<double>(gAllocations.load()) / static_cast<double>(steps);
  state.counters["player_speed"] = vehicles[0]->GetComponent<VehiclePhysicsController>()->speed;
  state.counters["ai_reading"] = vehicles[1]->GetComponent<VehicleControl>()->speed;
  if (gAllocations.load() != 0) state.SkipWithError("the physics step allocated in steady state");
  Engine::Get().Shutdown();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace wl

BENCHMARK_MAIN();
