/*
 * Turns a run into compact text and back, and works out a rider's pose between samples. Encode and
 * Decode mirror each other: both go through header, riders, events and checksum in the same byte
 * order and feed Predict the same rounded coordinates, so a layout change must be made in both,
 * with a new kVersion to keep old text from being misread. Encode clamps or drops what does not
 * fit, while Decode refuses it and clears the result.
 */
#include "game/race/replay/Recording.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/race/ghost/StoredBytes.h"
#include "platform/core/Base64.h"

namespace wl {

namespace {

constexpr float kPositionUnits = 100.0f;  // centimetres
// A full turn spans the 16-bit range, so 90 degrees is stored as 16384.
constexpr float kHeadingUnits = 65536.0f / 360.0f;
constexpr float kLeanUnits = 2.0f;  // half degrees
constexpr float kWakeUnits = 255.0f;
// The encoder clamps every quantised position to this many centimetres either way.
constexpr int64_t kMaxPosition = 1000000000;
// A residual byte holding this value is followed by the whole coordinate.
constexpr int kEscape = -128;
// Farther than this between two samples is a reset, not a path: the pose snaps instead of curving.
constexpr float kSnapMetres = 25.0f;

using stored::Checksum;
using stored::Put;
using stored::Reader;

// At 100 units a metre, 1.234 becomes 123. A non-finite value becomes 0, since converting it to an
// integer would be undefined.
int32_t Quantise(float v, float units, double limit) {
  const double q = std::round(double(v) * units);
  return static_cast<int32_t>(std::fmax(-limit, std::fmin(limit, std::isfinite(q) ? q : 0.0)));
}

// Rounds to the nearest millisecond, so 12.3456 s gives 12346. Negative and non-finite times give
// 0, and the cap of a million seconds keeps the result within 32 bits.
uint32_t Millis(float seconds) {
  const float s = std::isfinite(seconds) ? std::fmax(0.0f, std::fmin(seconds, 1e6f)) : 0.0f;
  return static_cast<uint32_t>(std::lround(s * 1000.0f));
}

// Where the next coordinate is expected: straight on from the last two.
int64_t Predict(const int64_t* q, size_t k) { return k == 0 ? 0 : (k == 1 ? q[1] : 2 * q[1] - q[0]); }

}  // namespace

void Recording::Clear() {
  for (ReplayRider& r : riders) r.path.clear();
  riders.clear();
  events.clear();
  mode = 0;
  level = 0;
  outcome = ReplayOutcome::Finished;
}

// Counts the gaps, not the samples: 11 samples last 1 second.
float Recording::Duration() const {
  const size_t n = samples();
  return n > 1 ? static_cast<float>(n - 1) * kSampleInterval : 0.0f;
}

ReplayPose Recording::PoseAt(size_t rider, float t) const {
  if (rider >= riders.size() || riders[rider].path.empty()) return {};
  const std::vector<ReplayPose>& p = riders[rider].path;
  float at = t / kSampleInterval;
  // Written as a negated test so that a NaN time also lands on the first pose.
  if (!(at > 0.0f)) return p.front();
  // A time on a sample (within float's reach of k * 0.1) is that sample.
  const float whole = std::round(at);
  if (std::fabs(at - whole) < 1e-3f) at = whole;
  // at is positive, so the cast rounds down: t = 0.25 gives at = 2.5, i = 2 and, below, f = 0.5.
  const size_t i = static_cast<size_t>(at);
  // Also covers a path of one sample, and guarantees that p[i + 1] exists below.
  if (i + 1 >= p.size()) return p.back();
  const float f = at - static_cast<float>(i);
  const ReplayPose& a = p[i];
  const ReplayPose& b = p[i + 1];
  ReplayPose out;
  if (Vector3::Distance(a.position, b.position) > kSnapMetres) {
    // The nearer sample is taken whole, so heading, lean and wake jump together with the position.
    out = f < 0.5f ? a : b;
    return out;
  }
  // Catmull-Rom through the samples: passes through each, and its speed is continuous across them,
  // so a 60 Hz picture shows no corner at every tenth of a second.
  // Past either end the path goes straight on.
  const Vector3 p0 = i > 0 ? p[i - 1].position : 2.0f * a.position - b.position;
  // With the last two samples at x = 10 and 12, the point after them is taken as 14.
  const Vector3 p3 = i + 2 < p.size() ? p[i + 2].position : 2.0f * b.position - a.position;
  const float f2 = f * f;
  const float f3 = f2 * f;
  out.position = 0.5f * ((2.0f * a.position) + (b.position - p0) * f +
                         (2.0f * p0 - 5.0f * a.position + 4.0f * b.position - p3) * f2 +
                         (3.0f * a.position - p0 - 3.0f * b.position + p3) * f3);
  // Turns the short way round: from 350 to 10 degrees the halfway heading is 360, not 180. The
  // result is not wrapped back below 360.
  out.heading = a.heading + Mathf::DeltaAngle(a.heading, b.heading) * f;
  out.pitch = Mathf::LerpUnclamped(a.pitch, b.pitch, f);
  out.lean = Mathf::LerpUnclamped(a.lean, b.lean, f);
  out.wake = Mathf::LerpUnclamped(a.wake, b.wake, f);
  return out;
}

std::string Recording::Encode() const {
  const size_t nRiders = riders.size() < kMaxRiders ? riders.size() : kMaxRiders;
  size_t nSamples = 0;
  for (size_t r = 0; r < nRiders; ++r) {
    const size_t n = riders[r].path.size();
    // The shortest path sets the count for all riders, because the format stores a single sample
    // count.
    nSamples = r == 0 || n < nSamples ? n : nSamples;
  }
  // A longer run keeps its end: the finish is what a viewer came for.
  const size_t first = nSamples > kMaxSamples ? nSamples - kMaxSamples : 0;
  // Event times move with the cut: of 2300 samples the first 300 go, shift is 30 s, and an event
  // at 42 s is stored at 12 s.
  const float shift = static_cast<float>(first) * kSampleInterval;
  nSamples -= first;
  std::string out;
  // A sample takes 8 bytes when no axis is escaped: three residuals, two for heading, and one each
  // for pitch, lean and wake. An event takes 8 as well.
  out.reserve(24 + nRiders * (1 + nSamples * 8) + events.size() * 8);
  Put(out, kVersion, 1);
  Put(out, static_cast<uint32_t>(mode) & 0xff, 1);
  Put(out, static_cast<uint32_t>(outcome), 1);
  Put(out, static_cast<uint32_t>(level) & 0xffff, 2);
  Put(out, static_cast<uint32_t>(nRiders), 1);
  Put(out, static_cast<uint32_t>(nSamples), 2);
  for (size_t r = 0; r < nRiders; ++r) {
    Put(out, static_cast<uint32_t>(riders[r].vehicle) & 0xff, 1);
    int64_t q[3][2] = {{0, 0}, {0, 0}, {0, 0}};  // per axis: the two coordinates before
    for (size_t k = 0; k < nSamples; ++k) {
      const ReplayPose& p = riders[r].path[first + k];
      const float axes[3] = {p.position.x, p.position.y, p.position.z};
      for (int c = 0; c < 3; ++c) {
        const int64_t n = Quantise(axes[c], kPositionUnits, double(kMaxPosition));
        // Predicts from rounded coordinates, the same ones Decode rebuilds, so rounding errors
        // don't add up along the path. After 100 and 130 the prediction is 160, and a coordinate
        // of 163 is stored as 3.
        const int64_t d = n - Predict(q[c], k);
        // -128 itself is left out, as it marks an escape; residuals run from -127 to 127.
        if (d > kEscape && d <= 127) {
          Put(out, static_cast<uint32_t>(d) & 0xff, 1);
        } else {
          Put(out, static_cast<uint32_t>(kEscape) & 0xff, 1);
          Put(out, static_cast<uint32_t>(n), 4);
        }
        q[c][0] = q[c][1];
        q[c][1] = n;
      }
      float h = std::fmod(p.heading, 360.0f);
      if (!std::isfinite(h)) h = 0.0f;
      if (h < 0.0f) h += 360.0f;
      // The mask closes the circle: 359.999 degrees rounds to 65536, which is stored as 0.
      Put(out, static_cast<uint32_t>(Quantise(h, kHeadingUnits, 1e9)) & 0xffff, 2);
      Put(out, static_cast<uint32_t>(Quantise(p.pitch, 1.0f, 127.0)) & 0xff, 1);
      Put(out, static_cast<uint32_t>(Quantise(p.lean, kLeanUnits, 127.0)) & 0xff, 1);
      Put(out, static_cast<uint32_t>(Quantise(Mathf::Clamp01(p.wake), kWakeUnits, 255.0)), 1);
    }
  }
  // Gives the same limit as endMs in Decode, so an event clamped to it is not refused there.
  const float end = nSamples > 1 ? static_cast<float>(nSamples - 1) * kSampleInterval : 0.0f;
  // Built apart because the event count is written first and is known only after the filtering.
  std::string ev;
  size_t nEvents = 0;
  uint32_t last = 0;
  for (const ReplayEvent& e : events) {
    if (nEvents == kMaxEvents) break;
    const float t = e.time - shift;
    // Drops events from before the kept stretch and those of riders that are not stored.
    if (t < 0.0f || e.rider >= nRiders || static_cast<int>(e.kind) >= kReplayEventKinds) continue;
    // Kept in order even when the caller's were not: a late event takes the time before it.
    const uint32_t ms = std::max(last, std::min(Millis(t), Millis(end)));
    Put(ev, static_cast<uint32_t>(e.kind), 1);
    Put(ev, e.rider, 1);
    Put(ev, ms, 4);
    Put(ev, static_cast<uint32_t>(std::max(-32768, std::min(32767, e.value))) & 0xffff, 2);
    last = ms;
    ++nEvents;
  }
  Put(out, static_cast<uint32_t>(nEvents), 2);
  out += ev;
  // The sum is taken before Put appends it, so it covers every byte ahead of it.
  Put(out, Checksum(out), 4);
  return Base64Encode(out);
}

bool Recording::Decode(std::string_view text, Recording& out, std::string& why) {
  out.Clear();
  auto fail = [&](const char* reason) {
    why = reason;
    out.Clear();
    return false;
  };
  if (text.empty()) return fail("empty");
  // Checked before decoding, so oversized text costs no memory for its bytes.
  if (text.size() > kMaxTextBytes) return fail("too long");
  std::string bytes;
  if (!Base64Decode(text, bytes)) return fail("not base64");
  // The fixed parts alone take 14 bytes: 8 of header, 2 for the event count and 4 of checksum.
  if (bytes.size() < 14) return fail("too short");
  const std::string_view body(bytes.data(), bytes.size() - 4);
  Reader tail{std::string_view(bytes).substr(bytes.size() - 4)};
  if (tail.Get(4) != Checksum(body)) return fail("checksum mismatch");
  Reader r{body};
  const uint32_t version = r.Get(1);
  if (version != kVersion) return fail(version < kVersion ? "older version" : "unknown version");
  out.mode = static_cast<int>(r.Get(1));
  const uint32_t outcome = r.Get(1);
  if (outcome > static_cast<uint32_t>(ReplayOutcome::FreeRide)) return fail("unknown outcome");
  out.outcome = static_cast<ReplayOutcome>(outcome);
  out.level = static_cast<int>(r.Get(2));
  const uint32_t nRiders = r.Get(1);
  if (nRiders == 0) return fail("no riders");
  if (nRiders > kMaxRiders) return fail("too many riders");
  const uint32_t nSamples = r.Get(2);
  if (nSamples == 0) return fail("no samples");
  if (nSamples > kMaxSamples) return fail("too many samples");
  // Both counts have passed their limits by now, which bounds the memory taken here and by the
  // reserve for each path.
  out.riders.resize(nRiders);
  // Once r.ok turns false the loops stop, and the check after the events reports the text as
  // truncated.
  for (uint32_t i = 0; i < nRiders && r.ok; ++i) {
    ReplayRider& rider = out.riders[i];
    rider.vehicle = static_cast<int>(r.Get(1));
    rider.path.reserve(nSamples);
    int64_t q[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    for (uint32_t k = 0; k < nSamples && r.ok; ++k) {
      int64_t n[3];
      for (int c = 0; c < 3; ++c) {
        const int32_t d = r.Signed(1);
        // In 64 bits: a crafted run of residuals must not wrap a position before it is refused.
        n[c] = d == kEscape ? r.Signed(4) : Predict(q[c], k) + d;
        // Keeps the next prediction small too: from -1000000000 and 1000000000 it is 3000000000,
        // too big for 32 bits but fine in 64.
        if (n[c] < -kMaxPosition || n[c] > kMaxPosition) return fail("position out of range");
        q[c][0] = q[c][1];
        q[c][1] = n[c];
      }
      ReplayPose p;
      p.position = Vector3(static_cast<float>(n[0]) / kPositionUnits, static_cast<float>(n[1]) / kPositionUnits,
                           static_cast<float>(n[2]) / kPositionUnits);
      p.heading = static_cast<float>(r.Get(2)) / kHeadingUnits;
      p.pitch = static_cast<float>(r.Signed(1));
      p.lean = static_cast<float>(r.Signed(1)) / kLeanUnits;
      p.wake = static_cast<float>(r.Get(1)) / kWakeUnits;
      rider.path.push_back(p);
    }
  }
  const uint32_t nEvents = r.Get(2);
  if (nEvents > kMaxEvents) return fail("too many events");
  const uint32_t endMs = Millis(static_cast<float>(nSamples - 1) * kSampleInterval);
  out.events.reserve(nEvents);
  uint32_t last = 0;
  for (uint32_t k = 0; k < nEvents && r.ok; ++k) {
    ReplayEvent e;
    const uint32_t kind = r.Get(1);
    const uint32_t rider = r.Get(1);
    const uint32_t ms = r.Get(4);
    e.value = r.Signed(2);
    // Leaves before the checks below, so an event cut short counts as truncated and not as an
    // unknown kind.
    if (!r.ok) break;
    if (kind >= kReplayEventKinds) return fail("event of an unknown kind");
    if (rider >= nRiders) return fail("event of a rider not recorded");
    // Equal times pass, as Encode gives a late event the time of the one before it.
    if (ms < last) return fail("events out of order");
    if (ms > endMs) return fail("event past the end");
    e.kind = static_cast<ReplayEventKind>(kind);
    e.rider = static_cast<uint8_t>(rider);
    e.time = static_cast<float>(ms) / 1000.0f;
    out.events.push_back(e);
    last = ms;
  }
  if (!r.ok) return fail("truncated");
  // Bytes left over mean the counts do not match the content, even though the checksum does.
  if (r.at != body.size()) return fail("trailing bytes");
  return true;
}

}  // namespace wl
