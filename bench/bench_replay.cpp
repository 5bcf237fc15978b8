// The replay's costs: a theatre frame's playback (the clock, every rider's pose on the curve and
// the director's camera) on a 150 s race with two rivals, which must allocate nothing, and the
// stored form's writing and reading. The director's plan is made once, when the theatre opens.
#include <benchmark/benchmark.h>

#include <cmath>

#include "AllocCounter.h"
#include "game/race/replay/Recording.h"
#include "game/race/replay/ReplayClock.h"
#include "game/race/replay/ReplayDirector.h"

namespace wl {
namespace {

// Three riders share one sine-shaped course, each 4 units further along x, with the pose at sample
// k taken for k sample intervals after the start.
Recording Race() {
  Recording rec;
  rec.mode = 2;
  for (int r = 0; r < 3; ++r) {
    ReplayRider rider;
    // The bound is inclusive: 1500 intervals need 1501 poses, so the path has a pose at both its
    // start and its end.
    for (int k = 0; k <= 1500; ++k) {
      const float t = static_cast<float>(k) * Recording::kSampleInterval;
      ReplayPose p;
      p.position = Vector3(60.0f * std::sin(t * 0.15f) + 4.0f * static_cast<float>(r), 0.3f, 30.0f * t);
      // The heading follows the path's tangent: sideways speed peaks at 60 * 0.15 = 9 against 30
      // forward, and atan(9 / 30) is about 17 degrees.
      p.heading = 17.0f * std::cos(t * 0.15f);
      p.lean = 30.0f * std::sin(t * 0.15f);
      rider.path.push_back(p);
    }
    rec.riders.push_back(rider);
  }
  // Gates 1 to 14 fall at 10 to 140 s, and the riders pass each one together, which gives 42
  // events pushed in time order.
  for (int g = 1; g < 15; ++g)
    for (int r = 0; r < 3; ++r) rec.events.push_back({ReplayEventKind::Gate, static_cast<uint8_t>(r), g * 10.0f, g});
  return rec;
}

// A camera stands 14 aside of and 5 above every 100th pose of rider 0, starting at sample 100, so
// the start itself has none. The recording needs at least one rider.
std::vector<CameraSpot> Spots(const Recording& rec) {
  std::vector<CameraSpot> spots;
  for (size_t k = 100; k < rec.samples(); k += 100)
    spots.push_back({rec.riders[0].path[k].position + Vector3(14.0f, 5.0f, 0.0f), CameraSpotKind::Gate});
  return spots;
}

void BM_ReplayPlaybackFrame(benchmark::State& state) {
  const Recording rec = Race();
  ReplayDirector director;
  director.Plan(rec, Spots(rec), -1);
  ReplayClock clock;
  clock.Reset(rec.Duration());
  long long allocs = 0;
  float sink = 0.0f;
  for (auto _ : state) {
    // Counting inside the iteration keeps allocations made by the setup and by the benchmark loop
    // out of the total.
    const long long before = bench::gAllocations.load();
    if (!clock.playing()) clock.Play();
    // The slow-motion factor is read at the time before the step, while the poses and the view
    // below use the time after it.
    clock.AdvanceTicks(ReplayClock::kFrameTicks, director.SlowAt(clock.seconds()));
    const float t = clock.seconds();
    for (size_t r = 0; r < rec.riders.size(); ++r) sink += rec.PoseAt(r, t).position.x;
    sink += director.ViewAt(rec, t).position.y;
    allocs += bench::gAllocations.load() - before;
  }
  // The summed coordinates are handed over as used, so the optimiser cannot drop the pose and
  // camera calls.
  benchmark::DoNotOptimize(sink);
  state.counters["allocs"] = static_cast<double>(allocs);
  if (allocs != 0) state.SkipWithError("a playback frame allocated");
}
BENCHMARK(BM_ReplayPlaybackFrame);

void BM_ReplayDirectorPlan(benchmark::State& state) {
  const Recording rec = Race();
  const std::vector<CameraSpot> spots = Spots(rec);
  ReplayDirector director;
  // One director is planned again and again, so iterations after the first also include replacing
  // the previous plan.
  for (auto _ : state) {
    director.Plan(rec, spots, -1);
    benchmark::DoNotOptimize(director.shots().size());
  }
}
BENCHMARK(BM_ReplayDirectorPlan)->Unit(benchmark::kMillisecond);

void BM_ReplayEncodeDecode(benchmark::State& state) {
  const Recording rec = Race();
  Recording back;
  std::string why;
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = rec.Encode();
    bytes = text.size();
    if (!Recording::Decode(text, back, why)) state.SkipWithError(why.c_str());
  }
  state.counters["stored_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReplayEncodeDecode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wl

BENCHMARK_MAIN();
