// The best completed run of a level: its time, the split time at each gate and the bike's path at
// 10 Hz, all counted from "Go". Stored as one text value: base64 of a versioned, checksummed
// binary form with quantised poses, so forty of them stay well under a megabyte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace wl {

struct GhostPose {
  Vector3 position;
  float heading = 0.0f;  // degrees about the vertical axis, 0 = +z
  float lean = 0.0f;     // degrees of roll, -63.5 .. 63.5
};

// The straight lines any run of a course covers at least: from the start through each gate in the
// order a run splits at them, to the finish.
struct CourseLine {
  Vector3 start;
  std::vector<Vector3> gates;  // none: their order is not known, only the line start to finish binds
  Vector3 finish;
  bool everyGate = false;  // a finish needs every gate (checkpoint levels); else a run may split at fewer
};

struct BestRun {
  static constexpr int kVersion = 1;
  static constexpr float kSampleInterval = 0.1f;
  // 200 seconds of path; a longer run keeps its time and splits, its ghost stops at the last pose.
  static constexpr size_t kMaxSamples = 2000;
  static constexpr size_t kMaxSplits = 64;
  // Poses that jump farther than a step can say (a reset) are stored whole, this many at most.
  static constexpr int kMaxJumps = 32;
  // The longest stored time (and split) in seconds.
  static constexpr float kMaxSeconds = 3600.0f;

  float time = 0.0f;
  std::vector<float> splits;
  std::vector<GhostPose> path;

  // Room for the longest run, so recording never allocates.
  void Reserve();
  void Clear();

  // The pose at t seconds after "Go": the samples around it blended; the first before the start,
  // the last after the end.
  GhostPose PoseAt(float t) const;

  // The stored text. Positions keep 1 cm, the heading 0.006 degrees, the lean half a degree.
  std::string Encode() const;
  // False, with the reason, for text that is not a best run of this version: bad base64, another
  // version, a wrong length or checksum, times out of order or range, positions or jumps beyond what
  // Encode writes. out is then cleared.
  static bool Decode(std::string_view text, BestRun& out, std::string& why);

  // Well above every vehicle's top speed, nitro included (the autopilot averages under 40 m/s), so
  // that only a time no run could make is refused.
  static constexpr float kFastestMetresPerSecond = 200.0f;
  // The least seconds a finish of the course takes after splitting at its first `gatesPassed` gates
  // (every gate when the course needs them all).
  static float LeastTime(const CourseLine& course, size_t gatesPassed);
  // False, with the reason, for a run the course cannot give: a time or a split faster than the
  // course's straight lines at kFastestMetresPerSecond, or splits that do not match its gates.
  bool FitsCourse(const CourseLine& course, std::string& why) const;

  // Whether a finished run takes the stored best's place. A best set with an assist on is marked
  // (PrefKeys::BestAssistedSuffix): it gives way to any finish without one, and an assisted run
  // never replaces a best set without; between equals the faster time wins.
  static bool Replaces(bool haveBest, float bestTime, bool bestAssisted, float time, bool assisted) {
    if (!haveBest) return true;
    if (bestAssisted != assisted) return bestAssisted;
    return time < bestTime;
  }
};

}  // namespace wl
