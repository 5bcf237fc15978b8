// Preference store on a real file in a temporary folder: latency of a committed set and of a get
// (p50_us, p99_us and max_us counters, microseconds per operation) and heap allocations per
// operation.
// Sets run with a scene load (Backup) every 1000 writes, outside the timing, as in play.
// Gets are timed in batches of 100, since one get is shorter than the clock's resolution; their
// time column is per batch, their counters per get.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "platform/core/Application.h"
#include "platform/prefs/Prefs.h"

namespace wl {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A store with a realistic number of keys: the progress keys, vehicles, achievements, settings.
class StoreOnDisk {
 public:
  StoreOnDisk() : dir_(fs::temp_directory_path() / ("wl_bench_prefs_" + std::to_string(::getpid()))) {
    Debug::SetEcho(false);
    fs::remove_all(dir_);
    std::string error;
    if (!Prefs::Open(dir_.string(), error)) std::abort();
    for (int i = 0; i < 40; ++i) Prefs::SetInt("Vehicle" + std::to_string(i), i % 2);
    for (int i = 1; i <= 6; ++i) Prefs::SetInt("Achievement" + std::to_string(i) + "Claimed", 0);
    Prefs::SetInt("Coins", 1000);
    Prefs::SetInt("LevelsUnlockedWaypoints", 7);
    Prefs::SetFloat("Sound", 0.8f);
    Prefs::SetString("a", "rewarded ad is called");
    Prefs::SetString("TimedRewardsTime", "1700000000");
  }
  ~StoreOnDisk() {
    Prefs::Close();
    fs::remove_all(dir_);
  }

 private:
  fs::path dir_;
};

void Report(benchmark::State& state, std::vector<double>& us, long long allocs, long long ops) {
  std::sort(us.begin(), us.end());
  auto at = [&](double q) {
    return us.empty() ? 0.0 : us[static_cast<size_t>(q * static_cast<double>(us.size() - 1))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = us.empty() ? 0.0 : us.back();
  state.counters["allocs_per_op"] = static_cast<double>(allocs) / static_cast<double>(ops);
}

template <class Op>
void TimeEach(benchmark::State& state, Op op) {
  StoreOnDisk store;
  std::vector<double> us;
  us.reserve(1 << 20);
  long long ops = 0, allocs = 0;
  for (auto _ : state) {
    if (ops % 1000 == 999) {
      // A scene load now and then, as in play: it refreshes the copy and folds the journal in.
      state.PauseTiming();
      Prefs::Backup();
      state.ResumeTiming();
    }
    long long a = bench::gAllocations.load();
    auto t0 = Clock::now();
    op(static_cast<int>(ops));
    auto t1 = Clock::now();
    allocs += bench::gAllocations.load() - a;
    if (us.size() < us.capacity()) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    ++ops;
  }
  Report(state, us, allocs, ops);
}

template <class Op>
void TimeBatches(benchmark::State& state, Op op) {
  constexpr int kBatch = 100;
  StoreOnDisk store;
  std::vector<double> us;
  us.reserve(1 << 20);
  long long ops = 0, allocs = 0;
  for (auto _ : state) {
    long long a = bench::gAllocations.load();
    auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) op(i);
    auto t1 = Clock::now();
    allocs += bench::gAllocations.load() - a;
    if (us.size() < us.capacity()) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kBatch);
    ops += kBatch;
  }
  state.SetItemsProcessed(ops);
  Report(state, us, allocs, ops);
}

void BM_SetInt(benchmark::State& state) {
  TimeEach(state, [](int i) { Prefs::SetInt("Coins", i); });
}
void BM_SetString(benchmark::State& state) {
  TimeEach(state, [](int i) { Prefs::SetString("TimedRewardsTime", i % 2 ? "1700000000" : "1700000001"); });
}
void BM_GetInt(benchmark::State& state) {
  TimeBatches(state, [](int) { benchmark::DoNotOptimize(Prefs::GetInt("LevelsUnlockedWaypoints")); });
}
void BM_GetFloat(benchmark::State& state) {
  TimeBatches(state, [](int) { benchmark::DoNotOptimize(Prefs::GetFloat("Sound")); });
}
void BM_HasKey(benchmark::State& state) {
  TimeBatches(state, [](int) { benchmark::DoNotOptimize(Prefs::HasKey("PrivacyPolicy")); });
}
// GetString returns a copy: short texts fit the string's own buffer, long ones allocate once.
void BM_GetShortString(benchmark::State& state) {
  TimeBatches(state, [](int) { benchmark::DoNotOptimize(Prefs::GetString("TimedRewardsTime")); });
}
void BM_GetLongString(benchmark::State& state) {
  TimeBatches(state, [](int) { benchmark::DoNotOptimize(Prefs::GetString("a")); });
}

BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetString)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetFloat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HasKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetShortString)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetLongString)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wl

BENCHMARK_MAIN();
