// A small race scene: the store, a race controller with its panels and labels, a vehicle, a display
// model and a level of three checkpoints, so the rules show frame by frame without the full course.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/progress/DatabaseManager.h"
#include "game/progress/PrefKeys.h"
#include "game/race/GameManager.h"
#include "game/race/course/CarController.h"
#include "game/race/course/LevelInfo.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Graphic.h"
#include "support/EngineTest.h"

namespace wl::test {

// Tests call StartRace, advance with Frames or Seconds, then look at the result through Active,
// Shown, car and ColliderOf. SetUp has already written the prefabs the scene refers to, so a test
// that wants another time or reward calls Level again before StartRace.
class RaceTest : public EngineTest {
 protected:
  // Seconds from the scene load to the first timer label: the countdown (4.25 s) and one frame.
  static constexpr double kTimerStart = 4.25;

  void SetUp() override {
    EngineTest::SetUp();
    // The callback captures this and appends to texts, so it must not run after the fixture is
    // gone.
    EngineEvents::Get().textChanged.push_back(
        [this](const std::string& path, const std::string& text) { texts.emplace_back(path, text); });
    // Gravity is off because neither the scene nor the level has any ground: the level's colliders
    // are all triggers, and the bike would fall through them.
    WriteAsset("prefabs/vehicle.json", R"({"root": {"name": "Bike", "tag": "Player", "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "BoxCollider"},
        {"type": "CarController", "fields": {"arrow": {"ref": "arrow"}}}],
      "children": [{"id": "arrow", "name": "Arrow"}]}})");
    WriteAsset("prefabs/display.json", R"({"root": {"name": "Display", "children": [
        {"name": "Model", "components": [{"type": "Animator"}]}]}})");
    Level(100, 500);
  }

  // The checkpoint level every test uses: three gates in a chain, the last without a link.
  void Level(int seconds, int reward, const std::string& file = "prefabs/level.json", int type = 0) {
    // Without this, a second call for the same file could leave the earlier time and reward in
    // use, since the new JSON would not be parsed.
    Prefab::ClearCache();  // templates are parsed once per run
    // The three gates are given no position, so they share one spot, while the end point lies 100
    // along z. StartRace lists only prefabs/level.json, so a level written under another file name
    // stays out of the race unless a test refers to it itself. FireWorks starts inactive, which
    // lets a test see it switched on.
    WriteAsset(file, R"({"root": {"name": "Level", "components": [{"type": "LevelInfo", "fields": {
        "levelType": )" + std::to_string(type) +
                         R"(, "vehiclePos": {"ref": "start"}, "waypoints": {"ref": "wps"},
        "endPoint": {"ref": "end"}, "cameraEndPos": {"ref": "cam"}, "vehicleEndPos": {"ref": "model"},
        "fireWorks": {"ref": "fw"}, "levelReward": )" +
                         std::to_string(reward) + R"(, "levelTime": )" + std::to_string(seconds) + R"(}}],
      "children": [
        {"id": "start", "name": "Start", "position": [5, 0, 7]},
        {"id": "wps", "name": "Waypoints", "children": [
          {"id": "w0", "name": "W0", "tag": "Waypoint", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
            {"type": "WaypointScript", "fields": {"nextWaypoint": {"ref": "w1"}}}]},
          {"id": "w1", "name": "W1", "tag": "Waypoint", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
            {"type": "WaypointScript", "fields": {"nextWaypoint": {"ref": "w2"}}}]},
          {"id": "w2", "name": "W2", "tag": "Waypoint", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}]},
        {"id": "end", "name": "End", "tag": "EndPoint", "position": [0, 0, 100],
         "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
        {"id": "cam", "name": "CamEnd", "position": [1, 2, 3]},
        {"id": "model", "name": "ModelEnd", "position": [0, 0, 90]},
        {"id": "fw", "name": "FireWorks", "active": false}]}})");
  }

  // The id is what "ref" fields point to, the name is what paths use. Both go into the JSON
  // unescaped, so they must hold no quotes or backslashes.
  static std::string Label(const std::string& id, const std::string& name, bool active = true) {
    return R"({"id": ")" + id + R"(", "name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "components": [{"type": "Text"}]})";
  }
  // Inactive by default, so that a panel found active later was opened by the running game.
  static std::string Panel(const std::string& id, const std::string& name, bool active = false) {
    return R"({"id": ")" + id + R"(", "name": ")" + name + R"(", "active": )" + (active ? "true" : "false") + "}";
  }

  // Loads the race scene for a stored mode, level and vehicle (20 copies of the level, like the game).
  // objects: more scene objects, each preceded by a comma.
  bool StartRace(int mode, int level = 0, int vehicle = 0, int pops = 2, const std::string& extra = "",
                 const std::string& objects = "") {
    // The choices are stored before the scene loads, because the race takes them from the store
    // and not from the scene file.
    Prefs::SetInt(PrefKeys::Mode, mode);
    Prefs::SetInt(PrefKeys::CurrentLevel, level);
    Prefs::SetInt(PrefKeys::CurrentVehicle, vehicle);
    std::string levels, anims;
    // Every slot names the same file, so level may be 0 to 19 without changing the layout. The
    // vehicle list has one entry, so only vehicle 0 has a prefab.
    for (int i = 0; i < 20; ++i) levels += std::string(i ? ", " : "") + "\"prefabs/level.json\"";
    std::string popObjs;
    // The two strings place their commas differently: anims fills a whole array, so its first
    // entry has none, while popObjs follows other objects, so each entry starts with one. With
    // pops at 2, anims refers to pop0 and pop1; with 0, both animation arrays are empty and the
    // JSON stays valid.
    for (int i = 0; i < pops; ++i) {
      anims += std::string(i ? ", " : "") + R"({"ref": "pop)" + std::to_string(i) + "\"}";
      popObjs += ", " + Panel("pop" + std::to_string(i), "Pop" + std::to_string(i));
    }
    // Each "ref" in the GameManager fields must match an id declared in this scene. Timer and Cp
    // sit inside boxes, so FindAny needs "TimerBox/Timer" and "CpBox/Cp", while the other labels
    // are roots found by bare name. The extra text lands directly after the last field, so it must
    // begin with a comma when it is not empty.
    std::string scene = R"({"objects": [
      {"name": "Store", "components": [{"type": "DatabaseManager"}]},
      )" + Panel("pause", "Pause") +
                        ", " + Panel("gameplay", "Gameplay") + ", " + Panel("addTime", "AddTime") + ", " +
                        Panel("complete", "Complete") + ", " + Panel("fail", "Fail") + ", " +
                        Panel("loading", "Loading") + ", " + Panel("ads", "AdsCallerEnd") + ", " +
                        Panel("warn", "Warning") + ", " + Panel("double", "Double", true) + ", " +
                        Panel("finishAt", "FinishAt") + R"(,
      {"id": "timerBox", "name": "TimerBox", "children": [)" +
                        Label("timer", "Timer") + R"(]},
      {"id": "cpBox", "name": "CpBox", "children": [)" +
                        Label("cp", "Cp") + R"(]},
      )" + Label("count", "Count") +
                        ", " + Label("coins", "Coins") + ", " + Label("over", "Over") + ", " +
                        Label("earned", "Earned") + ", " + Label("reward", "Reward") + ", " + Label("total", "Total") +
                        popObjs + objects + R"(,
      {"id": "free", "name": "FreePos", "position": [-3, 0, 2]},
      {"id": "gm", "name": "GameManager", "components": [{"type": "GameManager", "fields": {
        "pausePanel": {"ref": "pause"}, "gameplayPanel": {"ref": "gameplay"}, "addTimePanel": {"ref": "addTime"},
        "missionCompletePanel": {"ref": "complete"}, "missionFailPanel": {"ref": "fail"},
        "loadingPanel": {"ref": "loading"}, "adsCallerEnd": {"ref": "ads"}, "captureAllCheckpoints": {"ref": "warn"},
        "doubleRewardButton": {"ref": "double"}, "finishAtText": {"ref": "finishAt"},
        "vehiclesPrefabs": ["prefabs/vehicle.json"], "endVehiclesPrefabs": ["prefabs/display.json"],
        "levelsPrefabs": [)" +
                        levels + R"(], "racingLevelsPrefabs": [)" + levels + R"(],
        "freeModePos": {"ref": "free"}, "timerText": {"ref": "timer"}, "checkPointsText": {"ref": "cp"},
        "countText": {"ref": "count"}, "coinsTextGameplay": {"ref": "coins"}, "coinsTextGameover": {"ref": "over"},
        "coinsEarnedText": {"ref": "earned"}, "levelCompleteRewardText": {"ref": "reward"},
        "coinsTextGameComplete": {"ref": "total"}, "coinAnims": [)" +
                        anims + R"(], "tenCoinAnims": [)" + anims + R"(]
        )" + extra + R"(}}]}]})";
    std::string error;
    WriteAsset("build.json", R"({"scenes": [{"name": "home", "file": "scenes/home.json"},
                                          {"name": "game", "file": "scenes/game.json"}]})");
    WriteAsset("scenes/home.json", R"({"objects": []})");
    WriteAsset("scenes/game.json", scene);
    std::string e;
    // The build list has to be on disk before this reads it. ADD_FAILURE does not end the test, so
    // the false result is what lets the caller stop.
    if (!SceneManager::LoadBuildList(e)) {
      ADD_FAILURE() << e;
      return false;
    }
    // Cleared just before the load, so labels from an earlier race are dropped but those set while
    // this scene loads are kept.
    texts.clear();
    return SceneManager::LoadSceneNow("game");
  }

  GameManager* gm() const { return GameManager::instance.get(); }
  // Also false when the path names nothing, so a misspelt path passes a check that expects an
  // inactive object.
  static bool Active(const std::string& path) {
    GameObject* g = FindAny(path);
    return g && g->activeInHierarchy();
  }
  // Finds an object by path whether or not it is active.
  static GameObject* FindAny(const std::string& path) {
    for (Scene* s : Engine::Get().loadedScenes())
      for (GameObject* r : s->rootObjects()) {
        if (r->name() == path) return r;
        // The slash is part of the comparison, so a root named "Pop1" is not taken for the parent
        // in "Pop10/X". For "CpBox/Cp" the root name has 5 characters, and substr(6) leaves "Cp"
        // to look up below it. If that fails, the search goes on with the next root.
        if (path.rfind(r->name() + "/", 0) == 0)
          if (Transform* t = r->transform()->Find(path.substr(r->name().size() + 1))) return t->gameObject();
      }
    return nullptr;
  }
  // Counts 60 frames to the second and rounds to the nearest frame: 4.26 s gives 255.6, plus 0.5
  // is 256.1, so 256 frames run where plain truncation would give 255.
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  // Labels a text showed, in order.
  std::vector<std::string> Shown(const std::string& path) const {
    // The path must match exactly, and repeated texts are kept, so a test can compare the whole
    // sequence.
    std::vector<std::string> out;
    for (auto& [p, t] : texts)
      if (p == path) out.push_back(t);
    return out;
  }
  Collider* ColliderOf(const std::string& path) const {
    GameObject* g = FindAny(path);
    return g ? g->GetComponent<Collider>() : nullptr;
  }
  // Null while there is no game manager or it holds no vehicle, so check it before use when a race
  // may not have started.
  CarController* car() const {
    return gm() && gm()->vehicleObj ? gm()->vehicleObj->GetComponent<CarController>() : nullptr;
  }

  // Pairs of object path and new text in the order they were reported, gathered since the last
  // StartRace.
  std::vector<std::pair<std::string, std::string>> texts;
};

}  // namespace wl::test
