// Medals: the generated table against the autopilot's times, the rules of a medal and of its
// stored form, the result panel's line, and in the race scene the medal written in the outcome's
// batch and never lowered.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/race/RaceFixture.h"
#include "game/race/coach/CoachRace.h"
#include "game/race/coach/CoachSwitch.h"
#include "game/race/coach/MedalMarks.h"
#include "game/race/coach/MedalRace.h"
#include "game/race/coach/Medals.h"
#include "game/race/coach/Practice.h"
#include "game/race/coach/RivalGaps.h"
#include "game/race/coach/SectionLoss.h"
#include "game/race/coach/TimeLost.h"
#include "game/race/ghost/GhostRace.h"
#include "game/race/ghost/GhostRider.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderers.h"
#include "support/AllocCount.h"

namespace wl::test {
namespace {

std::string ReadSource(const std::string& rel) {
  std::ifstream in(std::string(WL_SOURCE_DIR) + "/" + rel);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The reference the committed table is made from: gold is reachable (the autopilot's own time, or
// on a racing level where a rival is quicker, a win over that rival's pace), and a run 20 % slower
// than that reference is past silver.
TEST(MedalTableTest, TheGeneratedTableRewardsTheReferenceWithGoldAndATwentyPercentSlowerRunWithBronzeAtMost) {
  MedalTable table;
  std::string why;
  ASSERT_TRUE(MedalTable::Parse(ReadSource("assets/data/medals.json"), table, why)) << why;
  const auto times = nlohmann::json::parse(ReadSource("tools/wl_content/level_times.json"));
  for (int level = 0; level < MedalTable::kLevels; ++level) {
    const LevelMedals& c = table.checkpoints[static_cast<size_t>(level)];
    ASSERT_TRUE(c.known) << "checkpoint level " << level;
    // The table is made from the measured times, not from a copy of them.
    EXPECT_FLOAT_EQ(c.autopilot, times[std::to_string(level)].get<float>()) << level;
    EXPECT_EQ(c.Award(c.autopilot, 0), Medal::Gold) << "checkpoint level " << level;
    EXPECT_LE(c.Award(c.autopilot * 1.2f, 0), Medal::Bronze) << "checkpoint level " << level;

    const LevelMedals& r = table.racing[static_cast<size_t>(level)];
    ASSERT_TRUE(r.known) << "racing level " << level;
    ASSERT_EQ(r.rivals.size(), 2u) << level;
    float reference = r.autopilot;
    for (const auto& rival : r.rivals) reference = std::min(reference, rival.time);
    EXPECT_EQ(r.Award(reference, 1), Medal::Gold) << "racing level " << level;
    EXPECT_NE(r.Award(reference, 2), Medal::Gold) << "gold needs the win, racing level " << level;
    EXPECT_LE(r.Award(reference * 1.2f, 1), Medal::Bronze) << "racing level " << level;
  }
}

TEST(MedalTableTest, ATableThatDoesNotReadIsRefusedWithItsReason) {
  const std::string level = R"({"autopilot": 10, "gold": 10.3, "silver": 11.2, "bronze": 13})";
  auto doc = [&](const std::string& first, int count = 20) {
    std::string list = first;
    for (int i = 1; i < count; ++i) list += ", null";
    return R"({"version": 1, "checkpoints": [)" + list + R"(], "racing": [)" + list + "]}";
  };
  struct Case {
    const char* what;
    std::string text;
    const char* why;  // a part of the reason
  } cases[] = {
      {"not JSON", "{medals", ""},
      {"another version", R"({"version": 2})", "version"},
      {"a level short", doc(level, 19), "list of 20"},
      {"out of order", doc(R"({"autopilot": 10, "gold": 12, "silver": 11, "bronze": 13})"), "order"},
      {"no time", doc(R"({"autopilot": 10, "gold": "fast", "silver": 11, "bronze": 13})"), "\"gold\""},
      {"a time past an hour", doc(R"({"autopilot": 10, "gold": 10, "silver": 11, "bronze": 1e9})"), "3600 s"},
      {"a rival without a name", doc(R"({"autopilot": 10, "gold": 10, "silver": 11, "bronze": 13,
                                       "rivals": [{"time": 9}]})"),
       "rival"},
      {"no place", doc(R"({"autopilot": 10, "gold": 10, "silver": 11, "bronze": 13, "goldPlace": 0})"), "goldPlace"},
  };
  for (const Case& c : cases) {
    MedalTable t;
    std::string why;
    EXPECT_FALSE(MedalTable::Parse(c.text, t, why)) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    EXPECT_FALSE(t.checkpoints[0].known) << c.what;
  }
  MedalTable t;
  std::string why;
  ASSERT_TRUE(MedalTable::Parse(doc(level), t, why)) << why;
  EXPECT_TRUE(t.checkpoints[0].known);
  EXPECT_FALSE(t.checkpoints[1].known);  // a level never measured has no medals
  EXPECT_EQ(t.checkpoints[1].Award(1.0f, 1), Medal::None);
}

TEST(StoredMedalTest, AMedalIsNeverLoweredAndAnUnassistedWinClearsTheMark) {
  const StoredMedal none{}, bronze{Medal::Bronze, false}, silver{Medal::Silver, false}, gold{Medal::Gold, false},
      goldA{Medal::Gold, true}, silverA{Medal::Silver, true};
  struct Case {
    StoredMedal stored, won, kept;
  } cases[] = {
      {none, bronze, bronze},   {bronze, silver, silver},  {gold, silver, gold},       {gold, none, gold},
      {silver, silver, silver}, {goldA, gold, gold},       {gold, goldA, gold},        {silver, goldA, goldA},
      {goldA, silver, goldA},   {silverA, silver, silver}, {silverA, bronze, silverA},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StoredMedal::Keep(c.stored, c.won), c.kept) << static_cast<int>(c.stored.medal) << c.stored.assisted
                                                          << " + " << static_cast<int>(c.won.medal) << c.won.assisted;

  for (const StoredMedal& m : {bronze, silver, gold, goldA, silverA}) {
    StoredMedal back;
    std::string why;
    ASSERT_TRUE(StoredMedal::Decode(m.Encode(), back, why)) << why;
    EXPECT_EQ(back, m);
  }
  for (int bad : {0, -1, 4, 8, 12, 16 + 3, 1 << 30}) {
    StoredMedal back{Medal::Gold, true};
    std::string why;
    EXPECT_FALSE(StoredMedal::Decode(bad, back, why)) << bad;
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(back, StoredMedal{}) << bad;
  }
}

TEST(MedalLineTest, TheLineNamesTheMedalAndWhatTheNextOneNeeds) {
  LevelMedals level;
  level.known = true;
  level.gold = 20.0f;
  level.silver = 22.0f;
  level.bronze = 26.0f;
  level.goldPlace = 1;
  struct Case {
    float seconds;
    int place;
    bool assisted;
    const char* line;
  } cases[] = {
      {20.0f, 1, false, "Gold"},
      {21.4f, 1, false, "Silver \u2014 1.4 s to gold"},
      {20.01f, 1, false, "Silver \u2014 0.1 s to gold"},  // never "0.0 s": rounded up
      {25.0f, 1, false, "Bronze \u2014 3.0 s to silver"},
      {28.3f, 1, false, "No medal \u2014 2.3 s to bronze"},
      {19.0f, 2, false, "Silver"},  // fast enough, but gold needs the win
      {19.0f, 1, true, "Gold (assisted)"},
      {21.0f, 1, true, "Silver (assisted) \u2014 1.0 s to gold"},
  };
  for (const Case& c : cases) {
    char line[96];
    MedalLine(level, c.seconds, c.place, c.assisted, line, sizeof line);
    EXPECT_STREQ(line, c.line) << c.seconds;
  }
}

TEST(SectionLossTest, TheWorstThreeSectionsBothRunsCoveredLargestFirst) {
  struct Case {
    const char* what;
    std::vector<float> run;
    float runTime;
    std::vector<float> ref;
    float refTime;
    std::vector<std::pair<int, float>> want;
  } cases[] = {
      {"the same run", {2, 4, 6}, 8, {2, 4, 6}, 8, {}},
      {"one section", {2, 5, 7}, 9, {2, 4, 6}, 8, {{1, 1.0f}}},
      {"largest first, gains left out", {3, 4.5f, 7.5f}, 9.9f, {2, 4, 6}, 8, {{0, 1.0f}, {2, 1.0f}, {3, 0.4f}}},
      {"the worst three of five",
       {1.5f, 3.5f, 6, 8.1f, 10.5f},
       13,
       {1, 2, 3, 4, 5},
       6,
       {{2, 1.5f}, {5, 1.5f}, {4, 1.4f}}},
      {"a run past fewer gates compares those", {2, 5}, 0, {2, 4, 6}, 8, {{1, 1.0f}}},
      {"a hundredth is no loss", {2.01f, 4.02f}, 6.03f, {2, 4}, 6, {}},
  };
  for (const Case& c : cases) {
    std::array<SectionLoss, 3> out;
    const int n = WorstSections(c.run, c.runTime, c.ref, c.refTime, out);
    ASSERT_EQ(n, static_cast<int>(c.want.size())) << c.what;
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(out[static_cast<size_t>(k)].section, c.want[static_cast<size_t>(k)].first) << c.what << " " << k;
      EXPECT_NEAR(out[static_cast<size_t>(k)].seconds, c.want[static_cast<size_t>(k)].second, 1e-4f) << c.what;
    }
  }
}

class MedalRaceTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    // Level 0: gold by 7 s, silver by 9 s, bronze by 12.5 s.
    std::string levels = R"({"autopilot": 6.8, "gold": 7, "silver": 9, "bronze": 12.5})";
    for (int i = 1; i < 20; ++i) levels += ", null";
    WriteAsset("data/medals.json", R"({"version": 1, "checkpoints": [)" + levels + R"(], "racing": [)" + levels + "]}");
    WriteAsset("prefabs/ghost.json", R"({"root": {"name": "Ghost", "components": [{"type": "GhostRider"}]}})");
    EngineEvents::Get().prefWritten.push_back([this](const std::string& k, const char*, const std::string&) {
      acks.push_back(k);
      // Acknowledged only once the whole batch is committed: the medal and the best run are there.
      if (k == "LevelsUnlockedWaypoints")
        committedWithUnlock = Prefs::HasKey("MedalWaypoints0") && Prefs::HasKey("BestRunWaypoints0");
    });
  }
  bool Start() {
    const Json objects = {
        Label("runTime", "RunTime"),
        Label("bestTime", "BestTime"),
        Label("bestDiff", "BestDiff"),
        Panel("newBest", "NewBest"),
        Label("medal", "MedalLine"),
        Json::parse(R"({"name": "GhostRace", "components": [{"type": "GhostRace", "fields": {
        "ghostPrefab": "prefabs/ghost.json", "runTimeText": {"ref": "runTime"},
        "bestTimeText": {"ref": "bestTime"}, "bestDiffText": {"ref": "bestDiff"}, "newBestMark": {"ref": "newBest"}}}]})"),
        Json::parse(R"({"name": "MedalRace", "components": [{"type": "MedalRace", "fields": {
        "medalText": {"ref": "medal"}}}]})"),
        Label("lb0", "LostBest0"),
        Label("lb1", "LostBest1"),
        Label("lb2", "LostBest2"),
        Label("lc0", "LostCoach0"),
        Json::parse(R"({"name": "TimeLost", "components": [{"type": "TimeLost", "fields": {
        "bestLines": [{"ref": "lb0"}, {"ref": "lb1"}, {"ref": "lb2"}], "coachLines": [{"ref": "lc0"}]}}]})"),
        Panel("practiceMark", "PracticeMark"),
        {{"name", "PracticeEnd"}, {"active", false}, {"children", Json::array({Label("practiceEnd", "Text")})}},
        Json::parse(R"({"name": "Practice", "components": [{"type": "Practice", "fields": {
        "mark": {"ref": "practiceMark"}, "notice": {"ref": "practiceEnd"}, "restartSeconds": 60}}]})")};
    if (!StartRace(1, 0, 0, 2, objects)) return false;
    Frames(1);
    return true;
  }
  // A checkpoint run of four legs of `leg` seconds each, from "Go".
  void Run(double leg) { Run({leg, leg, leg, leg}); }
  void Run(std::vector<double> legs) {
    auto* ghosts = FindAny("GhostRace")->GetComponent<GhostRace>();
    for (int f = 0; f < 400 && !ghosts->racing; ++f) Frames(1);
    ASSERT_TRUE(ghosts->racing);
    const char* gates[] = {"Level/Waypoints/W0", "Level/Waypoints/W1", "Level/Waypoints/W2", "Level/End"};
    for (size_t k = 0; k < 4; ++k) {
      Drive(legs[k]);
      car()->OnTriggerEnter(ColliderOf(gates[k]));
    }
    ASSERT_TRUE(gm()->isGameOver);
  }
  // Along +z at 10 m/s, a frame at a time.
  void Drive(double seconds) {
    for (int f = 0, n = static_cast<int>(seconds * 60 + 0.5); f < n; ++f) {
      Transform* t = gm()->vehicleTransform.get();
      const Vector3 p = t->position();
      t->SetPositionAndRotation(Vector3(p.x, p.y, p.z + 10.0f / 60.0f), Quaternion::identity());
      Frames(1);
    }
  }
  int Stored() const { return Prefs::GetInt("MedalWaypoints0", -1); }
  std::vector<std::string> acks;
  bool committedWithUnlock = false;
};

TEST_F(MedalRaceTest, TheMedalIsStoredWithTheBestRunAndAWorseRunNeverLowersIt) {
  ASSERT_TRUE(Start());
  Run(2.0);  // 8 s: silver
  EXPECT_EQ(Stored(), 2);
  EXPECT_TRUE(committedWithUnlock);
  ASSERT_EQ(Shown("MedalLine").size(), 1u);
  EXPECT_EQ(Shown("MedalLine")[0], "Silver \u2014 1.0 s to gold");

  ASSERT_TRUE(Start());
  acks.clear();
  Run(3.0);  // 12 s: bronze, which leaves the silver stored and writes nothing
  EXPECT_EQ(Stored(), 2);
  EXPECT_EQ(std::count(acks.begin(), acks.end(), "MedalWaypoints0"), 0);
  EXPECT_EQ(Shown("MedalLine"), (std::vector<std::string>{"Bronze \u2014 3.0 s to silver"}));
  auto* medals = FindAny("MedalRace")->GetComponent<MedalRace>();
  EXPECT_EQ(medals->medal, 1);
  EXPECT_EQ(medals->storedMedal, 2);

  ASSERT_TRUE(Start());
  Run(1.5);  // 6 s: gold
  EXPECT_EQ(Stored(), 3);
  EXPECT_EQ(Shown("MedalLine"), (std::vector<std::string>{"Gold"}));
  EXPECT_EQ(MedalsWon(RaceModeRules::For(1)), 3);
  EXPECT_EQ(MedalsWon(RaceModeRules::For(2)), 0);
}

TEST_F(MedalRaceTest, AMedalWonWithAnAssistIsMarkedAndTheSameMedalWonWithoutClearsTheMark) {
  Prefs::SetInt("SteeringAssist", 50);
  ASSERT_TRUE(Start());
  Run(1.5);  // gold, with the steering assist
  EXPECT_EQ(Stored(), 3 + StoredMedal::kAssisted);
  EXPECT_EQ(Shown("MedalLine"), (std::vector<std::string>{"Gold (assisted)"}));

  Prefs::DeleteKey("SteeringAssist");
  ASSERT_TRUE(Start());
  Run(1.5);
  EXPECT_EQ(Stored(), 3);
}

// Against a stored best of four 2 s legs: a run 1 s slower from gate 1 to 2, 0.3 s faster to gate 3
// and 0.5 s slower to the finish lists those two losses, largest first, and nothing it gained.
TEST_F(MedalRaceTest, TheSectionsLostAgainstTheBestAreListedLargestFirst) {
  ASSERT_TRUE(Start());
  Run(2.0);
  EXPECT_EQ(Shown("LostBest0"), (std::vector<std::string>{"Nothing to compare yet"}));
  ASSERT_TRUE(Start());
  Run({2.0, 3.0, 1.7, 2.5});
  EXPECT_EQ(Shown("LostBest0"), (std::vector<std::string>{"1\u20132: +1.0 s \u00b7 Practise"}));
  EXPECT_EQ(Shown("LostBest1"), (std::vector<std::string>{"3\u2013Finish: +0.5 s \u00b7 Practise"}));
  EXPECT_EQ(FindAny("LostBest2")->GetComponent<Text>()->text, "");
  EXPECT_EQ(FindAny("TimeLost")->GetComponent<TimeLost>()->lostToBest, 2);
  // No coach recorded for this course: said so, not an empty list.
  EXPECT_EQ(Shown("LostCoach0"), (std::vector<std::string>{"Nothing to compare yet"}));
  // The same run again: nothing lost.
  ASSERT_TRUE(Start());
  Run(2.0);
  EXPECT_EQ(Shown("LostBest0"), (std::vector<std::string>{"No time lost"}));
}

// "Practise" on the section lost most: the level again with the bike at the gate before it, at the
// best run's speed and heading there, every clock from "Go" at the best run's time there; its
// finish stores nothing and pays nothing.
TEST_F(MedalRaceTest, PractiseRestartsFromTheGateBeforeTheSectionAndStoresNothing) {
  ASSERT_TRUE(Start());
  Run(2.0);  // the best: 2 s a leg at 10 m/s
  ASSERT_TRUE(Start());
  Run({2.0, 3.0, 2.0, 2.0});  // lost a second from gate 1 to 2
  auto* lost = FindAny("TimeLost")->GetComponent<TimeLost>();
  ASSERT_EQ(lost->lostToBest, 1);
  ASSERT_EQ(lost->toBest[0].section, 1);
  EXPECT_EQ(Shown("LostBest0"), (std::vector<std::string>{"1\u20132: +1.0 s \u00b7 Practise"}));
  BestRun best;
  std::string why;
  ASSERT_TRUE(BestRun::Decode(Prefs::GetString("BestRunWaypoints0"), best, why)) << why;
  const GhostPose atGate = best.PoseAt(best.splits[0]);
  const std::string storedRun = Prefs::GetString("BestRunWaypoints0");
  const int coins = Prefs::GetInt("Coins");
  lost->Practise(0);
  for (int f = 0; f < 600 && gm()->isGameOver; ++f) Frames(1);  // the restart's loading routine
  ASSERT_FALSE(gm()->isGameOver);
  Frames(1);  // the new scene's components start
  auto* practice = FindAny("Practice")->GetComponent<Practice>();
  ASSERT_TRUE(practice->practising);
  EXPECT_EQ(practice->fromGate, 1);
  EXPECT_FLOAT_EQ(practice->fromSeconds, best.splits[0]);
  EXPECT_TRUE(Active("PracticeMark"));
  auto* ghosts = FindAny("GhostRace")->GetComponent<GhostRace>();
  for (int f = 0; f < 400 && !ghosts->racing; ++f) Frames(1);
  ASSERT_TRUE(ghosts->racing);
  // At "Go": at the gate, heading and speed as the best run had them, the clocks at its time there.
  const Transform* bike = gm()->vehicleTransform.get();
  EXPECT_NEAR((bike->position() - atGate.position).magnitude(), 0.0f, 0.2f);
  EXPECT_NEAR(Mathf::DeltaAngle(bike->eulerAngles().y, atGate.heading), 0.0f, 0.5f);
  EXPECT_NEAR(gm()->vehicleObj->GetComponent<Rigidbody>()->velocity().magnitude(), 10.0f, 0.3f);
  EXPECT_NEAR(ghosts->runTime, best.splits[0], 0.05f);
  EXPECT_EQ(gm()->checkPointCounter, 1);
  EXPECT_EQ(gm()->clock().timeLeft, 100 - 2);
  // The practice's finish: its time from the gate, and nothing stored.
  acks.clear();
  for (const char* gate : {"Level/Waypoints/W1", "Level/Waypoints/W2", "Level/End"}) {
    Drive(1.5);
    car()->OnTriggerEnter(ColliderOf(gate));
  }
  ASSERT_TRUE(gm()->isGameOver);
  EXPECT_FALSE(Active("Complete"));
  EXPECT_EQ(Shown("PracticeEnd/Text"), (std::vector<std::string>{"Practice from gate 1: 4.5 s (best 6.0 s)"}));
  EXPECT_TRUE(acks.empty()) << acks.front();
  EXPECT_EQ(Prefs::GetString("BestRunWaypoints0"), storedRun);
  EXPECT_EQ(Prefs::GetInt("Coins"), coins);
  EXPECT_EQ(Stored(), 2);  // the silver of the first run, though the practice was faster
}

TEST_F(MedalRaceTest, ADamagedStoredMedalIsLeftOutWithOneLineAndTheNextMedalReplacesIt) {
  Prefs::SetString("MedalWaypoints0", "gold");
  EXPECT_EQ(StoredMedalOf(RaceModeRules::For(1), 0), StoredMedal{});
  EXPECT_TRUE(LogContains("the saved medal MedalWaypoints0 is left out"));
  ASSERT_TRUE(Start());
  Run(3.0);
  EXPECT_EQ(Stored(), 1);
}

}  // namespace
}  // namespace wl::test

namespace wl::test {
namespace {

// The level screen's tiles: the medal marks and, on racing levels that are open, the rivals' lines.
class LevelTilesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::string level = R"({"autopilot": 40, "gold": 41.2, "silver": 44.8, "bronze": 52,
        "goldPlace": 1, "rivals": [{"name": "Coral Dash", "time": 44.0}, {"name": "Blue Marlin", "time": 43.4}]})";
    std::string levels = level;
    for (int i = 1; i < 20; ++i) levels += ", " + level;
    WriteAsset("data/medals.json", R"({"version": 1, "checkpoints": [)" + levels + R"(], "racing": [)" + levels + "]}");
    std::string tiles;
    for (int i = 0; i < 3; ++i)
      tiles += std::string(i ? "," : "") + R"({"name": "Level)" + std::to_string(i) + R"(", "components": [
          {"type": "Button"}], "children": [{"name": "Medal", "active": false, "components": [{"type": "Image"}],
          "children": [{"name": "Assist", "components": [{"type": "Text"}]}]},
          {"name": "Rivals", "active": false, "components": [{"type": "Text"}]}]})";
    ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "Screen", "children": [)" + tiles +
                          R"(, {"name": "RivalsPace", "active": false}]}]})"));
    for (int i = 0; i < 3; ++i)
      buttons.push_back(GameObject::Find("Screen/Level" + std::to_string(i))->GetComponent<Button>());
  }
  static GameObject* Part(int tile, const std::string& name) {
    Transform* t = GameObject::Find("Screen/Level" + std::to_string(tile))->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
  }
  std::vector<Ref<Button>> buttons;
};

TEST_F(LevelTilesTest, MarksShowTheStoredMedalAndOpenRacingTilesNameTheirRivals) {
  Prefs::SetInt("MedalRacing0", 3);
  Prefs::SetInt("MedalRacing1", 2 + StoredMedal::kAssisted);
  ShowMedalMarks(buttons, RaceModeRules::For(2));
  EXPECT_TRUE(Part(0, "Medal")->activeSelf());
  EXPECT_EQ(Part(0, "Medal/Assist")->GetComponent<Text>()->text, "");
  EXPECT_TRUE(Part(1, "Medal")->activeSelf());
  EXPECT_EQ(Part(1, "Medal/Assist")->GetComponent<Text>()->text, "A");
  EXPECT_NE(Part(0, "Medal")->GetComponent<Image>()->color, Part(1, "Medal")->GetComponent<Image>()->color);
  EXPECT_FALSE(Part(2, "Medal")->activeSelf());

  Transform* screen = GameObject::Find("Screen")->transform();
  ShowRivals(screen, buttons, RaceModeRules::For(2), 1);  // levels 0 and 1 open
  EXPECT_TRUE(screen->Find("RivalsPace")->gameObject()->activeSelf());
  EXPECT_EQ(Part(0, "Rivals")->GetComponent<Text>()->text, "Coral Dash: 44.0 s\nBlue Marlin: 43.4 s");
  EXPECT_TRUE(Part(1, "Rivals")->activeSelf());
  EXPECT_FALSE(Part(2, "Rivals")->activeSelf());  // locked

  // The checkpoint screen: no rivals, no pace note, its own medals.
  ShowRivals(screen, buttons, RaceModeRules::For(1), 2);
  ShowMedalMarks(buttons, RaceModeRules::For(1));
  EXPECT_FALSE(screen->Find("RivalsPace")->gameObject()->activeSelf());
  EXPECT_FALSE(Part(0, "Rivals")->activeSelf());
  EXPECT_FALSE(Part(0, "Medal")->activeSelf());
}

}  // namespace
}  // namespace wl::test

namespace wl::test {
namespace {

TEST(RivalGapsTest, EachQuarterComparesThePlayersTimeAtItsCheckpointWithTheRivals) {
  // Eight checkpoints: the quarters end at the 2nd, 4th, 6th and 8th.
  const float player[] = {5, 10, 15, 20, 25, 30, 35, 40};
  const float rival[] = {4, 9.5f, 15, 21, 26, 32};  // the rival has passed six so far
  std::array<float, 4> gaps;
  ASSERT_EQ(RivalGaps::Quarters(player, 8, rival, 6, 44.0f, gaps), 4);
  EXPECT_FLOAT_EQ(gaps[0], 0.5f);   // behind by half a second
  EXPECT_FLOAT_EQ(gaps[1], -1.0f);  // ahead
  EXPECT_FLOAT_EQ(gaps[2], -2.0f);
  EXPECT_FLOAT_EQ(gaps[3], -4.0f);  // not there yet at 44 s: at least four seconds ahead
  // Five checkpoints round up: the 2nd, 3rd, 4th and 5th.
  ASSERT_EQ(RivalGaps::Quarters(player, 5, rival, 6, 44.0f, gaps), 4);
  EXPECT_FLOAT_EQ(gaps[0], 0.5f);
  EXPECT_FLOAT_EQ(gaps[1], 0.0f);
  EXPECT_FLOAT_EQ(gaps[3], -1.0f);
  // Fewer than four checkpoints have no quarters to tell.
  EXPECT_EQ(RivalGaps::Quarters(player, 3, rival, 6, 44.0f, gaps), 0);
}

}  // namespace
}  // namespace wl::test

namespace wl::test {
namespace {

// The coach in the race scene, from a recorded run written into the test's assets: its ghost rides
// the run at the race clock, its trail starts ahead of the bike along the run, and neither
// allocates per frame. Off, nothing is made.
class CoachRaceTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    // The coach rides +z at 10 m/s from the start, drifting 1 m/s to +x.
    for (int k = 0; k <= 200; ++k) {
      const float t = static_cast<float>(k) * BestRun::kSampleInterval;
      coachRun.path.push_back({Vector3(5.0f + t, 0.0f, 7.0f + 10.0f * t), 5.7f, 0.0f});
    }
    coachRun.time = 20.0f;
    coachRun.splits = {5.0f, 10.0f, 15.0f};
    std::string runs = "\"" + coachRun.Encode() + "\"";
    for (int i = 1; i < 20; ++i) runs += ", null";
    WriteAsset("data/coach.json", R"({"version": 1, "checkpoints": [)" + runs + R"(], "racing": [)" + runs + "]}");
    WriteAsset("prefabs/coach.json", R"({"root": {"name": "CoachGhost", "components": [{"type": "GhostRider"}]}})");
  }
  bool Start() {
    const Json objects = {Json::parse(R"({"name": "CoachRace", "components": [{"type": "CoachRace", "fields": {
        "coachPrefab": "prefabs/coach.json", "trail": {"ref": "trail"}, "marks": 8}}],
        "children": [{"id": "trail", "name": "CoachTrail", "active": false,
                      "components": [{"type": "LineRenderer"}]}]})")};
    if (!StartRace(1, 0, 0, 2, objects)) return false;
    Frames(1);
    return true;
  }
  CoachRace* coach() const { return FindAny("CoachRace")->GetComponent<CoachRace>(); }
  BestRun coachRun;
};

TEST_F(CoachRaceTest, TheCoachRidesItsRunAtTheRaceClockWithItsTrailAheadAndAllocatesNothing) {
  Prefs::SetInt("Coach", 1);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(coach()->coaching);
  GhostRider* ghost = coach()->coach.get();
  ASSERT_TRUE(ghost);
  EXPECT_EQ(ghost->ghostPosition, coachRun.PoseAt(0.0f).position);  // waits at the start
  for (int f = 0; f < 400 && ghost->replayTime == 0.0f; ++f) Frames(1);
  Seconds(2.0);
  EngineEvents::Get().textChanged.clear();
  const long long before = alloc::count.load();
  Seconds(1.0);
  EXPECT_EQ(alloc::count.load() - before, 0);
  EXPECT_EQ(ghost->ghostPosition, coachRun.PoseAt(ghost->replayTime).position);
  EXPECT_NEAR(ghost->replayTime, 3.0f, 0.05f);
  // The bike stands at the start: the trail begins 3 m along the coach's line and runs on.
  auto* trail = FindAny("CoachRace/CoachTrail")->GetComponent<LineRenderer>();
  ASSERT_TRUE(trail->gameObject()->activeInHierarchy());
  ASSERT_EQ(trail->positionCount(), 8);
  const Vector3 bike = gm()->vehicleTransform->position();
  const Vector3 first = trail->GetPosition(0);
  EXPECT_GE(Vector3(first.x - bike.x, 0.0f, first.z - bike.z).magnitude(), 3.0f);
  EXPECT_LT(Vector3(first.x - bike.x, 0.0f, first.z - bike.z).magnitude(), 5.0f);
  for (int k = 1; k < 8; ++k) EXPECT_GT(trail->GetPosition(k).z, trail->GetPosition(k - 1).z) << k;
}

TEST_F(CoachRaceTest, ADamagedRecordingLeavesTheRaceWithoutACoachAndSaysWhy) {
  Prefs::SetInt("Coach", 1);
  const std::filesystem::path base = dir_;
  const std::string nulls =
      ", null, null, null, null, null, null, null, null, null, null, null, null, null, null, "
      "null, null, null, null, null";
  const std::string cases[] = {R"({"version": 1, "checkpoints": []})", "not json",
                               R"({"version": 1, "checkpoints": ["AAAA")" + nulls + R"(], "racing": [null)" + nulls +
                                   "]}"};
  int n = 0;
  for (const std::string& text : cases) {
    // The recording is read once per assets folder: each case has its own copy of the scene's.
    dir_ = base.string() + "_" + std::to_string(n++);
    std::filesystem::remove_all(dir_);
    std::filesystem::copy(base, dir_, std::filesystem::copy_options::recursive);
    WriteAsset("data/coach.json", text);
    Application::SetAssetsPath(dir_.string());
    logs.clear();
    ASSERT_TRUE(Start()) << text;
    EXPECT_FALSE(coach()->coaching) << text;
    EXPECT_TRUE(LogContains("CoachRace: no coach on this level (")) << text;
  }
  for (int k = 0; k < n; ++k) std::filesystem::remove_all(base.string() + "_" + std::to_string(k));
  dir_ = base;
  Application::SetAssetsPath(dir_.string());
}

TEST_F(CoachRaceTest, WithTheCoachOffNothingIsMade) {
  ASSERT_TRUE(Start());
  EXPECT_FALSE(coach()->coaching);
  EXPECT_FALSE(coach()->coach);
  EXPECT_FALSE(FindAny("CoachRace/CoachTrail")->activeSelf());
}

}  // namespace
}  // namespace wl::test

namespace wl::test {
namespace {

class CoachSwitchTest : public EngineTest {
 protected:
  static GameObject* FindInactive(const std::string& name) {
    for (Scene* sc : Engine::Get().loadedScenes())
      for (GameObject* r : sc->rootObjects())
        if (r->name() == name) return r;
    return nullptr;
  }
};

// The same switch in Settings and on the level screen: it shows the stored setting when it shows
// (off with none stored), and a press flips the setting and the tick together.
TEST_F(CoachSwitchTest, TheTickFollowsTheStoredSettingAndAPressFlipsBoth) {
  const std::string scene = R"({"objects": [{"name": "Coach", "active": false, "components": [
      {"type": "CoachSwitch", "fields": {"tick": {"ref": "tick"}}}],
      "children": [{"id": "tick", "name": "Tick", "active": true}]}]})";
  ASSERT_TRUE(LoadScene(scene));
  GameObject* button = FindInactive("Coach");
  ASSERT_TRUE(button);
  button->SetActive(true);
  GameObject* tick = button->transform()->Find("Tick")->gameObject();
  EXPECT_FALSE(tick->activeSelf());  // off by default
  auto* sw = button->GetComponent<CoachSwitch>();
  sw->Toggle();
  EXPECT_EQ(Prefs::GetInt("Coach"), 1);
  EXPECT_TRUE(tick->activeSelf());
  button->SetActive(false);
  Prefs::SetInt("Coach", 0);  // changed elsewhere (the other screen's switch)
  button->SetActive(true);
  EXPECT_FALSE(tick->activeSelf());
}

}  // namespace
}  // namespace wl::test
