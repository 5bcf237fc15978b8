#include <string>
#include <vector>

#include "game/ai/PositionManager.h"
#include "game/ai/VehicleInfo.h"
#include "game/progress/PrefKeys.h"
#include "game/race/GameManager.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/hud/HudPalette.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Renderers.h"
#include "platform/ui/Graphic.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

// Three position checkpoints on the z axis (100 apart, the last linked back to the first), a
// race controller with no store (it publishes itself and stops), the standings and a panel.
std::string Scene(int vehicles) {
  std::string s = R"({"name": "standings", "objects": [
  {"name": "Race", "components": [{"type": "GameManager", "fields": {
      "positionTexts": [{"ref": "row1"}, {"ref": "row2"}, {"ref": "row3"}]}}]},
  {"name": "Standings", "components": [{"type": "PositionManager"}]},
  {"id": "row1", "name": "Row1", "components": [{"type": "Text"}]},
  {"id": "row2", "name": "Row2", "components": [{"type": "Text"}]},
  {"id": "row3", "name": "Row3", "components": [{"type": "Text"}]},
  {"name": "Level", "components": [{"type": "LevelInfo", "fields": {"checkPointsForPosition": {"ref": "cps"}}}], "children": [
   {"id": "cps", "name": "CPs", "children": [
    {"id": "c1", "name": "C1", "tag": "CPPosition", "position": [0, 0, 100], "components": [
      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [20, 8, 2]}}, {"type": "LapTriggerScript", "fields": {"nextTrigger": {"ref": "c2"}}}]},
    {"id": "c2", "name": "C2", "tag": "CPPosition", "position": [0, 0, 200], "components": [
      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [20, 8, 2]}}, {"type": "LapTriggerScript", "fields": {"nextTrigger": {"ref": "c3"}}}]},
    {"id": "c3", "name": "C3", "tag": "CPPosition", "position": [0, 0, 300], "components": [
      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [20, 8, 2]}}, {"type": "LapTriggerScript", "fields": {"nextTrigger": {"ref": "c1"}}}]}]}]})";
  for (int i = 0; i < vehicles; ++i) {
    const std::string n = std::to_string(i);
    s += R"(,{"name": "Racer )" + n + R"(", "position": [)" + std::to_string(i * 30 - 100) + R"(, 0, 0], "components": [
      {"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
      {"type": "VehicleInfo", "fields": {"textMesh": {"ref": "l)" +
         n + R"("}, "isPlayerCar": )" + (i == 0 ? "true" : "false") + R"(}}],
      "children": [{"id": "l)" +
         n + R"(", "name": "Label", "components": [{"type": "TextMesh"}]}]})";
  }
  return s + "]}";
}

class StandingsTest : public EngineTest {
 protected:
  void Load(int vehicles) {
    std::string error;
    ASSERT_TRUE(LoadScene(Scene(vehicles), &error)) << error;
    gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    gm->currentMode = 2;
    gm->levelInfo = GameObject::Find("Level")->GetComponent<LevelInfo>();
    pm = PositionManager::instance.get();
    ASSERT_NE(pm, nullptr);
    for (int i = 0; i < vehicles; ++i) {
      CarPos e;
      e.vehicleInfo = Info(i);
      pm->listOfCars.push_back(e);
    }
  }
  VehicleInfo* Info(int i) { return GameObject::Find("Racer " + std::to_string(i))->GetComponent<VehicleInfo>(); }
  void Place(int i, float x, float z) { Info(i)->transform()->SetPosition({x, 0, z}); }
  // Drives racer i through checkpoint z (in and out of its trigger).
  void Pass(int i, float z) {
    Place(i, 0, z);
    Frames(2);
    Place(i, 0, z + 20);
    Frames(2);
  }
  std::string Row(int r) { return GameObject::Find("Row" + std::to_string(r))->GetComponent<Text>()->text; }
  std::string Label(int i) { return Info(i)->textMesh->text; }
  bool LabelShown(int i) { return Info(i)->textMesh->gameObject()->activeSelf(); }
  std::vector<std::string> Order() {
    std::vector<std::string> out;
    for (auto& e : pm->listOfCars) out.push_back(e.vehicleInfo->gameObject()->name());
    return out;
  }

  GameManager* gm = nullptr;
  PositionManager* pm = nullptr;
};

TEST_F(StandingsTest, ClosestToTheFirstCheckpointLeadsAndThePanelSaysYou) {
  Load(3);
  Place(0, 0, 50);  // the player, 50 from the first checkpoint
  Place(1, 0, 80);
  Place(2, 0, 10);
  Frames(2);
  EXPECT_EQ(Order(), (std::vector<std::string>{"Racer 1", "Racer 0", "Racer 2"}));
  EXPECT_EQ(Row(1), "Racer 1");
  EXPECT_EQ(Row(2), "You");
  EXPECT_EQ(Row(3), "Racer 2");
  EXPECT_EQ(Label(1), "1st");
  EXPECT_EQ(Label(0), "2nd");
  EXPECT_EQ(Label(2), "3rd");
  EXPECT_EQ(Info(0)->rank, 2);
  EXPECT_FLOAT_EQ(pm->listOfCars[0].progress, -20.0f);
}

TEST_F(StandingsTest, EqualProgressKeepsThePreviousOrder) {
  Load(3);
  Place(0, -30, 50);
  Place(1, 30, 50);  // the same distance from the first checkpoint
  Place(2, 0, 70);
  Frames(2);
  EXPECT_EQ(Order(), (std::vector<std::string>{"Racer 2", "Racer 0", "Racer 1"}));
  Place(0, 30, 50);
  Place(1, -30, 50);
  Frames(3);
  EXPECT_EQ(Order(), (std::vector<std::string>{"Racer 2", "Racer 0", "Racer 1"}));
}

TEST_F(StandingsTest, CheckpointsCountOnlyInOrderAndALapPutsTheRacerAhead) {
  Load(3);
  Frames(1);
  VehicleInfo* p = Info(1);
  EXPECT_EQ(p->totalCheckPoints, 3);
  Pass(1, 200);  // the second checkpoint while the first is expected
  EXPECT_EQ(p->triggerCount, 0);
  EXPECT_EQ(p->nextLapTrigger->gameObject()->name(), "C1");
  Pass(1, 100);
  Pass(1, 100);  // a second time counts nothing
  EXPECT_EQ(p->triggerCount, 1);
  EXPECT_EQ(p->nextLapTrigger->gameObject()->name(), "C2");
  Pass(1, 200);
  Place(2, 0, 299);  // close behind the last checkpoint of lap 0
  Frames(340);       // labels come on 5 s after the start
  EXPECT_TRUE(LabelShown(1));
  Pass(1, 300);
  EXPECT_EQ(p->lapNo, 1);
  EXPECT_EQ(p->triggerCount, 0);
  EXPECT_EQ(p->nextLapTrigger->gameObject()->name(), "C1");
  EXPECT_FALSE(LabelShown(1));
  Place(1, 0, -500);  // far from the next checkpoint, still ahead of everyone on lap 0
  Frames(2);
  EXPECT_EQ(Order()[0], "Racer 1");
  EXPECT_TRUE(LabelShown(2));
}

// Crossing a checkpoint never ranks a racer ahead for a frame (its count goes up while its
// distance was still to the gate just passed), and the labels show each frame's own order.
TEST_F(StandingsTest, PassingACheckpointKeepsOneConsistentOrderEveryFrame) {
  Load(2);
  Frames(1);
  Pass(0, 100);      // the player has the first checkpoint...
  Place(0, 0, 190);  // ...and is 10 short of the second
  Place(1, 0, 90);   // the rival is 10 short of the first
  Frames(2);
  ASSERT_EQ(Row(1), "You");
  for (float z = 92; z <= 130; z += 2) {
    Place(1, 0, z);  // through the first checkpoint's trigger and on
    Frames(1);
    EXPECT_EQ(Row(1), "You") << "rival at " << z;
    EXPECT_EQ(Label(0), "1st") << "rival at " << z;
    EXPECT_EQ(Label(1), "2nd") << "rival at " << z;
  }
  EXPECT_EQ(Info(1)->triggerCount, 1);
}

TEST_F(StandingsTest, EightRacersReadFirstToEighthAndRowsBeyondTheFieldStayEmpty) {
  Load(8);
  for (int i = 0; i < 8; ++i) Place(i, 0, 90 - 10.0f * i);  // racer 0 closest
  Frames(3);
  const char* want[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Label(i), want[i]);
  EXPECT_EQ(Row(1), "You");
  EXPECT_EQ(Row(2), "Racer 1");

  // A field of two (one opponent): the third row is empty.
  pm->listOfCars.resize(2);
  Frames(2);
  EXPECT_EQ(Row(3), "");
}

}  // namespace
}  // namespace wl::test

namespace wl::test {
namespace {

// The colour-blind-safe palette draws every rank label in its yellow on a solid outline; the usual
// palette leaves the scene's colours.
TEST_F(StandingsTest, TheSafePaletteDrawsTheRankLabelsInItsColours) {
  for (int palette : {0, 1}) {
    Prefs::SetInt(PrefKeys::Palette, palette);
    Load(2);
    Frames(1);
    for (int i = 0; i < 2; ++i) {
      const TextMesh* label = Info(i)->textMesh.get();
      EXPECT_EQ(label->color, palette ? hud_palette::kSafeRank : Color::white()) << palette;
      EXPECT_EQ(label->outlineColor.a, palette ? 1.0f : 0.0f) << palette;
    }
  }
}

}  // namespace
}  // namespace wl::test
