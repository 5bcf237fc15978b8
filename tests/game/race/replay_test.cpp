// The replay's recording (round trip, size, damaged text), the theatre's clock and the camera
// director, on recordings made up here; replay_theatre_test.cpp plays a raced one.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "game/race/replay/Recording.h"
#include "game/race/replay/ReplayClock.h"
#include "game/race/replay/ReplayDirector.h"
#include "platform/core/Base64.h"

namespace wl::test {
namespace {

// A rider riding a wide S at about 30 m/s on a gently rolling sea, leaning into the turns.
ReplayRider Rider(size_t samples, float lane) {
  ReplayRider r;
  r.vehicle = static_cast<int>(lane);
  for (size_t k = 0; k < samples; ++k) {
    const float t = static_cast<float>(k) * Recording::kSampleInterval;
    ReplayPose p;
    p.position = Vector3(60.0f * std::sin(t * 0.15f) + lane * 4.0f, 0.3f + 0.2f * std::sin(t * 1.3f), 30.0f * t);
    p.heading = std::fmod(360.0f + 17.0f * std::cos(t * 0.15f), 360.0f);
    p.pitch = 5.0f * std::sin(t);
    p.lean = 30.0f * std::sin(t * 0.15f);
    p.wake = 0.5f + 0.5f * std::sin(t * 0.1f);
    r.path.push_back(p);
  }
  return r;
}

Recording Race(float seconds, size_t riders) {
  Recording rec;
  rec.mode = 2;
  rec.level = 7;
  const size_t n = static_cast<size_t>(std::lround(seconds / Recording::kSampleInterval)) + 1;
  for (size_t r = 0; r < riders; ++r) rec.riders.push_back(Rider(n, static_cast<float>(r)));
  for (int g = 1; g * 10.0f < seconds; ++g)
    for (size_t r = 0; r < riders; ++r)
      rec.events.push_back({ReplayEventKind::Gate, static_cast<uint8_t>(r), g * 10.0f + 0.3f * r, g});
  rec.events.push_back({ReplayEventKind::Finish, 0, rec.Duration(), 1});
  return rec;
}

// Rewrites the stored bytes and signs them again, as a crafted save would.
std::string Resigned(const std::string& text, void (*edit)(std::string&)) {
  std::string bytes;
  EXPECT_TRUE(Base64Decode(text, bytes));
  bytes.resize(bytes.size() - 4);
  edit(bytes);
  uint32_t h = 2166136261u;
  for (char c : bytes) h = (h ^ uint8_t(c)) * 16777619u;
  for (int k = 0; k < 4; ++k) bytes += char((h >> (8 * k)) & 0xff);
  return Base64Encode(bytes);
}

TEST(RecordingTest, RoundTripKeepsEveryPoseWithinItsQuantum) {
  Recording rec = Race(30.0f, 3);
  rec.riders[1].path[120].position += Vector3(500.0f, 0.0f, 0.0f);  // a reset: stored whole
  rec.events.insert(rec.events.end() - 1, {ReplayEventKind::Coin, 2, 29.0f, 100});
  rec.outcome = ReplayOutcome::Failed;
  Recording back;
  std::string why;
  ASSERT_TRUE(Recording::Decode(rec.Encode(), back, why)) << why;
  EXPECT_EQ(back.mode, 2);
  EXPECT_EQ(back.level, 7);
  EXPECT_EQ(back.outcome, ReplayOutcome::Failed);
  ASSERT_EQ(back.riders.size(), 3u);
  for (size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(back.riders[r].vehicle, rec.riders[r].vehicle);
    ASSERT_EQ(back.riders[r].path.size(), rec.riders[r].path.size());
    for (size_t k = 0; k < rec.riders[r].path.size(); ++k) {
      const ReplayPose& a = rec.riders[r].path[k];
      const ReplayPose& b = back.riders[r].path[k];
      ASSERT_NEAR(Vector3::Distance(a.position, b.position), 0.0f, 0.01f) << r << " " << k;
      ASSERT_NEAR(Mathf::DeltaAngle(a.heading, b.heading), 0.0f, 0.01f);
      ASSERT_NEAR(a.pitch, b.pitch, 0.51f);
      ASSERT_NEAR(a.lean, b.lean, 0.26f);
      ASSERT_NEAR(a.wake, b.wake, 0.51f / 255.0f);
    }
  }
  ASSERT_EQ(back.events.size(), rec.events.size());
  for (size_t k = 0; k < rec.events.size(); ++k) {
    EXPECT_EQ(back.events[k].kind, rec.events[k].kind);
    EXPECT_EQ(back.events[k].rider, rec.events[k].rider);
    EXPECT_EQ(back.events[k].value, rec.events[k].value);
    EXPECT_NEAR(back.events[k].time, rec.events[k].time, 0.001f);
  }
}

TEST(RecordingTest, PosesPassThroughTheSamplesAndCurveSmoothlyBetween) {
  const Recording rec = Race(20.0f, 1);
  const auto& path = rec.riders[0].path;
  for (size_t k : {0u, 1u, 57u, 200u})
    EXPECT_EQ(rec.PoseAt(0, static_cast<float>(k) * 0.1f).position, path[k].position);
  // At 60 Hz the steps between frames change smoothly: no kink at a sample.
  float worst = 0.0f;
  int worstAt = 0;
  for (int f = 2; f < 60 * 19; ++f) {
    const Vector3 a = rec.PoseAt(0, (f - 1) / 60.0f).position;
    const Vector3 b = rec.PoseAt(0, f / 60.0f).position;
    const Vector3 c = rec.PoseAt(0, (f + 1) / 60.0f).position;
    if (((c - b) - (b - a)).magnitude() > worst) worstAt = f;
    worst = std::max(worst, ((c - b) - (b - a)).magnitude());
  }
  EXPECT_LT(worst, 0.01f) << worstAt;  // metres; a straight blend of the samples kinks by several centimetres
  // A reset snaps instead of sweeping across the sea.
  Recording jump = rec;
  jump.riders[0].path[100].position.x += 300.0f;
  EXPECT_NEAR(jump.PoseAt(0, 9.97f).position.x, jump.riders[0].path[100].position.x, 1e-3f);
  EXPECT_NEAR(jump.PoseAt(0, 9.93f).position.x, jump.riders[0].path[99].position.x, 1e-3f);
  // Before the start and after the end the ends hold.
  EXPECT_EQ(rec.PoseAt(0, -3.0f).position, path.front().position);
  EXPECT_EQ(rec.PoseAt(0, 1e6f).position, path.back().position);
}

TEST(RecordingTest, A150SecondRaceWithTwoRivalsStaysUnder64KB) {
  const std::string text = Race(150.0f, 3).Encode();
  EXPECT_LT(text.size(), 64u * 1024u) << text.size();
  // The worst case, every sample a jump on four riders over the whole length, still reads.
  Recording worst = Race(250.0f, 4);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> far(-9e6f, 9e6f);
  for (auto& r : worst.riders)
    for (auto& p : r.path) p.position = Vector3(far(rng), far(rng), far(rng));
  for (size_t k = 0; k < 600; ++k) worst.events.push_back({ReplayEventKind::Contact, 3, 249.0f, 1});
  const std::string big = worst.Encode();
  EXPECT_LE(big.size(), Recording::kMaxTextBytes);
  Recording back;
  std::string why;
  ASSERT_TRUE(Recording::Decode(big, back, why)) << why;
  // A run past the limit keeps its last 200 s, events moved with it.
  EXPECT_EQ(back.samples(), Recording::kMaxSamples);
  EXPECT_EQ(back.events.size(), Recording::kMaxEvents);
  EXPECT_NEAR(back.riders[0].path.back().position.z, worst.riders[0].path.back().position.z, 0.01f);
  const Recording longRace = Race(250.0f, 1);
  ASSERT_TRUE(Recording::Decode(longRace.Encode(), back, why)) << why;
  // The gate at 60 s, with the first 501 samples cut off.
  EXPECT_NEAR(back.events.front().time, 60.0f - 50.1f, 0.001f);
  EXPECT_NEAR(back.events.back().time, back.Duration(), 0.001f);
}

TEST(RecordingTest, DamagedTextIsRefusedWithItsReason) {
  const std::string good = Race(5.0f, 2).Encode();
  std::string flipped = good;
  flipped[30] = flipped[30] == 'A' ? 'B' : 'A';
  std::string notBase64 = good;
  notBase64[7] = '*';
  // Offsets in the stored bytes: 0 version, 1 mode, 2 outcome, 3-4 level, 5 riders, 6-7 samples,
  // 8 the first rider's vehicle, 9 its first residual.
  struct Case {
    const char* what;
    std::string text;
    const char* why;
  } cases[] = {
      {"empty", "", "empty"},
      {"too long", std::string(Recording::kMaxTextBytes + 4, 'A'), "too long"},
      {"not base64", notBase64, "not base64"},
      {"cut short", good.substr(0, good.size() - 8), "checksum mismatch"},
      {"one character changed", flipped, "checksum mismatch"},
      {"older", Resigned(good, [](std::string& b) { b[0] = 0; }), "older version"},
      {"newer", Resigned(good, [](std::string& b) { b[0] = 9; }), "unknown version"},
      {"outcome", Resigned(good, [](std::string& b) { b[2] = 7; }), "unknown outcome"},
      {"no riders", Resigned(good, [](std::string& b) { b[5] = 0; }), "no riders"},
      {"five riders", Resigned(good, [](std::string& b) { b[5] = 5; }), "too many riders"},
      {"no samples", Resigned(good, [](std::string& b) { b[6] = b[7] = 0; }), "no samples"},
      {"huge count", Resigned(good, [](std::string& b) { b[6] = b[7] = char(0xff); }), "too many samples"},
      {"cut inside an event", Resigned(good, [](std::string& b) { b.resize(b.size() - 3); }), "truncated"},
      {"trailing", Resigned(good, [](std::string& b) { b += "xy"; }), "trailing bytes"},
      {"far away",
       Resigned(good,
                [](std::string& b) {
                  b[9] = char(0x80);  // escape, then a whole coordinate past the encoder's range
                  b.insert(10, std::string("\xff\xff\xff\x7f", 4));
                }),
       "position out of range"},
      {"event kind", Resigned(good, [](std::string& b) { b[b.size() - 8] = 9; }), "event of an unknown kind"},
  };
  for (const Case& c : cases) {
    Recording out = Race(1.0f, 1);
    std::string why;
    EXPECT_FALSE(Recording::Decode(c.text, out, why)) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

TEST(RecordingTest, EventsOutOfOrderOrPastTheEndAreRefused) {
  // Written through the bytes: Encode keeps its events in order and inside the run.
  Recording rec = Race(2.0f, 1);
  rec.events = {{ReplayEventKind::Coin, 0, 1.0f, 100}, {ReplayEventKind::Coin, 0, 1.5f, 100}};
  const std::string good = rec.Encode();
  // The events are the last 2 + 2 * 8 bytes: kind, rider, time (ms, 4), value (2).
  auto setTime = [](std::string& b, size_t event, uint32_t ms) {
    const size_t at = b.size() - (2 - event) * 8 + 2;
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = char((ms >> (8 * k)) & 0xff);
  };
  std::string why;
  Recording out;
  EXPECT_FALSE(Recording::Decode(Resigned(good,
                                          [](std::string& b) {
                                            const size_t at = b.size() - 8 + 2;
                                            b[at] = 1;  // the second event at 0.001 s, before the first
                                            b[at + 1] = 0;
                                          }),
                                 out, why));
  EXPECT_EQ(why, "events out of order");
  static auto set = setTime;
  EXPECT_FALSE(Recording::Decode(Resigned(good, [](std::string& b) { set(b, 1, 2001); }), out, why));
  EXPECT_EQ(why, "event past the end");
  EXPECT_FALSE(Recording::Decode(Resigned(good, [](std::string& b) { b[b.size() - 7] = 3; }), out, why));
  EXPECT_EQ(why, "event of a rider not recorded");
  ASSERT_TRUE(Recording::Decode(Resigned(good, [](std::string& b) { set(b, 1, 2000); }), out, why)) << why;
  EXPECT_FLOAT_EQ(out.events[1].time, 2.0f);
}

TEST(ReplayClockTest, SpeedsAndFrameStepsMoveTheClockAsTheySay) {
  struct Case {
    int speed;
    bool slow;
    float afterOneSecond;
  } cases[] = {{0, false, 0.25f}, {1, false, 0.5f}, {2, false, 1.0f},
               {3, false, 2.0f},  {2, true, 0.5f},  {0, true, 0.125f}};
  for (const Case& c : cases) {
    ReplayClock clock;
    clock.Reset(30.0f);
    clock.SetSpeed(c.speed);
    for (int f = 0; f < 60; ++f) clock.Advance(1.0f / 60.0f, c.slow);
    EXPECT_EQ(clock.ticks(), static_cast<int64_t>(c.afterOneSecond * ReplayClock::kTicksPerSecond))
        << c.speed << " " << c.slow;
  }
  ReplayClock clock;
  clock.Reset(30.0f);
  clock.Seek(10.0f);
  clock.StepFrames(60);
  EXPECT_FALSE(clock.playing());  // a step pauses
  EXPECT_EQ(clock.ticks(), 11 * ReplayClock::kTicksPerSecond);
  clock.StepFrames(-30);
  EXPECT_EQ(clock.ticks(), 21 * ReplayClock::kTicksPerSecond / 2);
  clock.Advance(1.0f);  // paused: stands
  EXPECT_EQ(clock.ticks(), 21 * ReplayClock::kTicksPerSecond / 2);
  // The ends hold; play at the end starts over.
  clock.StepFrames(-100000);
  EXPECT_EQ(clock.ticks(), 0);
  clock.Play();
  clock.SetSpeed(99);
  EXPECT_EQ(clock.speed(), 3);
  clock.Advance(20.0f);
  EXPECT_FLOAT_EQ(clock.seconds(), 30.0f);
  EXPECT_FALSE(clock.playing());
  clock.TogglePlay();
  EXPECT_TRUE(clock.playing());
  EXPECT_EQ(clock.ticks(), 0);
  clock.Seek(-5.0f);
  EXPECT_EQ(clock.ticks(), 0);
  clock.Seek(std::nanf(""));
  EXPECT_EQ(clock.ticks(), 0);
}

TEST(ReplayClockTest, MarksJumpToTheNextAndPreviousGateOrEvent) {
  Recording rec = Race(35.0f, 1);  // gates at 10, 20, 30 s, the finish at 35 s
  rec.events.insert(rec.events.begin() + 1, {ReplayEventKind::Coin, 0, 12.0f, 100});
  EXPECT_FLOAT_EQ(ReplayClock::NextMark(rec, 0.0f, true), 10.0f);
  EXPECT_FLOAT_EQ(ReplayClock::NextMark(rec, 10.0f, true), 20.0f);
  EXPECT_FLOAT_EQ(ReplayClock::NextMark(rec, 10.0f, false), 12.0f);
  EXPECT_FLOAT_EQ(ReplayClock::PreviousMark(rec, 20.0f, true), 10.0f);
  EXPECT_FLOAT_EQ(ReplayClock::PreviousMark(rec, 20.0f, false), 12.0f);
  EXPECT_FLOAT_EQ(ReplayClock::NextMark(rec, 30.0f, true), 30.0f);  // none after: stays
  EXPECT_FLOAT_EQ(ReplayClock::NextMark(rec, 30.0f, false), 35.0f);
  EXPECT_FLOAT_EQ(ReplayClock::PreviousMark(rec, 5.0f, false), 5.0f);
}

// Gates every 300 m along the first rider's path, a camera beside each.
std::vector<CameraSpot> GateSpots(const Recording& rec) {
  std::vector<CameraSpot> spots;
  const auto& path = rec.riders[0].path;
  for (size_t k = 100; k < path.size(); k += 100)
    spots.push_back({path[k].position + Vector3(12.0f, 4.0f, 0.0f), CameraSpotKind::Gate});
  return spots;
}

TEST(ReplayDirectorTest, CutsToTracksideCamerasNearGatesAndPlansTheSameTwice) {
  const Recording rec = Race(60.0f, 3);
  const std::vector<CameraSpot> spots = GateSpots(rec);
  ReplayDirector d;
  d.Plan(rec, spots, -1);
  ASSERT_GE(d.shots().size(), 3u);
  EXPECT_EQ(d.shots().front().kind, ShotKind::FlyBy);
  EXPECT_EQ(d.ShotAt(ReplayDirector::kFlyBySeconds + 0.5f).kind, ShotKind::Chase);
  int trackside = 0;
  for (size_t k = 0; k < d.shots().size(); ++k) {
    const Shot& s = d.shots()[k];
    if (k > 0) {
      EXPECT_GT(s.start, d.shots()[k - 1].start);
    }
    if (s.kind != ShotKind::Trackside) continue;
    ++trackside;
    ASSERT_GE(s.spot, 0);
    const Vector3 rider = rec.PoseAt(static_cast<size_t>(s.rider), s.start).position;
    EXPECT_LT(Vector3::Distance(spots[static_cast<size_t>(s.spot)].position, rider), ReplayDirector::kTracksideMetres);
    // The camera looks at its rider from where it stands.
    const CameraView v = d.ViewAt(rec, s.start + 0.05f);
    EXPECT_EQ(v.position, spots[static_cast<size_t>(s.spot)].position);
  }
  EXPECT_GE(trackside, 4);  // most of the five gates get their camera
  ReplayDirector again;
  again.Plan(rec, spots, -1);
  ASSERT_EQ(again.shots().size(), d.shots().size());
  for (size_t k = 0; k < d.shots().size(); ++k) {
    EXPECT_EQ(again.shots()[k].start, d.shots()[k].start);
    EXPECT_EQ(again.shots()[k].kind, d.shots()[k].kind);
    EXPECT_EQ(again.shots()[k].spot, d.shots()[k].spot);
    EXPECT_EQ(again.shots()[k].rider, d.shots()[k].rider);
  }
  // No camera holds for less than the least shot, but the last.
  for (size_t k = 1; k + 1 < d.shots().size(); ++k)
    if (d.shots()[k + 1].kind != ShotKind::Landing && d.shots()[k].kind != ShotKind::FlyBy) {
      EXPECT_GE(d.shots()[k + 1].start - d.shots()[k].start, ReplayDirector::kLeastShotSeconds - 1e-4f) << k;
    }
}

TEST(ReplayDirectorTest, FollowsTheLeaderOrTheChosenRider) {
  Recording rec = Race(40.0f, 3);
  // Rider 2 takes the lead at the second gate (it takes gate 2 first and one more).
  rec.events.push_back({ReplayEventKind::Gate, 2, 25.0f, 99});
  std::stable_sort(rec.events.begin(), rec.events.end(),
                   [](const ReplayEvent& a, const ReplayEvent& b) { return a.time < b.time; });
  EXPECT_EQ(ReplayDirector::LeaderAt(rec, 5.0f), 0);
  EXPECT_EQ(ReplayDirector::LeaderAt(rec, 26.0f), 2);
  ReplayDirector d;
  d.Plan(rec, {}, -1);
  EXPECT_EQ(d.ShotAt(10.0f).rider, 0);
  EXPECT_EQ(d.ShotAt(28.0f).rider, 2);
  d.Plan(rec, {}, 1);
  for (const Shot& s : d.shots()) {
    EXPECT_EQ(s.rider, 1);
  }
  d.Plan(rec, {}, 7);  // no such rider: the leader
  EXPECT_EQ(d.ShotAt(28.0f).rider, 2);
}

TEST(ReplayDirectorTest, LandingsGetTheLowCameraAndBigJumpsAndCloseFinishesPlaySlowly) {
  Recording rec = Race(30.0f, 2);
  // Rider 0 flies from 10 s to 11.5 s.
  for (size_t k = 100; k <= 115; ++k) rec.riders[0].path[k].position.y = 3.0f;
  // Both riders finish 0.4 s apart.
  rec.events.push_back({ReplayEventKind::Finish, 1, rec.Duration(), 2});
  rec.events[rec.events.size() - 2].time = rec.Duration() - 0.4f;
  ReplayDirector d;
  d.Plan(rec, {}, 0);
  const Shot& landing = d.ShotAt(11.6f);
  EXPECT_EQ(landing.kind, ShotKind::Landing);
  EXPECT_LT(d.ViewAt(rec, 11.6f).position.y, 1.0f);  // low over the water
  EXPECT_TRUE(d.SlowAt(10.5f));
  EXPECT_FALSE(d.SlowAt(5.0f));
  EXPECT_TRUE(d.SlowAt(rec.Duration() - 0.2f));
  EXPECT_FALSE(d.SlowAt(rec.Duration() - 5.0f));
  EXPECT_EQ(d.ShotAt(20.0f).kind, ShotKind::Chase);
}

TEST(ReplayDirectorTest, AnEmptyRecordingHasOneChaseShot) {
  ReplayDirector d;
  Recording none;
  d.Plan(none, {}, -1);
  ASSERT_EQ(d.shots().size(), 1u);
  const CameraView v = d.ViewAt(none, 3.0f);
  EXPECT_TRUE(std::isfinite(v.position.x));
}

}  // namespace
}  // namespace wl::test
