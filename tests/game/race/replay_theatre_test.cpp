// The recorder and the theatre in the race scene: a scripted run is recorded without allocating,
// played back pose for pose, scrubbed, stepped and sped up, and watching it changes nothing stored.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/race/RaceFixture.h"
#include "game/race/replay/ReplayRecorder.h"
#include "game/race/replay/ReplayTheatre.h"
#include "platform/core/Time.h"
#include "support/AllocCount.h"

namespace wl::test {
namespace {

class ReplayTheatreTest : public RaceTest {
 protected:
  bool Start(bool ghost = false) {
    WriteAsset("prefabs/ghost.json", R"({"root": {"name": "Ghost", "components": [{"type": "GhostRider"}]}})");
    Json objects = {Panel("theatrePanel", "TheatrePanel"),
                    Json::parse(R"({"id": "rec", "name": "Recorder", "components": [{"type": "ReplayRecorder"}]})"),
                    Json::parse(R"({"name": "Theatre", "components": [{"type": "ReplayTheatre", "fields": {
          "panel": {"ref": "theatrePanel"}, "recorder": {"ref": "rec"},
          "hideWhileOpen": [{"ref": "gameplay"}, {"ref": "complete"}]}}]})")};
    // The best run's keeper, which tells the recorder when a run is the new best.
    if (ghost)
      objects.push_back(Json::parse(R"({"name": "GhostRace", "components": [{"type": "GhostRace", "fields": {
          "ghostPrefab": "prefabs/ghost.json"}}]})"));
    if (!StartRace(1, 0, 0, 2, objects)) return false;
    Frames(1);
    return true;
  }
  ReplayRecorder* recorder() const { return FindAny("Recorder")->GetComponent<ReplayRecorder>(); }
  ReplayTheatre* theatre() const { return FindAny("Theatre")->GetComponent<ReplayTheatre>(); }
  Transform* bike() const { return gm()->vehicleTransform.get(); }

  // The scripted ride: a weave along +z, leaning into it, the nose rising and falling.
  static Vector3 PathAt(double t) {
    return Vector3(static_cast<float>(6.0 * std::sin(t * 0.8)), 0.0f, static_cast<float>(7.0 + 18.0 * t));
  }
  static Quaternion TurnAt(double t) {
    return Quaternion::Euler(static_cast<float>(-4.0 * std::sin(t)), static_cast<float>(15.0 * std::cos(t * 0.8)),
                             static_cast<float>(20.0 * std::sin(t * 0.8)));
  }
  // Rides from "Go" through the three gates to the finish, keeping the pose of every tenth.
  void Ride() {
    for (int f = 0; f < 400 && !recorder()->recording; ++f) Frames(1);
    ASSERT_TRUE(recorder()->recording);
    const char* gates[] = {"Level/Waypoints/W0", "Level/Waypoints/W1", "Level/Waypoints/W2", "Level/End"};
    for (int f = 1; f <= 8 * 60; ++f) {
      const double t = f / 60.0;
      bike()->SetPositionAndRotation(PathAt(t), TurnAt(t));
      Frames(1);
      if (f % 6 == 0) truth.push_back({bike()->position(), bike()->eulerAngles()});
      if (f % 120 == 0) car()->OnTriggerEnter(ColliderOf(gates[f / 120 - 1]));
    }
  }
  std::map<std::string, std::string> Stored() const {
    std::vector<Prefs::Entry> all;
    Prefs::List(all);
    std::map<std::string, std::string> out;
    for (const auto& e : all) out[e.key] = Prefs::ValueJson(e);
    return out;
  }
  struct Truth {
    Vector3 position;
    Vector3 euler;
  };
  std::vector<Truth> truth;  // the pose at 0.1 s, 0.2 s, ... after "Go"
};

float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

TEST_F(ReplayTheatreTest, PlaysTheRecordedPosesBackAndWatchingChangesNothingStored) {
  ASSERT_TRUE(Start());
  ASSERT_NO_FATAL_FAILURE(Ride());
  ASSERT_TRUE(gm()->isGameOver);
  Seconds(ReplayRecorder::kTailSeconds + 0.2);
  EXPECT_FALSE(recorder()->recording);
  Seconds(8.0);  // the result panel's count-ups have written what they write
  const auto before = Stored();
  const bool bikeShown = gm()->vehicleObj->activeSelf();
  const int coins = DatabaseManager::instance->GetCoins();

  ReplayTheatre* th = theatre();
  th->Open();
  ASSERT_TRUE(th->open);
  EXPECT_TRUE(Active("TheatrePanel"));
  EXPECT_FALSE(Active("Gameplay"));
  EXPECT_FALSE(gm()->vehicleObj->activeSelf());  // the models stand in for the live bike
  EXPECT_TRUE(th->models()[0]->activeInHierarchy());
  ASSERT_EQ(th->models().size(), 1u);
  const Recording& rec = th->recording();
  EXPECT_GE(rec.Duration(), 8.0f + ReplayRecorder::kTailSeconds - 0.2f);
  // The gates and the finish are on the timeline, in the order they were taken.
  std::vector<float> gates;
  for (const ReplayEvent& e : rec.events)
    if (e.kind == ReplayEventKind::Gate) gates.push_back(e.time);
  ASSERT_EQ(gates.size(), 3u);
  for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(gates[k], 2.0f * static_cast<float>(k + 1), 0.02f);

  // At every sampled time the theatre shows the pose the bike had; the model stands there.
  th->TogglePlay();
  for (size_t k = 0; k < truth.size(); k += 7) {
    th->Seek(0.1f * static_cast<float>(k + 1));
    Frames(1);
    const ReplayPose p = th->ShownPose(0);
    EXPECT_LT(Vector3::Distance(p.position, truth[k].position), 1e-3f) << k;
    EXPECT_NEAR(Mathf::DeltaAngle(p.heading, truth[k].euler.y), 0.0f, 0.01f) << k;
    EXPECT_NEAR(p.lean, Signed(truth[k].euler.z), 0.01f) << k;
    EXPECT_NEAR(p.pitch, -Signed(truth[k].euler.x), 0.01f) << k;
    EXPECT_LT(Vector3::Distance(th->models()[0]->transform()->position(), truth[k].position), 1e-3f) << k;
  }
  // Scrubbing back and forth: the same time shows the same pose.
  th->Seek(5.37f);
  Frames(1);
  const ReplayPose there = th->ShownPose(0);
  th->Scrub(0.1f);
  Frames(1);
  EXPECT_GT(Vector3::Distance(th->ShownPose(0).position, there.position), 1.0f);
  th->Scrub(5.37f / th->clock().duration());
  Frames(1);
  EXPECT_EQ(th->ShownPose(0).position, there.position);
  EXPECT_EQ(th->ShownPose(0).heading, there.heading);

  // Speeds and frame steps move the clock as they say, in the game's frames.
  th->Seek(1.0f);
  th->NextCamera();  // the free camera: no slow part of the director's counts
  th->NextCamera();
  for (int step = 0; step < 6; ++step) th->StepForward();
  Frames(1);
  EXPECT_EQ(th->clock().ticks(), ReplayClock::kTicksPerSecond + ReplayClock::kTicksPerSecond / 10);
  th->Slower();
  th->Slower();  // 0.25x
  th->TogglePlay();
  const int64_t from = th->clock().ticks();
  Frames(60);
  EXPECT_EQ(th->clock().ticks() - from, ReplayClock::kTicksPerSecond / 4);
  th->Faster();
  th->Faster();
  th->Faster();  // 2x
  const int64_t from2 = th->clock().ticks();
  Frames(60);
  EXPECT_EQ(th->clock().ticks() - from2, 2 * ReplayClock::kTicksPerSecond);
  // Gate jumps land on the gates.
  th->Seek(0.0f);
  th->NextGate();
  EXPECT_FLOAT_EQ(th->clock().seconds(), gates[0]);
  th->NextGate();
  EXPECT_FLOAT_EQ(th->clock().seconds(), gates[1]);
  th->PreviousGate();
  EXPECT_FLOAT_EQ(th->clock().seconds(), gates[0]);
  Frames(30);

  th->Close();
  Frames(1);
  EXPECT_FALSE(th->open);
  EXPECT_FALSE(Active("TheatrePanel"));
  EXPECT_EQ(gm()->vehicleObj->activeSelf(), bikeShown);
  EXPECT_TRUE(Active("Complete"));
  EXPECT_EQ(DatabaseManager::instance->GetCoins(), coins);
  EXPECT_EQ(Stored(), before);
}

TEST_F(ReplayTheatreTest, RecordingAllocatesNothingPerFrame) {
  ASSERT_TRUE(Start());
  for (int f = 0; f < 400 && !recorder()->recording; ++f) Frames(1);
  ASSERT_TRUE(recorder()->recording);
  Seconds(1.5);                             // past the timer's start
  EngineEvents::Get().textChanged.clear();  // the fixture's own record of the labels allocates
  const long long before = alloc::count.load();
  for (int f = 0; f < 180; ++f) {
    bike()->SetPositionAndRotation(PathAt(f / 60.0), TurnAt(f / 60.0));
    Frames(1);
  }
  EXPECT_EQ(alloc::count.load() - before, 0);
  EXPECT_NEAR(recorder()->recordedSeconds, 4.5f, 0.2f);
}

TEST_F(ReplayTheatreTest, AFloodOfContactsNeverPushesTheGatesOffTheTimeline) {
  ASSERT_TRUE(Start());
  for (int f = 0; f < 400 && !recorder()->recording; ++f) Frames(1);
  Seconds(0.5);
  car()->OnTriggerEnter(ColliderOf("Level/Waypoints/W0"));
  for (int k = 0; k < 2 * static_cast<int>(Recording::kMaxEvents); ++k) recorder()->Contact(0);
  Seconds(0.5);
  Recording rec;
  ASSERT_TRUE(recorder()->Snapshot(rec));
  EXPECT_EQ(rec.events.size(), Recording::kMaxEvents);
  ASSERT_EQ(rec.events.front().kind, ReplayEventKind::Gate);
  EXPECT_NEAR(rec.events.front().time, 0.5f, 0.02f);
}

TEST_F(ReplayTheatreTest, NothingToWatchBeforeGoAndAFailedRunCanBeWatched) {
  ASSERT_TRUE(Start());
  theatre()->Open();
  EXPECT_FALSE(theatre()->open);  // nothing recorded yet
  for (int f = 0; f < 400 && !recorder()->recording; ++f) Frames(1);
  Seconds(2.0);
  gm()->MissionFail();
  Seconds(ReplayRecorder::kTailSeconds + 0.5);
  EXPECT_FALSE(recorder()->recording);
  theatre()->Open();
  ASSERT_TRUE(theatre()->open);
  EXPECT_EQ(theatre()->recording().outcome, ReplayOutcome::Failed);
}

TEST_F(ReplayTheatreTest, ANewBestKeepsItsRecordingAndTheLevelScreenPlaysIt) {
  ASSERT_TRUE(Start(true));
  ASSERT_NO_FATAL_FAILURE(Ride());
  Seconds(ReplayRecorder::kTailSeconds + 0.2);
  ASSERT_TRUE(std::filesystem::exists(ReplayRecorder::BestFile(1, 0)));
  Recording best;
  ASSERT_TRUE(ReplayRecorder::LoadBest(1, 0, 0, best));
  EXPECT_EQ(best.riders.size(), 1u);
  EXPECT_NEAR(best.PoseAt(0, 0.5f).position.z, truth[4].position.z, 0.01f);
  // The level screen's request: the scene opens straight into the theatre on it.
  ReplayTheatre::RequestBest();
  ASSERT_TRUE(Start(true));
  ASSERT_TRUE(theatre()->open);
  EXPECT_NEAR(theatre()->recording().Duration(), best.Duration(), 1e-4f);
  EXPECT_FALSE(ReplayTheatre::BestRequested());
}

TEST_F(ReplayTheatreTest, AnOldSaveShowsItsBestRunsPathAndADamagedRecordingIsToldOnce) {
  BestRun run;
  run.time = 3.05f;
  run.splits = {1.0f, 2.0f};
  for (int k = 0; k <= 30; ++k) run.path.push_back({Vector3(0.0f, 0.2f, 2.0f * static_cast<float>(k)), 0.0f, 5.0f});
  Prefs::SetString("BestRunWaypoints4", run.Encode());
  struct Case {
    const char* what;
    const char* file;  // null: none written
    bool warns;
  } cases[] = {
      {"an old save", nullptr, false}, {"a damaged recording", "not a recording", true}, {"another level's", "", true}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_ / "replays");
    if (c.file) {
      std::filesystem::create_directories(dir_ / "replays");
      std::string text = c.file;
      if (text.empty()) {  // a good recording, of level 5
        Recording other;
        ReplayRecorder::FromBestRun(run, 1, 5, 0, other);
        text = other.Encode();
      }
      std::ofstream(ReplayRecorder::BestFile(1, 4)) << text;
    }
    logs.clear();
    Recording out;
    ASSERT_TRUE(ReplayRecorder::LoadBest(1, 4, 3, out)) << c.what;
    ASSERT_EQ(out.riders.size(), 1u);
    EXPECT_EQ(out.riders[0].vehicle, 3);
    EXPECT_EQ(out.samples(), 31u);
    EXPECT_NEAR(out.PoseAt(0, 1.5f).position.z, 30.0f, 0.02f) << c.what;
    ASSERT_EQ(out.events.size(), 3u);
    EXPECT_EQ(out.events[1].kind, ReplayEventKind::Gate);
    EXPECT_FLOAT_EQ(out.events[1].time, 2.0f);
    EXPECT_EQ(out.events[2].kind, ReplayEventKind::Finish);
    int warnings = 0;
    for (const auto& l : logs) warnings += l.find("cannot be read") != std::string::npos;
    EXPECT_EQ(warnings, c.warns ? 1 : 0) << c.what;
  }
  Recording none;
  EXPECT_FALSE(ReplayRecorder::LoadBest(1, 6, 0, none));  // nothing stored
  EXPECT_FALSE(ReplayRecorder::LoadBest(0, 4, 0, none));  // free ride keeps no best
}

}  // namespace
}  // namespace wl::test
