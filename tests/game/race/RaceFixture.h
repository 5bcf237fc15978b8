// A small race scene: the store, a race controller with its panels and labels, a vehicle, a display
// model and a level of three checkpoints, so the rules show frame by frame without the full course.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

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

// Builds a whole race out of JSON written as test assets, then loads it through the real scene
// loader, so tests drive the game's own components. SetUp writes the vehicle, the display model
// and a default level; StartRace stores the chosen mode, level and vehicle, writes the scene
// around them and loads it. A test that wants another time, reward or type calls Level again
// before StartRace. From then on it steps frames with Seconds and reads the result through the
// path lookups or through the recorded label texts.
class RaceTest : public EngineTest {
 protected:
  // Seconds from the scene load to the first timer label: the countdown (4.25 s) and one frame.
  static constexpr double kTimerStart = 4.25;

  // The base set-up runs first, because the listener and the asset writes below rely on the engine
  // it prepares.
  void SetUp() override {
    EngineTest::SetUp();
    // The listener captures this and appends each text change to texts, which Shown later filters
    // by path.
    EngineEvents::Get().textChanged.push_back(
        [this](const std::string& path, const std::string& text) { texts.emplace_back(path, text); });
    // The arrow field refers to the child by its id, so the two must stay equal. With gravity off
    // the bike is not pulled down, although the scene written here has no solid floor.
    WriteAsset("prefabs/vehicle.json", R"({"root": {"name": "Bike", "tag": "Player", "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "BoxCollider"},
        {"type": "CarController", "fields": {"arrow": {"ref": "arrow"}}}],
      "children": [{"id": "arrow", "name": "Arrow"}]}})");
    // The Animator sits on the child, not on the root.
    WriteAsset("prefabs/display.json", R"({"root": {"name": "Display", "children": [
        {"name": "Model", "components": [{"type": "Animator"}]}]}})");
    // A default level, so that StartRace has a prefab to load even when a test never calls Level.
    Level(100, 500);
  }

  using Json = nlohmann::ordered_json;

  // The double braces matter: a list of pairs that each start with a string becomes a JSON object,
  // here {"ref": id}.
  static Json RefTo(const std::string& id) { return {{"ref", id}}; }
  static Json Trigger() { return {{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}}; }

  // The checkpoint level every test uses: three gates in a chain, the last without a link.
  void Level(int seconds, int reward, const std::string& file = "prefabs/level.json", int type = 0) {
    Prefab::ClearCache();  // templates are parsed once per run
    // An empty next leaves the WaypointScript out altogether instead of giving it an empty link;
    // that is how W2 ends the chain W0, W1, W2.
    auto gate = [](const char* id, const char* name, const std::string& next) {
      Json components = Json::array({Trigger()});
      if (!next.empty())
        components.push_back({{"type", "WaypointScript"}, {"fields", {{"nextWaypoint", RefTo(next)}}}});
      return Json{{"id", id}, {"name", name}, {"tag", "Waypoint"}, {"components", components}};
    };
    // Each reference here names the id of a child in the list below, so renaming an id means
    // changing both places.
    const Json info = {{"levelType", type},        {"vehiclePos", RefTo("start")}, {"waypoints", RefTo("wps")},
                       {"endPoint", RefTo("end")}, {"cameraEndPos", RefTo("cam")}, {"vehicleEndPos", RefTo("model")},
                       {"fireWorks", RefTo("fw")}, {"levelReward", reward},        {"levelTime", seconds}};
    const Json children = Json::array({
        {{"id", "start"}, {"name", "Start"}, {"position", {5, 0, 7}}},
        {{"id", "wps"},
         {"name", "Waypoints"},
         {"children", Json::array({gate("w0", "W0", "w1"), gate("w1", "W1", "w2"), gate("w2", "W2", "")})}},
        {{"id", "end"},
         {"name", "End"},
         {"tag", "EndPoint"},
         {"position", {0, 0, 100}},
         {"components", Json::array({Trigger()})}},
        {{"id", "cam"}, {"name", "CamEnd"}, {"position", {1, 2, 3}}},
        {{"id", "model"}, {"name", "ModelEnd"}, {"position", {0, 0, 90}}},
        {{"id", "fw"}, {"name", "FireWorks"}, {"active", false}},
    });
    // LevelInfo goes on the root and its references reach down into the children.
    const Json level = {{"root",
                         {{"name", "Level"},
                          {"components", Json::array({{{"type", "LevelInfo"}, {"fields", info}}})},
                          {"children", children}}}};
    // StartRace lists only prefabs/level.json, so a level written under another file name is not
    // used by its scene.
    WriteAsset(file, level.dump());
  }

  // Labels start active and panels inactive unless the caller says otherwise, so a panel seen
  // active later was switched on by the race.
  static Json Label(const std::string& id, const std::string& name, bool active = true) {
    return {{"id", id}, {"name", name}, {"active", active}, {"components", Json::array({{{"type", "Text"}}})}};
  }
  static Json Panel(const std::string& id, const std::string& name, bool active = false) {
    return {{"id", id}, {"name", name}, {"active", active}};
  }

  // Loads the race scene for a stored mode, level and vehicle (20 copies of the level, like the game).
  // objects: more scene objects, placed before the controller.
  bool StartRace(int mode, int level = 0, int vehicle = 0, int pops = 2, const Json& objects = Json::array()) {
    // The choices are stored before the scene loads, so they are already in place when its
    // components start.
    Prefs::SetInt(PrefKeys::Mode, mode);
    Prefs::SetInt(PrefKeys::CurrentLevel, level);
    Prefs::SetInt(PrefKeys::CurrentVehicle, vehicle);
    // Parentheses give an array of 20 equal strings; braces would give a two-element array. Level
    // indices 0 to 19 therefore all lead to the same file.
    const Json levels(20, "prefabs/level.json");
    Json scene = Json::array({{{"name", "Store"}, {"components", Json::array({{{"type", "DatabaseManager"}}})}}});
    // Only the first entry spells out std::pair; it fixes the element type that the remaining
    // braces are converted to.
    for (auto [id, name] : {std::pair{"pause", "Pause"},
                            {"gameplay", "Gameplay"},
                            {"addTime", "AddTime"},
                            {"complete", "Complete"},
                            {"fail", "Fail"},
                            {"loading", "Loading"},
                            {"ads", "AdsCallerEnd"},
                            {"warn", "Warning"}})
      scene.push_back(Panel(id, name));
    // Unlike the other panels, this one starts active, so a test can see it being hidden.
    scene.push_back(Panel("double", "Double", true));
    scene.push_back(Panel("finishAt", "FinishAt"));
    // The label is a child of its box, so FindAny reaches it as "TimerBox/Timer", not as "Timer".
    scene.push_back({{"id", "timerBox"}, {"name", "TimerBox"}, {"children", Json::array({Label("timer", "Timer")})}});
    scene.push_back({{"id", "cpBox"}, {"name", "CpBox"}, {"children", Json::array({Label("cp", "Cp")})}});
    for (auto [id, name] : {std::pair{"count", "Count"},
                            {"coins", "Coins"},
                            {"over", "Over"},
                            {"earned", "Earned"},
                            {"reward", "Reward"},
                            {"total", "Total"}})
      scene.push_back(Label(id, name));
    // Both coin lists below share these objects. With pops = 2 they are Pop0 and Pop1; with 0 both
    // lists are empty.
    Json anims = Json::array();
    for (int i = 0; i < pops; ++i) {
      anims.push_back(RefTo("pop" + std::to_string(i)));
      scene.push_back(Panel("pop" + std::to_string(i), "Pop" + std::to_string(i)));
    }
    for (const Json& o : objects) scene.push_back(o);
    scene.push_back({{"id", "free"}, {"name", "FreePos"}, {"position", {-3, 0, 2}}});
    // The keys must match the controller's field names and the values the ids above. Both vehicle
    // lists hold one prefab, so index 0 is the only vehicle with an entry.
    const Json fields = {{"pausePanel", RefTo("pause")},
                         {"gameplayPanel", RefTo("gameplay")},
                         {"addTimePanel", RefTo("addTime")},
                         {"missionCompletePanel", RefTo("complete")},
                         {"missionFailPanel", RefTo("fail")},
                         {"loadingPanel", RefTo("loading")},
                         {"adsCallerEnd", RefTo("ads")},
                         {"captureAllCheckpoints", RefTo("warn")},
                         {"doubleRewardButton", RefTo("double")},
                         {"finishAtText", RefTo("finishAt")},
                         {"vehiclesPrefabs", Json::array({"prefabs/vehicle.json"})},
                         {"endVehiclesPrefabs", Json::array({"prefabs/display.json"})},
                         {"levelsPrefabs", levels},
                         {"racingLevelsPrefabs", levels},
                         {"freeModePos", RefTo("free")},
                         {"timerText", RefTo("timer")},
                         {"checkPointsText", RefTo("cp")},
                         {"countText", RefTo("count")},
                         {"coinsTextGameplay", RefTo("coins")},
                         {"coinsTextGameover", RefTo("over")},
                         {"coinsEarnedText", RefTo("earned")},
                         {"levelCompleteRewardText", RefTo("reward")},
                         {"coinsTextGameComplete", RefTo("total")},
                         {"coinAnims", anims},
                         {"tenCoinAnims", anims}};
    scene.push_back({{"id", "gm"},
                     {"name", "GameManager"},
                     {"components", Json::array({{{"type", "GameManager"}, {"fields", fields}}})}});
    WriteAsset("build.json", R"({"scenes": [{"name": "home", "file": "scenes/home.json"},
                                          {"name": "game", "file": "scenes/game.json"}]})");
    // An empty scene that gives tests somewhere to go when they leave the race.
    WriteAsset("scenes/home.json", R"({"objects": []})");
    WriteAsset("scenes/game.json", Json{{"objects", scene}}.dump());
    std::string e;
    if (!SceneManager::LoadBuildList(e)) {
      // ADD_FAILURE records the message but does not stop the test, so callers should wrap
      // StartRace in ASSERT_TRUE.
      ADD_FAILURE() << e;
      return false;
    }
    // Cleared just before the load: texts from an earlier race are dropped, while those set during
    // loading are kept.
    texts.clear();
    return SceneManager::LoadSceneNow("game");
  }

  GameManager* gm() const { return GameManager::instance.get(); }
  // An active object under an inactive parent counts as not active. A path that matches nothing
  // also gives false, so false alone does not prove the object exists.
  static bool Active(const std::string& path) {
    GameObject* g = FindAny(path);
    return g && g->activeInHierarchy();
  }
  // Finds an object by path whether or not it is active.
  static GameObject* FindAny(const std::string& path) {
    for (Scene* s : Engine::Get().loadedScenes())
      for (GameObject* r : s->rootObjects()) {
        if (r->name() == path) return r;
        // The slash makes the root's whole name match: root "Pop1" does not claim a path under
        // "Pop10". For "TimerBox/Timer" the root takes 9 characters with the slash and "Timer" is
        // looked up below it. If that fails, the search goes on with the next root.
        if (path.rfind(r->name() + "/", 0) == 0)
          if (Transform* t = r->transform()->Find(path.substr(r->name().size() + 1))) return t->gameObject();
      }
    return nullptr;
  }
  // Counts 60 frames to a second and rounds to the nearest: 4.25 gives 255 frames. These are
  // frames stepped, so a slower game speed makes the race clock advance less.
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  // Labels a text showed, in order.
  std::vector<std::string> Shown(const std::string& path) const {
    std::vector<std::string> out;
    for (auto& [p, t] : texts)
      if (p == path) out.push_back(t);
    return out;
  }
  Collider* ColliderOf(const std::string& path) const {
    // Null when the path matches nothing, so a test should check the pointer before using it.
    GameObject* g = FindAny(path);
    return g ? g->GetComponent<Collider>() : nullptr;
  }
  // Null while there is no controller or it has no vehicle yet.
  CarController* car() const {
    return gm() && gm()->vehicleObj ? gm()->vehicleObj->GetComponent<CarController>() : nullptr;
  }

  // Path and text of each change since the last StartRace, oldest first.
  std::vector<std::pair<std::string, std::string>> texts;
};

}  // namespace wl::test
