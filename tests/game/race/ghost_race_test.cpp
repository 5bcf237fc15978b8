// The best run: its stored form (round trip, size, damaged text), and in the race scene the record
// of a run, the ghost that replays it, the splits, the result panel and the missed-gate notice.
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "game/race/RaceFixture.h"
#include "game/race/ghost/BestRun.h"
#include "game/race/ghost/GhostRace.h"
#include "game/race/ghost/GhostRider.h"
#include "game/race/hud/HudPalette.h"
#include "game/race/hud/MissedGate.h"
#include "platform/core/Time.h"
#include "platform/ui/ImGuiLayer.h"
#include "support/AllocCount.h"

namespace wl::test {
namespace {

BestRun SampleRun(size_t samples, size_t splits) {
  BestRun r;
  r.time = static_cast<float>(samples) * BestRun::kSampleInterval + 0.37f;
  for (size_t k = 0; k < splits; ++k)
    r.splits.push_back(r.time * static_cast<float>(k + 1) / static_cast<float>(splits + 1));
  for (size_t k = 0; k < samples; ++k) {
    const float t = static_cast<float>(k) * 0.1f;
    r.path.push_back({Vector3(30.0f * std::sin(t * 0.2f), 0.4f + 0.1f * std::sin(t), 25.0f * t),
                      std::fmod(20.0f * t, 360.0f), std::fmod(t * 7.0f, 60.0f) - 30.0f});
  }
  return r;
}

TEST(BestRunTest, RoundTripKeepsPosesWithinTheirQuantumAndJumpsStayWhole) {
  BestRun r = SampleRun(300, 6);
  r.path[150].position += Vector3(900.0f, 0.0f, -700.0f);  // a reset: farther than a step can say
  BestRun back;
  std::string why;
  ASSERT_TRUE(BestRun::Decode(r.Encode(), back, why)) << why;
  EXPECT_NEAR(back.time, r.time, 0.001f);
  ASSERT_EQ(back.splits.size(), r.splits.size());
  for (size_t k = 0; k < r.splits.size(); ++k) EXPECT_NEAR(back.splits[k], r.splits[k], 0.001f);
  ASSERT_EQ(back.path.size(), r.path.size());
  for (size_t k = 0; k < r.path.size(); ++k) {
    EXPECT_NEAR((back.path[k].position - r.path[k].position).magnitude(), 0.0f, 0.01f) << k;
    EXPECT_NEAR(Mathf::DeltaAngle(back.path[k].heading, r.path[k].heading), 0.0f, 0.01f) << k;
    EXPECT_NEAR(back.path[k].lean, r.path[k].lean, 0.26f) << k;
  }
  // Between samples the pose blends; before the start and after the end it holds.
  const GhostPose mid = back.PoseAt(1.25f);
  EXPECT_NEAR(mid.position.z, (back.path[12].position.z + back.path[13].position.z) / 2, 1e-3f);
  EXPECT_EQ(back.PoseAt(-1.0f).position, back.path.front().position);
  EXPECT_EQ(back.PoseAt(1e4f).position, back.path.back().position);
}

TEST(BestRunTest, FortyOfTheLongestRunsStayUnderAMegabyte) {
  const BestRun longest = SampleRun(BestRun::kMaxSamples + 500, BestRun::kMaxSplits + 10);
  const std::string text = longest.Encode();
  EXPECT_LT(40 * text.size(), 1000000u) << text.size();
  BestRun back;
  std::string why;
  ASSERT_TRUE(BestRun::Decode(text, back, why)) << why;
  EXPECT_EQ(back.path.size(), BestRun::kMaxSamples);
  EXPECT_EQ(back.splits.size(), BestRun::kMaxSplits);
}

TEST(BestRunTest, DamagedTextIsRefusedWithItsReason) {
  const std::string good = SampleRun(40, 3).Encode();
  std::string flipped = good;
  flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
  std::string hex = good;
  hex[5] = '*';
  struct Case {
    const char* what;
    std::string text;
    const char* why;
  } cases[] = {
      {"empty", "", "empty"},
      {"not base64", hex, "not base64"},
      {"cut short", good.substr(0, good.size() - 8), "checksum mismatch"},
      {"one character changed", flipped, "checksum mismatch"},
      {"a few bytes", "AAAA", "too short"},
      {"hand-written", "my best run", "not base64"},
  };
  for (const Case& c : cases) {
    BestRun out = SampleRun(5, 1);
    std::string why;
    EXPECT_FALSE(BestRun::Decode(c.text, out, why)) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
    EXPECT_TRUE(out.path.empty() && out.splits.empty()) << c.what;
  }
}

// Hand-made stored forms with a valid checksum: what a crafted save holds.
struct Crafted {
  std::string bytes;
  Crafted& Put(int64_t v, int n) {
    for (int k = 0; k < n; ++k) bytes += char((uint64_t(v) >> (8 * k)) & 0xff);
    return *this;
  }
  // A run of `samples` poses (heading and lean zero); each pose is written by `pose`.
  template <class F>
  static std::string Run(int samples, F pose) {
    Crafted c;
    c.Put(1, 1).Put(10000, 4).Put(0, 1).Put(samples, 2);
    for (int k = 0; k < samples; ++k) {
      pose(c, k);
      c.Put(0, 2).Put(0, 1);
    }
    return c.Sealed();
  }
  std::string Sealed() const {
    uint32_t h = 2166136261u;
    for (char ch : bytes) h = (h ^ uint8_t(ch)) * 16777619u;
    std::string b = bytes;
    for (int k = 0; k < 4; ++k) b += char((h >> (8 * k)) & 0xff);
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < b.size(); i += 3) {
      uint32_t v = uint32_t(uint8_t(b[i])) << 16;
      if (i + 1 < b.size()) v |= uint32_t(uint8_t(b[i + 1])) << 8;
      if (i + 2 < b.size()) v |= uint8_t(b[i + 2]);
      for (size_t s = 0; s < 4; ++s) out += i + s <= b.size() ? abc[(v >> (18 - 6 * s)) & 63] : '=';
    }
    return out;
  }
};

TEST(BestRunTest, PositionsBeyondWhatTheEncoderWritesAreRefused) {
  auto whole = [](Crafted& c, int64_t x) { c.Put(x, 4).Put(0, 4).Put(0, 4); };
  auto step = [](Crafted& c, int64_t dx) { c.Put(dx, 2).Put(0, 2).Put(0, 2); };
  struct Case {
    const char* what;
    std::string text;
    const char* why;  // nullptr: accepted
  } cases[] = {
      {"the encoder's own limit",
       BestRun{1.0f, {}, {{Vector3(2e7f, 0, 0), 0, 0}, {Vector3(2e7f, 0, 0), 0, 0}}}.Encode(), nullptr},
      {"a whole position past the limit", Crafted::Run(1, [&](Crafted& c, int) { whole(c, 2000000000); }),
       "position out of range"},
      // Summed in 32 bits this wraps (undefined behaviour) before any check could see it.
      {"steps past the int limit",
       Crafted::Run(3,
                    [&](Crafted& c, int k) {
                      if (k == 0) return whole(c, 2147483000);
                      step(c, 32767);
                    }),
       "position out of range"},
      {"steps past the limit",
       Crafted::Run(2,
                    [&](Crafted& c, int k) {
                      if (k == 0) return whole(c, 1000000000);
                      step(c, 1);
                    }),
       "position out of range"},
      {"steps past the limit from below",
       Crafted::Run(2,
                    [&](Crafted& c, int k) {
                      if (k == 0) return whole(c, -1000000000);
                      step(c, -32767);
                    }),
       "position out of range"},
      {"more jumps than the encoder writes",
       Crafted::Run(BestRun::kMaxJumps + 2,
                    [&](Crafted& c, int k) {
                      if (k > 0) c.Put(-32768, 2);
                      whole(c, k);
                    }),
       "too many jumps"},
  };
  for (const Case& c : cases) {
    BestRun out;
    std::string why;
    EXPECT_EQ(BestRun::Decode(c.text, out, why), c.why == nullptr) << c.what << ": " << why;
    if (c.why) {
      EXPECT_EQ(why, c.why) << c.what;
    }
  }
}

// Courses of 100 m legs: at the fastest speed a leg takes at least 0.5 s. A lap ends where it began.
TEST(BestRunTest, ARunFasterThanTheCourseAllowsOrWithTheWrongSplitsDoesNotFit) {
  const CourseLine all{Vector3(0, 0, 0), {Vector3(0, 0, 100), Vector3(0, 0, 200)}, Vector3(0, 0, 300), true};
  const CourseLine lap{Vector3(0, 0, 0), {Vector3(0, 0, 100), Vector3(0, 0, 200)}, Vector3(0, 0, 0), false};
  const CourseLine unknown{Vector3(0, 0, 0), {}, Vector3(0, 0, 300), false};
  struct Case {
    const char* what;
    const CourseLine& course;
    BestRun run;
    bool fits;
  } cases[] = {
      {"a real run", all, {30.0f, {10.0f, 20.0f}, {}}, true},
      {"at the limit", all, {1.5f, {0.5f, 1.0f}, {}}, true},
      {"a record of 1 ms", all, {0.001f, {0.0005f, 0.0008f}, {}}, false},
      {"a split too fast", all, {30.0f, {0.1f, 20.0f}, {}}, false},
      {"a gate missing", all, {30.0f, {10.0f}, {}}, false},
      {"no splits at all", all, {30.0f, {}, {}}, false},
      {"more splits than gates", lap, {30.0f, {10.0f, 20.0f, 25.0f}, {}}, false},
      // Where a run may split at fewer gates, its finish needs only the line through those.
      {"fewer splits where allowed", lap, {1.0f, {0.5f}, {}}, true},
      {"too fast through fewer", lap, {0.9f, {0.5f}, {}}, false},
      // Gates of unknown order (a broken chain) bind only the time, start to finish.
      {"gates unknown", unknown, {1.5f, {0.1f, 0.2f, 0.3f}, {}}, true},
      {"gates unknown, too fast", unknown, {1.4f, {}, {}}, false},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(c.run.FitsCourse(c.course, why), c.fits) << c.what << ": " << why;
    EXPECT_EQ(why.empty(), c.fits) << c.what;
  }
  EXPECT_FLOAT_EQ(BestRun::LeastTime(all, 0), 1.5f);  // every gate, whatever was passed
  EXPECT_FLOAT_EQ(BestRun::LeastTime(lap, 2), 2.0f);
}

// Random damage to the stored text: every mutation is refused or decodes to something sane.
TEST(BestRunTest, RandomlyDamagedTextNeverCrashesTheReader) {
  const std::string good = SampleRun(120, 5).Encode();
  std::mt19937 rng(1234);
  int refused = 0;
  for (int n = 0; n < 3000; ++n) {
    std::string t = good;
    switch (n % 4) {
      case 0: t[rng() % t.size()] = static_cast<char>(rng() % 256); break;
      case 1: t.resize(rng() % t.size()); break;
      case 2: t.insert(rng() % t.size(), 1, "ABab+/="[rng() % 7]); break;
      default:
        for (int k = 0; k < 5; ++k) t[rng() % t.size()] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[rng() % 26];
    }
    BestRun out;
    std::string why;
    if (!BestRun::Decode(t, out, why)) {
      ++refused;
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_LE(out.path.size(), BestRun::kMaxSamples);
    EXPECT_GT(out.time, 0.0f);
  }
  EXPECT_GT(refused, 2900);
}

class GhostRaceTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    WriteAsset("prefabs/ghost.json", R"({"root": {"name": "Ghost", "components": [{"type": "GhostRider"}]}})");
  }
  bool Start(int mode = 1) {
    const Json objects = {Label("split", "Split", false),
                          Label("runTime", "RunTime"),
                          Label("bestTime", "BestTime"),
                          Label("bestDiff", "BestDiff"),
                          Panel("newBest", "NewBest"),
                          Panel("missed", "Missed"),
                          Json::parse(R"({"name": "GhostRace", "components": [{"type": "GhostRace", "fields": {
        "ghostPrefab": "prefabs/ghost.json", "splitText": {"ref": "split"}, "runTimeText": {"ref": "runTime"},
        "bestTimeText": {"ref": "bestTime"}, "bestDiffText": {"ref": "bestDiff"}, "newBestMark": {"ref": "newBest"}}}]})"),
                          Json::parse(R"({"name": "MissedGate", "components": [{"type": "MissedGate",
        "fields": {"notice": {"ref": "missed"}}}]})")};
    if (!StartRace(mode, 0, 0, 2, objects)) return false;
    Frames(1);  // the components' Start
    return true;
  }
  GhostRace* race() const {
    GameObject* g = FindAny("GhostRace");
    return g ? g->GetComponent<GhostRace>() : nullptr;
  }
  GhostRider* ghost() const { return race() ? race()->ghost.get() : nullptr; }
  // The store's acknowledgements, kept by the fixture: the listener outlives the test body.
  std::vector<std::string> acks_;
  Transform* bike() const { return gm()->vehicleTransform.get(); }
  // From the scene load to the frame of "Go".
  void ToGo() {
    for (int f = 0; f < 400 && !race()->racing; ++f) Frames(1);
    ASSERT_TRUE(race()->racing);
  }
  // Drives the bike along +z at speed metres a second for the given time, a frame at a time.
  void Drive(double seconds, float speed, float x = 0.0f) {
    for (int f = 0, n = static_cast<int>(seconds * 60 + 0.5); f < n; ++f) {
      Vector3 p = bike()->position();
      bike()->SetPositionAndRotation(Vector3(x, p.y, p.z + speed / 60.0f), Quaternion::identity());
      Frames(1);
    }
  }
  // A whole checkpoint run: each gate after `leg` seconds of driving, then the finish.
  void RunLevel(double leg, float speed) {
    ToGo();
    for (const char* gate : {"Level/Waypoints/W0", "Level/Waypoints/W1", "Level/Waypoints/W2"}) {
      Drive(leg, speed);
      car()->OnTriggerEnter(ColliderOf(gate));
    }
    Drive(leg, speed);
    car()->OnTriggerEnter(ColliderOf("Level/End"));
  }
};

TEST_F(GhostRaceTest, AFirstRunIsStoredWithItsSplitsAndAGhostReplaysItNextTime) {
  ASSERT_TRUE(Start());
  EXPECT_FALSE(ghost());  // nothing to race yet
  std::vector<std::string>& acks = acks_;
  EngineEvents::Get().prefWritten.push_back(
      [this](const std::string& k, const char*, const std::string&) { acks_.push_back(k); });
  RunLevel(2.0, 20.0f);
  ASSERT_TRUE(gm()->isGameOver);
  // Stored with the unlock, in one commit, after it.
  const auto stored_at = std::find(acks.begin(), acks.end(), "BestRunWaypoints0");
  ASSERT_NE(stored_at, acks.end());
  ASSERT_NE(stored_at, acks.begin());
  EXPECT_EQ(*(stored_at - 1), "LevelsUnlockedWaypoints");
  BestRun stored;
  std::string why;
  ASSERT_TRUE(BestRun::Decode(Prefs::GetString("BestRunWaypoints0"), stored, why)) << why;
  // The best time has its own key, written with the best run.
  EXPECT_NE(std::find(acks.begin(), acks.end(), "BestTimeWaypoints0"), acks.end());
  EXPECT_FLOAT_EQ(Prefs::GetFloat("BestTimeWaypoints0"), stored.time);
  ASSERT_EQ(stored.splits.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(stored.splits[static_cast<size_t>(k)], 2.0f * (k + 1), 0.05f) << k;
  EXPECT_NEAR(stored.time, 8.0f, 0.05f);
  EXPECT_NEAR(stored.path.size(), 81u, 1u);
  // The bike moved 20 m a second along z from the start at (5, 0, 7): x is the driven line 0.
  EXPECT_NEAR(stored.PoseAt(4.0f).position.z, 7.0f + 80.0f, 0.5f);
  EXPECT_EQ(Shown("RunTime"), (std::vector<std::string>{"Time 8.0 s"}));
  EXPECT_EQ(Shown("BestTime"), (std::vector<std::string>{"Best 8.0 s"}));
  EXPECT_TRUE(Shown("BestDiff").empty());
  EXPECT_TRUE(Active("NewBest"));

  // The next attempt: the ghost waits at the start, then rides the stored path in step with the clock.
  ASSERT_TRUE(Start());
  ASSERT_TRUE(ghost());
  EXPECT_EQ(ghost()->ghostPosition, stored.PoseAt(0.0f).position);
  ToGo();
  Drive(1.5, 15.0f);
  EXPECT_NEAR(ghost()->replayTime, race()->runTime, 1e-6f);
  EXPECT_EQ(ghost()->ghostPosition, stored.PoseAt(ghost()->replayTime).position);
  EXPECT_EQ(ghost()->transform()->position(), ghost()->ghostPosition);
  // Paused, the ghost stands still with the race clock.
  const Vector3 before = ghost()->ghostPosition;
  gm()->Pause();
  Seconds(1.0);
  EXPECT_EQ(ghost()->ghostPosition, before);
  gm()->Resume();
  // Half a second slower to the first gate: "+0.5 s" in red, gone after its time.
  Drive(1.0, 15.0f);
  car()->OnTriggerEnter(ColliderOf("Level/Waypoints/W0"));
  EXPECT_EQ(Shown("Split"), (std::vector<std::string>{"+0.5 s"}));
  EXPECT_TRUE(Active("Split"));
  EXPECT_EQ(FindAny("Split")->GetComponent<Text>()->color, race()->behindColor);
  Seconds(2.6);
  EXPECT_FALSE(Active("Split"));
  // A slower finish leaves the stored run alone and shows the difference.
  acks.clear();
  for (const char* gate : {"Level/Waypoints/W1", "Level/Waypoints/W2", "Level/End"}) {
    Drive(2.0, 15.0f);
    car()->OnTriggerEnter(ColliderOf(gate));
  }
  ASSERT_TRUE(gm()->isGameOver);
  EXPECT_EQ(std::count(acks.begin(), acks.end(), "BestRunWaypoints0"), 0);
  EXPECT_EQ(Shown("BestTime"), (std::vector<std::string>{"Best 8.0 s"}));
  ASSERT_EQ(Shown("BestDiff").size(), 1u);
  EXPECT_EQ(Shown("BestDiff")[0][0], '+');
  EXPECT_FALSE(Active("NewBest"));
  EXPECT_FALSE(ghost()->gameObject()->activeSelf());  // gone with the race end
}

TEST_F(GhostRaceTest, TheSameSavedRunGivesTheSameGhostPosesAndAFasterRunReplacesIt) {
  ASSERT_TRUE(Start());
  RunLevel(2.0, 20.0f);
  std::vector<Vector3> poses[2];
  for (auto& run : poses) {
    ASSERT_TRUE(Start());
    ToGo();
    for (int k = 0; k < 10; ++k) {
      Drive(0.37, 10.0f);
      run.push_back(ghost()->ghostPosition);
    }
  }
  EXPECT_EQ(poses[0], poses[1]);
  ASSERT_TRUE(Start());
  RunLevel(1.5, 10.0f);  // short of the finish's own trigger until the last leg
  EXPECT_EQ(Shown("BestDiff"), (std::vector<std::string>{"-2.0 s"}));
  EXPECT_EQ(FindAny("BestDiff")->GetComponent<Text>()->color, race()->aheadColor);
  EXPECT_TRUE(Active("NewBest"));
  BestRun stored;
  std::string why;
  ASSERT_TRUE(BestRun::Decode(Prefs::GetString("BestRunWaypoints0"), stored, why)) << why;
  EXPECT_NEAR(stored.time, 6.0f, 0.05f);
}

TEST_F(GhostRaceTest, TheBestRunSurvivesARestartOfTheGame) {
  std::string error;
  ASSERT_TRUE(Prefs::Open((dir_ / "save").string(), error)) << error;
  ASSERT_TRUE(Start());
  RunLevel(2.0, 20.0f);
  const std::string stored = Prefs::GetString("BestRunWaypoints0");
  ASSERT_FALSE(stored.empty());
  Engine::Get().Shutdown();
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open((dir_ / "save").string(), error)) << error;
  Engine::Get().Init(EngineConfig{});
  EXPECT_EQ(Prefs::GetString("BestRunWaypoints0"), stored);
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ghost());
  EXPECT_NEAR(race()->bestTime, 8.0f, 0.05f);
}

TEST_F(GhostRaceTest, ADamagedBestRunIsDroppedWithOneLineAndTheGhostSettingIsHonoured) {
  Prefs::SetString("BestRunWaypoints0", "not a best run");
  ASSERT_TRUE(Start());
  EXPECT_FALSE(ghost());
  int lines = 0;
  for (auto& l : logs) lines += l.find("BestRunWaypoints0 cannot be read") != std::string::npos;
  EXPECT_EQ(lines, 1);
  RunLevel(2.0, 20.0f);
  EXPECT_TRUE(Active("NewBest"));
  BestRun stored;
  std::string why;
  EXPECT_TRUE(BestRun::Decode(Prefs::GetString("BestRunWaypoints0"), stored, why)) << why;
  // Ghosts off: no ghost, the splits still show.
  Prefs::SetInt(PrefKeys::Ghosts, 0);
  ASSERT_TRUE(Start());
  EXPECT_FALSE(ghost());
  ToGo();
  Drive(1.5, 20.0f);
  car()->OnTriggerEnter(ColliderOf("Level/Waypoints/W0"));
  EXPECT_EQ(Shown("Split"), (std::vector<std::string>{"-0.5 s"}));
}

// Impossible records with valid checksums would never be beaten: each is dropped with one line and
// the next finish stores a real run.
TEST_F(GhostRaceTest, AnImpossibleRecordIsDroppedAndTheNextFinishReplacesIt) {
  BestRun record = SampleRun(5, 3);
  record.time = 0.001f;
  record.splits = {0.0002f, 0.0004f, 0.0006f};
  Prefs::SetString("BestRunWaypoints0", record.Encode());
  Prefs::SetFloat("BestTimeWaypoints0", 1e-30f);
  ASSERT_TRUE(Start());
  EXPECT_FALSE(ghost());
  EXPECT_EQ(race()->bestTime, 0.0f);
  int lines = 0;
  for (auto& l : logs)
    lines += l.find("BestRunWaypoints0 cannot be read (split 1 faster than the course allows)") != std::string::npos ||
             l.find("BestTimeWaypoints0 is left out (1e-30 s, faster than") != std::string::npos;
  EXPECT_EQ(lines, 2) << ::testing::PrintToString(logs);
  RunLevel(2.0, 20.0f);
  EXPECT_TRUE(Active("NewBest"));
  EXPECT_NEAR(Prefs::GetFloat("BestTimeWaypoints0"), 8.0f, 0.05f);
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ghost());
  EXPECT_NEAR(race()->bestTime, 8.0f, 0.05f);
}

// A checkpoint chain with a link missing says nothing of the order of its gates: a real run on
// such a level is still kept.
TEST_F(GhostRaceTest, ARunOnALevelWhoseChainIsBrokenIsKept) {
  // The link from one gate to the gate w2 is cut.
  std::ifstream in(dir_ / "prefabs/level.json");
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in);
  int cut = 0;
  std::function<void(nlohmann::ordered_json&)> walk = [&](nlohmann::ordered_json& j) {
    if (j.is_object() && j.value("type", "") == "WaypointScript" && j.contains("fields") &&
        j["fields"].value("nextWaypoint", nlohmann::ordered_json::object()).value("ref", "") == "w2") {
      j.erase("fields");
      ++cut;
    }
    if (j.is_structured())
      for (auto& child : j) walk(child);
  };
  walk(doc);
  ASSERT_EQ(cut, 1);
  WriteAsset("prefabs/level.json", doc.dump());
  Prefab::ClearCache();
  ASSERT_TRUE(Start());
  RunLevel(2.0, 20.0f);
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ghost());
  EXPECT_NEAR(race()->bestTime, 8.0f, 0.05f);
  for (auto& l : logs) EXPECT_EQ(l.find("cannot be read"), std::string::npos) << l;
}

TEST_F(GhostRaceTest, RecordingAndReplayingAllocateNothingPerFrame) {
  ASSERT_TRUE(Start());
  RunLevel(2.0, 20.0f);
  ASSERT_TRUE(Start());
  ToGo();
  Drive(1.5, 20.0f);                        // past the timer's start
  EngineEvents::Get().textChanged.clear();  // the fixture's own record of the labels allocates
  const long long before = alloc::count.load();
  Drive(3.0, 20.0f);
  EXPECT_EQ(alloc::count.load() - before, 0);
  EXPECT_TRUE(ghost());
}

// Gates along +z every 20 m from z = 20, each facing along the course; the finish at z = 80.
TEST_F(GhostRaceTest, MissingAGateIsToldAtOnceAndTheArrowPulsesUntilTheBikeTurnsBack) {
  Prefab::ClearCache();
  WriteAsset("prefabs/level.json", R"({"root": {"name": "Level", "components": [{"type": "LevelInfo", "fields": {
      "vehiclePos": {"ref": "start"}, "waypoints": {"ref": "wps"}, "endPoint": {"ref": "end"},
      "cameraEndPos": {"ref": "start"}, "vehicleEndPos": {"ref": "start"}, "levelTime": 100}}],
    "children": [{"id": "start", "name": "Start"},
      {"id": "wps", "name": "Waypoints", "children": [
        {"id": "w0", "name": "W0", "tag": "Waypoint", "position": [0, 0, 20], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
          {"type": "WaypointScript", "fields": {"nextWaypoint": {"ref": "w1"}}}]},
        {"id": "w1", "name": "W1", "tag": "Waypoint", "position": [0, 0, 40], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
          {"type": "WaypointScript", "fields": {"nextWaypoint": {"ref": "w2"}}}]},
        {"id": "w2", "name": "W2", "tag": "Waypoint", "position": [0, 0, 60], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}]},
      {"id": "end", "name": "End", "tag": "EndPoint", "position": [0, 0, 80], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}]}})");
  // A correct run: the bike takes every gate through its trigger; never a notice.
  ASSERT_TRUE(Start());
  ToGo();
  for (int k = 0; k < 7; ++k) {
    Drive(0.5, 20.0f);
    EXPECT_FALSE(Active("Missed")) << k;
  }
  EXPECT_EQ(gm()->checkPointCounter, 3);

  // Through the second gate with the first one not taken: told in the same second.
  ASSERT_TRUE(Start());
  MissedGate* mg = FindAny("MissedGate")->GetComponent<MissedGate>();
  ToGo();
  const Vector3 rest = car()->arrow->localScale();
  Drive(1.9, 20.0f, 3.0f);  // z 38, past W0's trigger
  EXPECT_FALSE(Active("Missed"));
  EXPECT_EQ(gm()->checkPointCounter, 0);
  Drive(0.2, 20.0f, 3.0f);  // z 42: through W1's opening
  EXPECT_TRUE(Active("Missed"));
  EXPECT_TRUE(mg->gateMissed);
  // The arrow pulses while the bike heads on.
  float largest = 0.0f;
  for (int f = 0; f < 30; ++f) {
    Drive(1.0 / 60, 20.0f, 3.0f);
    largest = std::max(largest, car()->arrow->localScale().x);
  }
  EXPECT_GT(largest, rest.x * 1.2f);
  // Turned round towards the first gate: the pulse stops, the notice goes after its minimum time.
  bike()->SetPositionAndRotation(bike()->position(), Quaternion::Euler(0, 180, 0));
  Frames(1);
  EXPECT_FALSE(mg->gateMissed);
  EXPECT_EQ(car()->arrow->localScale(), rest);
  Seconds(2.0);
  EXPECT_FALSE(Active("Missed"));

  // Beside the first gate and on: told once the gate is 30 m behind.
  ASSERT_TRUE(Start());
  ToGo();
  Drive(2.4, 20.0f, 15.0f);  // z 48: 28 m past W0, beside it
  EXPECT_FALSE(Active("Missed"));
  Drive(0.2, 20.0f, 15.0f);  // z 52
  EXPECT_TRUE(Active("Missed"));
}

}  // namespace
}  // namespace wl::test

namespace wl::test {
namespace {

// The colour-blind-safe palette: blue and orange, and a shape before the sign, so a split reads
// without telling red from green.
TEST_F(GhostRaceTest, TheSafePaletteGivesSplitsAShapeAndColoursThatStayApart) {
  Prefs::SetInt(PrefKeys::Palette, 1);
  ASSERT_TRUE(Start());
  RunLevel(2.0, 20.0f);
  ASSERT_TRUE(Start());
  EXPECT_EQ(race()->aheadColor, hud_palette::kSafeAhead);
  EXPECT_EQ(race()->behindColor, hud_palette::kSafeBehind);
  ToGo();
  Drive(2.5, 16.0f);
  car()->OnTriggerEnter(ColliderOf("Level/Waypoints/W0"));
  EXPECT_EQ(Shown("Split").back(), "\u25b2 +0.5 s");
  EXPECT_EQ(FindAny("Split")->GetComponent<Text>()->color, hud_palette::kSafeBehind);
  Drive(1.0, 16.0f);
  car()->OnTriggerEnter(ColliderOf("Level/Waypoints/W1"));
  EXPECT_EQ(Shown("Split").back(), "\u25bc -0.5 s");
  EXPECT_EQ(FindAny("Split")->GetComponent<Text>()->color, hud_palette::kSafeAhead);
  Drive(2.5, 16.0f);
  car()->OnTriggerEnter(ColliderOf("Level/Waypoints/W2"));
  EXPECT_EQ(Shown("Split").back(), "= 0.0 s");
  Drive(2.5, 16.0f);
  car()->OnTriggerEnter(ColliderOf("Level/End"));
  EXPECT_EQ(Shown("BestDiff").back(), "\u25b2 +0.5 s");
  // The shapes are in the font: none draws as the fall-back '?'.
  for (unsigned int triangle : {0x25B2u, 0x25BCu}) EXPECT_TRUE(ImGuiLayer::HasGlyph(triangle)) << triangle;
}

}  // namespace
}  // namespace wl::test
