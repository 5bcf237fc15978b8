// A whole run as the theatre shows it: every rider's pose (position, heading, pitch, lean and how
// much wake it throws) at 10 Hz, blended to any time between, and what happened on the way (gates,
// coins, pickups, contacts, nitro, finishes). Stored as one text value: base64 of a versioned,
// checksummed binary form, a second-order prediction of each position leaving a byte per axis, so a
// 150 s race with two rivals stays under 64 KB.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace wl {

struct ReplayPose {
  Vector3 position;
  float heading = 0.0f;  // degrees about the vertical axis, 0 = +z
  float pitch = 0.0f;    // degrees, nose up positive, -127 .. 127
  float lean = 0.0f;     // degrees of roll, -63.5 .. 63.5
  float wake = 0.0f;     // 0 (standing) .. 1 (a full wake)
};

enum class ReplayEventKind : uint8_t { Gate, Coin, Pickup, Contact, Nitro, Finish };
inline constexpr int kReplayEventKinds = 6;

struct ReplayEvent {
  ReplayEventKind kind = ReplayEventKind::Gate;
  uint8_t rider = 0;  // index into the recording's riders
  float time = 0.0f;  // seconds from the first sample
  int value = 0;      // gates: the gate's number; coins: the coins paid; finish: the place
};

struct ReplayRider {
  int vehicle = 0;  // the vehicle list's index the rider rode
  std::vector<ReplayPose> path;
};

// How the recorded run ended.
enum class ReplayOutcome : uint8_t { Finished, Failed, FreeRide };

struct Recording {
  static constexpr int kVersion = 1;
  static constexpr float kSampleInterval = 0.1f;
  // The player and up to three rivals.
  static constexpr size_t kMaxRiders = 4;
  // 200 s per rider; a longer run keeps its last 200 s.
  static constexpr size_t kMaxSamples = 2000;
  static constexpr size_t kMaxEvents = 512;
  // No text longer than this is decoded: four riders over the whole length with every step escaped
  // stay below it.
  static constexpr size_t kMaxTextBytes = 512 * 1024;

  int mode = 0;
  int level = 0;
  ReplayOutcome outcome = ReplayOutcome::Finished;
  std::vector<ReplayRider> riders;  // every rider holds the same number of samples
  std::vector<ReplayEvent> events;  // in time order

  void Clear();
  bool empty() const { return riders.empty() || riders.front().path.empty(); }
  size_t samples() const { return riders.empty() ? 0 : riders.front().path.size(); }
  // Seconds from the first sample to the last.
  float Duration() const;

  // The pose of a rider at t seconds from the first sample: positions on a curve through the
  // samples, angles and wake blended; the first before the start, the last after the end.
  ReplayPose PoseAt(size_t rider, float t) const;

  // The stored text. Positions keep 1 cm, the heading 0.006 degrees, pitch a degree, lean half a
  // degree, the wake 1/255.
  std::string Encode() const;
  // False, with the reason, for text that is not a recording of this version: too long, bad base64,
  // another version, a wrong length or checksum, counts beyond the limits, events out of order or
  // past the end, positions beyond what Encode writes. out is then cleared.
  static bool Decode(std::string_view text, Recording& out, std::string& why);
};

}  // namespace wl
