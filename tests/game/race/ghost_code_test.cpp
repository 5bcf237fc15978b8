// Ghost codes: the text form of a best run (round trip, size, damaged and hostile codes), and in the
// race scene Share, Race a code and the race against the friend's ghost.
#include <cmath>
#include <nlohmann/json.hpp>

#include "game/race/RaceFixture.h"
#include "game/race/ghost/BestRun.h"
#include "game/race/ghost/GhostCode.h"
#include "game/race/ghost/GhostRace.h"
#include "game/race/ghost/GhostRider.h"
#include "game/ui/GhostCodes.h"
#include "platform/core/Clipboard.h"
#include "platform/render/Renderers.h"

namespace wl::test {
namespace {

// A ridden-looking run: 30 m/s through slow turns, small swell, a lean that follows the turn,
// and one reset far across the course.
BestRun RiddenRun(float seconds, size_t splits) {
  BestRun r;
  r.time = seconds;
  // The splits divide the time evenly and stop short of the finish, as Encode refuses a split
  // after it: 20 s with 3 splits gives 5, 10 and 15 s.
  for (size_t k = 0; k < splits; ++k) r.splits.push_back(seconds * float(k + 1) / float(splits + 1));
  Vector3 at(12.0f, 0.3f, -40.0f);
  float heading = 30.0f;
  // The extra one is the pose at time zero: at 0.1 s a sample, a 60 s run has about 601 poses.
  const size_t n = static_cast<size_t>(seconds / BestRun::kSampleInterval) + 1;
  for (size_t k = 0; k < n; ++k) {
    const float t = float(k) * BestRun::kSampleInterval;
    const float turn = 25.0f * std::sin(t * 0.35f);  // degrees a second
    // A step turns the bike by at most 2.5 degrees, so adding 360 before the fmod keeps the
    // heading from going negative and the result within 0 to 360.
    heading = std::fmod(heading + turn * BestRun::kSampleInterval + 360.0f, 360.0f);
    const float rad = heading * 3.14159265f / 180.0f;
    at += Vector3(std::sin(rad), 0.0f, std::cos(rad)) * (30.0f * BestRun::kSampleInterval);
    // The height is set afresh from the swell rather than added up, so it stays between 0.15 and
    // 0.45 m however long the run is.
    at.y = 0.3f + 0.15f * std::sin(t * 2.1f);
    // The jump of about 541 m is added to the running position, so the later poses go on from the
    // new place. It puts one step in the path far larger than the usual 3 m, which the coder has
    // to carry as well.
    if (k == n / 2) at += Vector3(-300.0f, 0.0f, 450.0f);
    r.path.push_back({at, heading, -turn * 0.8f});
  }
  return r;
}

// A code with any header and payload, sealed with a correct checksum: what a crafted code holds.
struct Crafted {
  // Finished bytes without the header; Sealed() adds the header, the checksum and the text form.
  std::string bytes;
  // Bits waiting for a full byte, the newest lowest; used counts them and goes back to 0 whenever
  // a byte is written out.
  uint32_t acc = 0;
  int used = 0;
  // Appends directly to bytes and passes by the bits waiting in acc, so it belongs before the
  // first Bits() or Code(), while used is 0. Later on, its byte would land ahead of bits written
  // earlier.
  Crafted& Byte(int v) {
    bytes += char(v);
    return *this;
  }
  // Writes the low n bits of v, highest first, across byte borders. With n of 0 it writes nothing,
  // which Code() relies on when k is 0 or when no leading zeros are needed.
  Crafted& Bits(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acc = (acc << 1) | uint32_t((v >> i) & 1u);
      if (++used == 8) bytes += char(acc), acc = 0, used = 0;
    }
    return *this;
  }
  // An Exp-Golomb code of order k: n - 1 zeros announce the length, then come the n bits of (v >>
  // k) + 1, then the k low bits of v as they are. Code(5) has high 6, binary 110, and writes
  // 00110; Code(400, 10) has high 1 and writes a single 1 followed by 400 in ten bits. Small
  // numbers thus stay short, and large k suits values that are usually large.
  Crafted& Code(uint64_t v, int k = 0) {
    const uint64_t high = (v >> k) + 1;
    int n = 0;
    for (uint64_t h = high; h; h >>= 1) ++n;
    return Bits(0, n - 1).Bits(high, n).Bits(v & ((uint64_t(1) << k) - 1), k);
  }
  // Pads, checksums and writes out the payload as text. The padding goes into bytes itself, so
  // call it once, as the last step of a chain.
  std::string Sealed(const std::string& head) {
    // Fills the last byte with zero bits. Without the test on used, a payload that already ends on
    // a byte border would gain a whole empty byte.
    if (used) Bits(0, 8 - used);
    // 32-bit FNV-1a over the header and the payload together, so a change to the level or time in
    // the readable header breaks the checksum too. The four bytes follow the payload, lowest
    // first.
    uint32_t h = 2166136261u;
    for (char c : head + bytes) h = (h ^ uint8_t(c)) * 16777619u;
    std::string b = bytes;
    for (int k = 0; k < 4; ++k) b += char((h >> (8 * k)) & 0xff);
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out = head;
    for (size_t i = 0; i < b.size(); i += 3) {
      uint32_t v = uint32_t(uint8_t(b[i])) << 16;
      if (i + 1 < b.size()) v |= uint32_t(uint8_t(b[i + 1])) << 8;
      if (i + 2 < b.size()) v |= uint8_t(b[i + 2]);
      // URL-safe base64 without '=' padding: the bound on i + s writes two characters for one
      // remaining byte, three for two and four for a full group.
      for (size_t s = 0; s < 4 && i + s <= b.size(); ++s) out += abc[(v >> (18 - 6 * s)) & 63];
    }
    return out;
  }
};

// One pose at the origin after the given splits: the smallest well-formed payload.
std::string OnePose(const std::string& head, std::vector<uint64_t> splitSteps = {}, int record = 1) {
  Crafted c;
  c.Byte(record).Code(splitSteps.size());
  // A split is written as milliseconds since the one before it, so 400 and 600 mean splits at 0.4
  // s and 1.0 s.
  for (uint64_t s : splitSteps) c.Code(s, 10);
  c.Code(1).Bits(0, 15);  // one pose, every channel's order 0
  // The pose's fields in order: three position numbers, the heading in ten bits and the lean. The
  // crafted cases below repeat this chain and change one part of it.
  c.Code(0, 12).Code(0, 12).Code(0, 12).Bits(0, 10).Code(0);
  return c.Sealed(head);
}

TEST(GhostCodeTest, ACodeCarriesTheLevelTimeSplitsAndPathWithinTheirQuantum) {
  const BestRun run = RiddenRun(61.234f, 7);
  std::string why;
  const std::string code = GhostCode::Encode(2, 11, run, why);
  ASSERT_FALSE(code.empty()) << why;
  // The header is plain text: R for racing, the level counted from 1 (so 11 reads as 12), then
  // seconds and a three-digit millisecond part.
  EXPECT_EQ(code.rfind("wlghost1.R12.61.234.", 0), 0u) << code.substr(0, 40);
  GhostCode back;
  ASSERT_TRUE(GhostCode::Decode(code, back, why)) << why;
  EXPECT_EQ(back.mode, 2);
  EXPECT_EQ(back.level, 11);
  // The code keeps whole milliseconds, so rounding moves the time by at most half of one.
  EXPECT_NEAR(back.run.time, run.time, 0.0005f);
  ASSERT_EQ(back.run.splits.size(), run.splits.size());
  for (size_t k = 0; k < run.splits.size(); ++k) EXPECT_NEAR(back.run.splits[k], run.splits[k], 0.0006f) << k;
  ASSERT_EQ(back.run.path.size(), run.path.size());
  for (size_t k = 0; k < run.path.size(); ++k) {
    const GhostPose &a = run.path[k], &b = back.run.path[k];
    // The bound is the diagonal of the rounding box: 0.025 times the square root of 3 is about
    // 0.0433 m.
    EXPECT_LE((a.position - b.position).magnitude(), 0.044f) << k;  // 2.5 cm on each axis
    EXPECT_LE(std::fabs(Mathf::DeltaAngle(a.heading, b.heading)), 0.18f) << k;
    EXPECT_LE(std::fabs(a.lean - b.lean), 0.5f) << k;
  }
  // A chat's line breaks and the spaces around a pasted code do not matter.
  std::string wrapped = "  " + code.substr(0, 50) + "\r\n" + code.substr(50, 70) + "\n " + code.substr(120) + "\n";
  // Compared with the first decoding rather than with the run: both texts hold the same characters
  // once the white space is gone, so the poses must be equal exactly and not just within the
  // quantum.
  GhostCode again;
  ASSERT_TRUE(GhostCode::Decode(wrapped, again, why)) << why;
  EXPECT_EQ(again.run.path.size(), back.run.path.size());
  EXPECT_EQ(again.run.path.back().position, back.run.path.back().position);
}

TEST(GhostCodeTest, ASixtySecondRunFitsInAChatMessageAndTheLongestRunStillReads) {
  std::string why;
  const std::string minute = GhostCode::Encode(1, 0, RiddenRun(60.0f, 12), why);
  ASSERT_FALSE(minute.empty()) << why;
  // Puts the measured length in the test report, so growth can be seen well before the limit below
  // fails.
  RecordProperty("sixty_second_code_chars", static_cast<int>(minute.size()));
  // With about 601 poses, 3000 characters leave just under five a pose, or some 30 bits for
  // position, heading and lean together.
  EXPECT_LT(minute.size(), 3000u) << minute.size();
  // Its stored best run is longer: the code is coarser and predicts each pose.
  EXPECT_LT(minute.size(), RiddenRun(60.0f, 12).Encode().size() / 2);

  // One less than the sample limit, because the pose at time zero counts too; the run then has
  // exactly kMaxSamples poses, as the last check confirms.
  const float longest = float(BestRun::kMaxSamples - 1) * BestRun::kSampleInterval;
  // Level index 19 is the last one accepted; the next test has 20 refused.
  const std::string big = GhostCode::Encode(1, 19, RiddenRun(longest, BestRun::kMaxSplits), why);
  ASSERT_FALSE(big.empty()) << why;
  EXPECT_LT(big.size(), GhostCode::kMaxChars);
  GhostCode back;
  EXPECT_TRUE(GhostCode::Decode(big, back, why)) << why;
  EXPECT_EQ(back.run.path.size(), BestRun::kMaxSamples);
}

TEST(GhostCodeTest, ARunThatCannotBeToldIsNotShared) {
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    int mode, level;
    // Changes a sound run in place. Where the time is shortened, the splits are cleared as well:
    // those at 5, 10 and 15 s would lie after the new finish and could be refused before the fault
    // the case is about.
    std::function<void(BestRun&)> damage;
    const char* why;
  } cases[] = {
      {"free ride", 0, 0, [](BestRun&) {}, "only checkpoint and racing levels have codes"},
      {"level 21", 1, 20, [](BestRun&) {}, "no such level"},
      {"a time that is not a number", 1, 0, [&](BestRun& r) { r.time = nan; }, "the run's time is out of range"},
      {"a position that is not a number", 1, 0, [&](BestRun& r) { r.path[3].position.y = nan; },
       "the run holds a number that is not finite"},
      {"an infinite lean", 2, 0, [](BestRun& r) { r.path[2].lean = INFINITY; },
       "the run holds a number that is not finite"},
      {"splits after the finish", 1, 0, [](BestRun& r) { r.splits.back() = r.time + 1.0f; },
       "the run's splits are out of order"},
      {"no path", 1, 0, [](BestRun& r) { r.path.clear(); }, "the run has no path"},
      {"under half a millisecond", 1, 0, [](BestRun& r) { r.time = 0.0004f, r.splits.clear(), r.path.resize(1); },
       "the run's time is out of range"},
      {"a path longer than its time", 1, 0, [](BestRun& r) { r.time = 1.0f, r.splits.clear(); },
       "the run has more poses than its time"},
  };
  for (const Case& c : cases) {
    // A fresh run for each case, so damage does not add up and the reason belongs to this case's
    // fault.
    BestRun run = RiddenRun(20.0f, 3);
    c.damage(run);
    std::string why;
    EXPECT_TRUE(GhostCode::Encode(c.mode, c.level, run, why).empty()) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
  }
}

TEST(GhostCodeTest, DamagedAndCraftedCodesAreRefusedWithTheirReason) {
  std::string why;
  const std::string good = GhostCode::Encode(1, 4, RiddenRun(30.0f, 5), why);
  ASSERT_FALSE(good.empty()) << why;
  std::string flipped = good;
  // Swaps in another letter of the same alphabet, and always a different one, so the text still
  // looks well formed and the checksum has to catch the change.
  flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
  std::string otherTime = good;
  // Both strings are eight characters long, so just the time in the header changes and the data
  // stays as it was.
  otherTime.replace(good.find(".30.000."), 8, ".29.000.");
  std::string binary = good;
  binary[40] = '\x01';
  std::string utf8 = good;
  // One character becomes the two bytes of an accented letter in UTF-8, both outside ASCII.
  utf8.replace(30, 1, "\xc3\xa9");
  struct Case {
    const char* what;
    // A std::string rather than a char pointer, because the NUL case goes on after its zero byte.
    std::string text;
    const char* why;
  } cases[] = {
      {"empty", "  \n", "nothing to read: copy a ghost code first"},
      {"a chat message", "beat my time!", "not a ghost code"},
      {"truncated in its data", good.substr(0, good.size() - 30), "cut short or changed: its checksum does not match"},
      {"truncated in its header", good.substr(0, 14), "cut short: part of the code is missing"},
      {"one character changed", flipped, "cut short or changed: its checksum does not match"},
      {"a faster time written over", otherTime, "cut short or changed: its checksum does not match"},
      {"a later code format", "wlghost2" + good.substr(8), "a code of format 2; this game reads format 1"},
      {"a later record version", OnePose("wlghost1.C1.1.000.", {}, 2),
       "made by a game whose runs are of version 2; this one reads version 1"},
      {"another game's level", OnePose("wlghost1.C25.1.000."), "names level 25, which this game has not"},
      {"level 0", OnePose("wlghost1.R0.1.000."), "names level 0, which this game has not"},
      {"another mode", OnePose("wlghost1.F1.1.000."), "names no level of this game"},
      {"NaN for a time", OnePose("wlghost1.C1.nan.000."), "the time is not a number of seconds"},
      {"an exponent for a time", OnePose("wlghost1.C1.1e9.000."), "the time is not a number of seconds"},
      {"a negative time", OnePose("wlghost1.C1.-1.000."), "the time is not a number of seconds"},
      {"no time", OnePose("wlghost1.C1.0.000."), "the time is out of range"},
      {"over an hour", OnePose("wlghost1.C1.3600.001."), "the time is out of range"},
      {"a split after the finish", OnePose("wlghost1.C1.1.000.", {400, 601}), "a split is out of range"},
      {"huge split count",
       [] {
         // The count is sealed correctly but no splits follow it. The expected reason shows that
         // the count itself is checked, before the reader looks for that many splits.
         Crafted c;
         return c.Byte(1).Code(1000000).Sealed("wlghost1.C1.1.000.");
       }(),
       "too many splits for a best run"},
      {"huge pose count",
       [] {
         // A count this large must be refused before memory is set aside for the poses.
         Crafted c;
         return c.Byte(1).Code(0).Code(uint64_t(1) << 40).Sealed("wlghost1.C1.1.000.");
       }(),
       "more poses than its time can hold"},
      {"more poses than its time",
       [] {
         // A run of 1.000 s sampled every 0.1 s has 11 poses, so 13 is too many whichever way the
         // division rounds.
         Crafted c;
         return c.Byte(1).Code(0).Code(13).Sealed("wlghost1.C1.1.000.");
       }(),
       "more poses than its time can hold"},
      {"a number past every field",
       [] {
         Crafted c;
         // Sixty zeros and a one announce a number of 61 bits, far longer than a field of the run
         // needs; the reader has to give up on the length alone.
         c.Byte(1).Code(0).Code(1).Bits(0, 15).Bits(0, 60).Bits(1, 1);
         return c.Sealed("wlghost1.C1.1.000.");
       }(),
       "a number too large"},
      {"a position out of the world",
       [] {
         Crafted c;
         // 2 to the power 33 does not fit in 32 bits and would become 0 if narrowed, a position
         // that looks fine. The range therefore has to be checked on the wide value.
         c.Byte(1).Code(0).Code(1).Bits(0, 15).Code(uint64_t(1) << 33, 12).Code(0, 12).Code(0, 12).Bits(0, 10).Code(0);
         return c.Sealed("wlghost1.C1.1.000.");
       }(),
       "a position out of range"},
      {"a lean past the bike's",
       [] {
         Crafted c;
         // The same as the smallest sound payload but for the last number, so the lean is the one
         // thing to refuse.
         c.Byte(1).Code(0).Code(1).Bits(0, 15).Code(0, 12).Code(0, 12).Code(0, 12).Bits(0, 10).Code(200);
         return c.Sealed("wlghost1.C1.1.000.");
       }(),
       "a lean out of range"},
      {"poses cut off",
       [] {
         Crafted c;
         // Five poses fit in a second, so the count passes, but the data stops after the first
         // position number. The checksum is right, so the pose reader itself has to notice the
         // end.
         c.Byte(1).Code(0).Code(5).Bits(0, 15).Code(0, 12);
         return c.Sealed("wlghost1.C1.1.000.");
       }(),
       "cut short"},
      {"data after the run", OnePose("wlghost1.C1.1.000.") + "AAAA",
       "cut short or changed: its checksum does not match"},
      {"a whole byte after the run",
       [] {
         Crafted c;
         // Up to seven zero bits at the end are ordinary padding; sixteen more make at least a
         // whole spare byte, which padding cannot explain.
         c.Byte(1).Code(0).Code(1).Bits(0, 15).Code(0, 12).Code(0, 12).Code(0, 12).Bits(0, 10).Code(0).Bits(0, 16);
         return c.Sealed("wlghost1.C1.1.000.");
       }(),
       "trailing data after the run"},
      {"a control byte", binary, "not a ghost code: it holds characters that are not plain text"},
      {"a letter outside ASCII", utf8, "not a ghost code: it holds characters that are not plain text"},
      {"a NUL", std::string("wlghost1.C1.1.000.AA\0AA", 23),
       "not a ghost code: it holds characters that are not plain text"},
      {"padding", good + "==", "not a ghost code: the data holds characters it cannot"},
      {"too long", "wlghost1.C1.1.000." + std::string(GhostCode::kMaxChars, 'A'), "too long for a ghost code"},
  };
  for (const Case& c : cases) {
    GhostCode out;
    // The result starts out filled, so the check after the failed Decode shows that it was emptied
    // and no half-read or earlier run is left in it.
    out.mode = 1;
    out.run = RiddenRun(5.0f, 1);
    EXPECT_FALSE(GhostCode::Decode(c.text, out, why)) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
    EXPECT_TRUE(out.run.path.empty() && out.run.splits.empty() && out.mode == 0) << c.what;
  }
  // The crafted ones are refused for their fault alone: the same form with sound values reads.
  GhostCode ok;
  // The two steps add up to 1000 ms, exactly the finish time, which is still allowed; the refused
  // case above is one millisecond later.
  EXPECT_TRUE(GhostCode::Decode(OnePose("wlghost1.C1.1.000.", {400, 600}), ok, why)) << why;
  EXPECT_EQ(ok.run.splits, (std::vector<float>{0.4f, 1.0f}));
}

// The race scene with the complete panel's Share and a Race a code button, both on one GhostCodes.
class GhostCodeRaceTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    WriteAsset("prefabs/ghost.json", R"({"root": {"name": "Ghost", "components": [{"type": "GhostRider"}]}})");
    // The pending code and the clipboard are not part of the scene and outlast it, so they are
    // reset here and one test's code cannot reach the next.
    GhostCode::ClearPending();
    Clipboard::SetText("");
  }
  void TearDown() override {
    GhostCode::ClearPending();
    RaceTest::TearDown();
  }
  // Loads checkpoint level 1 and runs a frame so that the components have started. Tests call it
  // once per attempt: stored values, the clipboard and a pending code carry over, and that is how
  // a code taken in one scene is raced in the next.
  bool Start() {
    const Json objects = {Label("split", "Split", false), Label("bestTime", "BestTime"), Label("status", "Status"),
                          Json::parse(R"({"name": "GhostRace", "components": [{"type": "GhostRace", "fields": {
        "ghostPrefab": "prefabs/ghost.json", "splitText": {"ref": "split"}, "bestTimeText": {"ref": "bestTime"}}}]})"),
                          Json::parse(R"({"name": "Codes", "components": [{"type": "GhostCodes", "fields": {
        "statusText": {"ref": "status"}}}]})")};
    if (!StartRace(1, 0, 0, 2, objects)) return false;
    Frames(1);
    return true;
  }
  // Looked up on every call, since a pointer kept from before another Start() would belong to the
  // old scene. It needs a Start() that succeeded, as the object is not checked for null.
  GhostRace* race() const { return FindAny("GhostRace")->GetComponent<GhostRace>(); }
  GhostCodes* codes() const { return FindAny("Codes")->GetComponent<GhostCodes>(); }
  // Null when the race has no ghost.
  GhostRider* ghost() const { return race()->ghost.get(); }
  Transform* bike() const { return gm()->vehicleTransform.get(); }
  // Moves the bike by hand, a sixtieth of a second per frame. x is held at 0, so a ghost on
  // another line is easy to tell apart, while y is left to the game.
  void Drive(double seconds, float speed) {
    for (int f = 0, n = static_cast<int>(seconds * 60 + 0.5); f < n; ++f) {
      const Vector3 p = bike()->position();
      bike()->SetPositionAndRotation(Vector3(0.0f, p.y, p.z + speed / 60.0f), Quaternion::identity());
      Frames(1);
    }
  }
  // Waits out the countdown, then drives leg seconds before each of the three gates and the
  // finish. The triggers are called directly, so the times depend on leg and not on where the bike
  // is: a leg of 2 s gives splits at 2, 4 and 6 s and a finish at 8 s.
  void RunLevel(double leg, float speed) {
    for (int f = 0; f < 400 && !race()->racing; ++f) Frames(1);
    for (const char* gate : {"Level/Waypoints/W0", "Level/Waypoints/W1", "Level/Waypoints/W2", "Level/End"}) {
      Drive(leg, speed);
      car()->OnTriggerEnter(ColliderOf(gate));
    }
  }
  // All stored values as key=value lines, so that two snapshots can be compared to show that
  // nothing was written in between.
  static std::vector<std::string> Store() {
    std::vector<Prefs::Entry> all;
    Prefs::List(all);
    std::vector<std::string> out;
    for (const Prefs::Entry& e : all) out.push_back(e.key + "=" + Prefs::ValueJson(e));
    return out;
  }
};

TEST_F(GhostCodeRaceTest, ASharedCodeIsRacedAsTheFriendsGhostAndNeverBecomesTheOwnBest) {
  ASSERT_TRUE(Start());
  codes()->Share();  // nothing stored yet
  EXPECT_EQ(codes()->status, "Level 1: no best run to share yet");
  EXPECT_EQ(Clipboard::GetText(), "");
  RunLevel(2.0, 20.0f);  // the own best: 8 s
  const std::string ownBest = Prefs::GetString("BestRunWaypoints0");
  codes()->Share();
  EXPECT_EQ(codes()->status, "Level 1: code copied, paste it to a friend");
  GhostCode shared;
  std::string why;
  ASSERT_TRUE(GhostCode::Decode(Clipboard::GetText(), shared, why)) << why;
  EXPECT_EQ(shared.mode, 1);
  EXPECT_EQ(shared.level, 0);
  EXPECT_NEAR(shared.run.time, 8.0f, 0.05f);

  // The friend's run: the same line 4 m to the side and a second faster at every gate.
  BestRun friendRun = shared.run;
  for (GhostPose& p : friendRun.path) p.position.x += 4.0f;
  // Splits of 2, 4 and 6 s become 1, 3 and 5 s, and the finish below goes from 8 s to 7 s.
  for (float& s : friendRun.splits) s -= 1.0f;
  friendRun.time -= 1.0f;
  // The path has to shrink with the time, because Encode refuses a run with more poses than its
  // time can hold.
  friendRun.path.resize(static_cast<size_t>(friendRun.time / BestRun::kSampleInterval) + 1);
  Clipboard::SetText(GhostCode::Encode(1, 0, friendRun, why));

  ASSERT_TRUE(Start());
  // Taken after Start(), so anything the scene stores while loading is not blamed on RaceCode().
  const std::vector<std::string> before = Store();
  codes()->RaceCode();
  EXPECT_EQ(codes()->status, "Level 1: racing your friend's ghost");
  EXPECT_EQ(Store(), before);  // pasting a code changes no stored value

  // RaceCode() leaves the code pending; the ghost is made from it when the race scene starts
  // again.
  ASSERT_TRUE(Start());
  ASSERT_TRUE(ghost());
  Transform* label = ghost()->transform()->Find("Label");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->gameObject()->GetComponent<TextMesh>()->text, "Friend");
  // Decoded from the clipboard again because the ghost rides the rounded poses of the code:
  // friendRun still holds the values from before that rounding, and the position is compared
  // exactly below.
  GhostCode raced;
  ASSERT_TRUE(GhostCode::Decode(Clipboard::GetText(), raced, why)) << why;
  for (int f = 0; f < 400 && !race()->racing; ++f) Frames(1);
  Drive(1.5, 20.0f);
  EXPECT_EQ(ghost()->ghostPosition, raced.run.PoseAt(ghost()->replayTime).position);
  EXPECT_NEAR(ghost()->ghostPosition.x, 4.0f, 0.05f);
  // The split is told against the friend's gate (1 s), the result against the own best.
  Drive(0.5, 20.0f);
  car()->OnTriggerEnter(ColliderOf("Level/Waypoints/W0"));
  // The bike reaches the gate after 1.5 + 0.5 = 2 s against the friend's 1 s. Measured against the
  // own best, also 2 s here, the split would show no difference.
  EXPECT_EQ(Shown("Split").back(), "+1.0 s");
  for (const char* gate : {"Level/Waypoints/W1", "Level/Waypoints/W2", "Level/End"}) {
    Drive(2.0, 20.0f);
    car()->OnTriggerEnter(ColliderOf(gate));
  }
  ASSERT_TRUE(gm()->isGameOver);
  EXPECT_FALSE(race()->newBest);  // 8 s again: the friend's 7 s is no record of the player's
  EXPECT_EQ(Prefs::GetString("BestRunWaypoints0"), ownBest);
  // Still the player's own 8 s, although the ghost on the course finished in 7 s.
  EXPECT_EQ(Shown("BestTime").back(), "Best 8.0 s");
}

TEST_F(GhostCodeRaceTest, ACodeThatDoesNotReadOrDoesNotFitChangesNothing) {
  ASSERT_TRUE(Start());
  // Gives the level a stored best run, which supplies sound poses for the codes below and is the
  // ghost to fall back on at the end.
  RunLevel(2.0, 20.0f);
  ASSERT_TRUE(Start());
  const std::vector<std::string> before = Store();
  std::string why;
  BestRun run;
  ASSERT_TRUE(BestRun::Decode(Prefs::GetString("BestRunWaypoints0"), run, why));
  struct Case {
    std::string clipboard;
    const char* status;
  } cases[] = {
      {"", "This code does not read: nothing to read: copy a ghost code first"},
      {"wlghost1.C1.8.000.AAAA", "This code does not read: cut short: part of the code is missing"},
      {GhostCode::Encode(2, 0, run, why), "This code is for racing level 1"},
      {GhostCode::Encode(1, 7, run, why), "Level 8 is not open yet"},
  };
  for (const Case& c : cases) {
    Clipboard::SetText(c.clipboard);
    codes()->RaceCode();
    EXPECT_EQ(codes()->status, c.status);
    // Looks at the level being played, the closed level and the racing level, since a refused code
    // must not wait under the level it names either.
    EXPECT_FALSE(GhostCode::PendingFor(1, 0) || GhostCode::PendingFor(1, 7) || GhostCode::PendingFor(2, 0));
  }
  EXPECT_EQ(Store(), before);
  // A code that reads but is no run of this course (three gates in 0.1 s) races the own ghost.
  BestRun impossible = run;
  // Meant to pass the checks on the code itself: the splits do not come after the finish at 0.1 s,
  // and two poses, at 0 and 0.1 s, fit the time. What is left to refuse it is the comparison with
  // the course.
  for (float& s : impossible.splits) s = 0.05f;
  impossible.time = 0.1f;
  impossible.path.resize(2);
  Clipboard::SetText(GhostCode::Encode(1, 0, impossible, why));
  codes()->RaceCode();
  // The code is accepted at this point; it is turned down when the next race starts and the run is
  // held against the course.
  ASSERT_TRUE(GhostCode::PendingFor(1, 0));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(ghost());
  // The friend's ghost carries a Label child, so its absence marks the player's own.
  EXPECT_FALSE(ghost()->transform()->Find("Label"));
  // Compares addresses: the run being raced is the own best itself, not a copy or a leftover of
  // the friend's run.
  EXPECT_EQ(race()->raced(), &race()->best());
  int lines = 0;
  // Each matching line adds one, so the check below also fails if the message is logged twice.
  for (auto& l : logs) lines += l.find("the friend's code is not a run of this course") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace wl::test
