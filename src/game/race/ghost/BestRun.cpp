/*
 * Packs a run into stored text, unpacks it with every count and range checked, blends its samples
 * into a pose for any moment, and judges whether its times are possible on a course. Encode and
 * Decode mirror each other field by field: version, time, splits, poses, checksum. Poses after the
 * first are stored as steps from the position the reader will have reached, so both sides must add
 * them up alike. A change to a field's order, width or unit has to be made on both sides and needs
 * a new kVersion.
 */
#include "game/race/ghost/BestRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "game/race/ghost/StoredBytes.h"
#include "platform/core/Base64.h"

namespace wl {

namespace {

// A relative step whose x holds this value is followed by a whole position instead.
constexpr int16_t kJump = std::numeric_limits<int16_t>::min();
constexpr float kPositionUnits = 100.0f;  // centimetres
constexpr float kHeadingUnits = 65536.0f / 360.0f;
constexpr float kLeanUnits = 2.0f;  // half degrees
// The encoder clamps every quantised position to this many centimetres either way.
constexpr int64_t kMaxPosition = 1000000000;

using stored::Checksum;
using stored::Put;
using stored::Reader;

int32_t Quantise(float v, float units) {
  const double q = std::round(double(v) * units);
  const double limit = static_cast<double>(kMaxPosition);
  return static_cast<int32_t>(std::fmax(-limit, std::fmin(limit, std::isfinite(q) ? q : 0.0)));
}

uint32_t Millis(float seconds) {
  return static_cast<uint32_t>(std::lround(std::fmax(0.0f, std::fmin(seconds, BestRun::kMaxSeconds)) * 1000.0f));
}

void PutHeadingAndLean(std::string& out, const GhostPose& p) {
  float h = std::fmod(p.heading, 360.0f);
  if (!std::isfinite(h)) h = 0.0f;
  if (h < 0.0f) h += 360.0f;
  // 90 degrees becomes 16384. A heading just under 360 can round up to 65536, which the mask turns
  // into 0, the same direction.
  Put(out, static_cast<uint32_t>(Quantise(h, kHeadingUnits)) & 0xffff, 2);
  // The clamp keeps the half degrees within -127 to 127, so they fit one signed byte.
  const int32_t lean = Quantise(std::fmax(-63.5f, std::fmin(63.5f, p.lean)), kLeanUnits);
  Put(out, static_cast<uint32_t>(lean) & 0xff, 1);
}

}  // namespace

void BestRun::Reserve() {
  splits.reserve(kMaxSplits);
  path.reserve(kMaxSamples);
}

// Clearing a vector keeps its capacity, so the room made by Reserve survives.
void BestRun::Clear() {
  time = 0.0f;
  splits.clear();
  path.clear();
}

GhostPose BestRun::PoseAt(float t) const {
  if (path.empty()) return {};
  const float at = t / kSampleInterval;
  // Written as a negation so that a t that is not a number also gives the first pose.
  if (!(at > 0.0f)) return path.front();
  const size_t i = static_cast<size_t>(at);
  // The blend needs a sample after i; at the last one or beyond, the ghost stands still.
  if (i + 1 >= path.size()) return path.back();
  const float f = at - static_cast<float>(i);
  const GhostPose& a = path[i];
  const GhostPose& b = path[i + 1];
  // The heading turns the shorter way: halfway from 350 to 10 is 360, not 180. The result may
  // therefore lie outside 0 to 360.
  return {Vector3::LerpUnclamped(a.position, b.position, f), a.heading + Mathf::DeltaAngle(a.heading, b.heading) * f,
          Mathf::LerpUnclamped(a.lean, b.lean, f)};
}

std::string BestRun::Encode() const {
  std::string out;
  // An ordinary pose takes nine bytes: three 2-byte steps, two for the heading and one for the
  // lean.
  out.reserve(16 + splits.size() * 4 + path.size() * 9);
  Put(out, kVersion, 1);
  Put(out, Millis(time), 4);
  const size_t nSplits = splits.size() < kMaxSplits ? splits.size() : kMaxSplits;
  Put(out, static_cast<uint32_t>(nSplits), 1);
  for (size_t k = 0; k < nSplits; ++k) Put(out, Millis(splits[k]), 4);
  const size_t nSamples = path.size() < kMaxSamples ? path.size() : kMaxSamples;
  Put(out, static_cast<uint32_t>(nSamples), 2);
  // The position as the decoder will have it, not the true one. Whatever a limited step leaves
  // over is thus part of the next difference and does not add up.
  int32_t q[3] = {0, 0, 0};
  int jumps = 0;
  for (size_t k = 0; k < nSamples; ++k) {
    const GhostPose& p = path[k];
    const int32_t n[3] = {Quantise(p.position.x, kPositionUnits), Quantise(p.position.y, kPositionUnits),
                          Quantise(p.position.z, kPositionUnits)};
    // The first pose has nothing to step from. It is written whole without a marker and does not
    // count as a jump.
    bool whole = k == 0;
    int32_t d[3];
    for (int c = 0; c < 3; ++c) d[c] = n[c] - q[c];
    if (!whole) {
      bool fits = true;
      // A step reaches 32767 units, or 327.67 m, either way. The lowest 16-bit value is left out
      // because in x it marks a jump.
      for (int c = 0; c < 3; ++c) fits = fits && d[c] > kJump && d[c] <= std::numeric_limits<int16_t>::max();
      if (!fits && jumps < kMaxJumps) {
        whole = true;
        ++jumps;
        Put(out, static_cast<uint16_t>(kJump), 2);
      } else if (!fits) {
        // Out of jumps: the ghost slides there as fast as a step allows.
        for (int c = 0; c < 3; ++c) d[c] = d[c] < kJump + 1 ? kJump + 1 : (d[c] > 32767 ? 32767 : d[c]);
      }
    }
    if (whole) {
      for (int c = 0; c < 3; ++c) Put(out, static_cast<uint32_t>(n[c]), 4), q[c] = n[c];
    } else {
      for (int c = 0; c < 3; ++c) Put(out, static_cast<uint32_t>(d[c]) & 0xffff, 2), q[c] += d[c];
    }
    PutHeadingAndLean(out, p);
  }
  // The sum is taken before its own bytes are appended, so it covers all that precedes it.
  Put(out, Checksum(out), 4);
  return Base64Encode(out);
}

bool BestRun::Decode(std::string_view text, BestRun& out, std::string& why) {
  // Cleared here and again on every refusal, so a caller never sees a half-read run.
  out.Clear();
  auto fail = [&](const char* reason) {
    why = reason;
    out.Clear();
    return false;
  };
  std::string bytes;
  if (text.empty()) return fail("empty");
  if (!Base64Decode(text, bytes)) return fail("not base64");
  // The least possible: eight bytes for version, time and the two counts, and four for the
  // checksum.
  if (bytes.size() < 12) return fail("too short");
  const std::string_view body(bytes.data(), bytes.size() - 4);
  Reader tail{std::string_view(bytes).substr(bytes.size() - 4)};
  if (tail.Get(4) != Checksum(body)) return fail("checksum mismatch");
  Reader r{body};
  const uint32_t version = r.Get(1);
  if (version != kVersion) return fail(version < kVersion ? "older version" : "unknown version");
  out.time = static_cast<float>(r.Get(4)) / 1000.0f;
  if (!(out.time > 0.0f) || out.time > kMaxSeconds) return fail("time out of range");
  const uint32_t nSplits = r.Get(1);
  if (nSplits > kMaxSplits) return fail("too many splits");
  float previous = 0.0f;
  // A short read ends the loop here and is reported after the poses.
  for (uint32_t k = 0; k < nSplits && r.ok; ++k) {
    const float s = static_cast<float>(r.Get(4)) / 1000.0f;
    // Equal splits pass; a falling one, or one later than the finish, does not.
    if (s < previous || s > out.time) return fail("splits out of order");
    out.splits.push_back(s);
    previous = s;
  }
  const uint32_t nSamples = r.Get(2);
  if (nSamples > kMaxSamples) return fail("too many samples");
  out.path.reserve(nSamples);
  // Sums in 64 bits: a crafted step must not wrap a position before it is refused.
  int64_t q[3] = {0, 0, 0};
  int jumps = 0;
  for (uint32_t k = 0; k < nSamples && r.ok; ++k) {
    bool whole = k == 0;
    if (!whole) {
      // x is read first and alone, since it may be the marker, after which three 4-byte values
      // follow.
      const int32_t dx = r.Signed(2);
      if (dx == kJump) {
        whole = true;
        if (++jumps > kMaxJumps) return fail("too many jumps");
      } else {
        q[0] += dx;
        q[1] += r.Signed(2);
        q[2] += r.Signed(2);
      }
    }
    if (whole)
      for (int c = 0; c < 3; ++c) q[c] = r.Signed(4);
    for (int c = 0; c < 3; ++c)
      if (q[c] < -kMaxPosition || q[c] > kMaxPosition) return fail("position out of range");
    GhostPose p;
    p.position = Vector3(static_cast<float>(q[0]) / kPositionUnits, static_cast<float>(q[1]) / kPositionUnits,
                         static_cast<float>(q[2]) / kPositionUnits);
    p.heading = static_cast<float>(r.Get(2)) / kHeadingUnits;
    p.lean = static_cast<float>(r.Signed(1)) / kLeanUnits;
    out.path.push_back(p);
  }
  if (!r.ok) return fail("truncated");
  // Bytes left over mean that the counts and the length disagree.
  if (r.at != body.size()) return fail("trailing bytes");
  return true;
}

float BestRun::LeastTime(const CourseLine& course, size_t gatesPassed) {
  // Limited to the gates there are, so a larger gatesPassed cannot index past the end.
  const size_t n = std::min(course.everyGate ? course.gates.size() : gatesPassed, course.gates.size());
  float metres = 0.0f;
  Vector3 at = course.start;
  for (size_t k = 0; k < n; ++k) {
    metres += Vector3::Distance(at, course.gates[k]);
    at = course.gates[k];
  }
  metres += Vector3::Distance(at, course.finish);
  // A course of 1000 m of straight lines gives 5 seconds.
  return metres / kFastestMetresPerSecond;
}

bool BestRun::FitsCourse(const CourseLine& course, std::string& why) const {
  // Encode keeps 64 splits at most, so a course with 70 gates is matched against 64.
  const size_t gates = std::min(course.gates.size(), kMaxSplits);
  const bool known = !course.gates.empty();
  if (known && (splits.size() > gates || (course.everyGate && splits.size() != gates))) {
    why = std::to_string(splits.size()) + " splits for a course of " + std::to_string(course.gates.size()) + " gates";
    return false;
  }
  float metres = 0.0f;
  Vector3 at = course.start;
  for (size_t k = 0; known && k < splits.size(); ++k) {
    metres += Vector3::Distance(at, course.gates[k]);
    at = course.gates[k];
    // metres runs on from the start: with gates 400 m and then 600 m apart, the splits must be at
    // least 2 and 5 seconds.
    if (splits[k] < metres / kFastestMetresPerSecond) {
      why = "split " + std::to_string(k + 1) + " faster than the course allows";
      return false;
    }
  }
  // With no gates known, only the straight line from start to finish counts.
  const float least = LeastTime(course, known ? splits.size() : 0);
  if (time < least) {
    char text[96];
    std::snprintf(text, sizeof text, "%.3f s, faster than the %.1f s the course allows", double(time), double(least));
    why = text;
    return false;
  }
  return true;
}

}  // namespace wl
