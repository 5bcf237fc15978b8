// The runtime driven frame by frame: life-cycle order, routines, delayed calls, liveness,
// scene loading (sync, async, persistent objects, errors) and templates.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Scheduler.h"
#include "platform/core/internal/EngineInternal.h"
#include "platform/core/probes.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

class RuntimeTest : public EngineTest {
 protected:
  // The call list is static and outlives a test, so it is emptied here; the exact comparisons
  // below would otherwise see call-backs left by an earlier test.
  void SetUp() override {
    EngineTest::SetUp();
    Calls().clear();
  }
  template <class T>
  int CountLive() {
    std::vector<Component*> v;
    FindObjectsOfType(TypeOf<T>(), v, true);
    return static_cast<int>(v.size());
  }
};

// A behaviour whose routines count game-time and real-time seconds.
class Ticker : public Behaviour {
  WL_COMPONENT(Ticker, Behaviour)
 public:
  int gameSeconds = 0;
  int realSeconds = 0;
  int steps = 0;
  bool childDone = false;
  bool parentDone = false;
  // Starts three independent routines. Each runs at once up to its first wait, so both clocks
  // count from the frame in which Start is called.
  void Start() override {
    StartCoroutine(GameClock());
    StartCoroutine(RealClock());
    StartCoroutine(Parent());
  }

 private:
  Routine GameClock() {
    // One wait object serves every turn of the loop, so each co_await on it has to begin a new
    // full second.
    WaitForSeconds second(1.0f);
    while (true) {
      co_await second;
      ++gameSeconds;
    }
  }
  Routine RealClock() {
    while (true) {
      // Waits in real time, so this clock goes on at time scale 0 while GameClock stands still.
      co_await WaitForSecondsRealtime(1.0f);
      ++realSeconds;
    }
  }
  Routine Child() {
    co_await NextFrame{};
    ++steps;
    co_await NextFrame{};
    ++steps;
    childDone = true;
  }
  Routine Parent() {
    // Waiting on a Routine runs it to its end before the parent goes on, so childDone is set
    // before parentDone.
    co_await Child();
    parentDone = true;
  }
};
// Nothing is published, but the registration is still needed for scene files to name the type.
WL_REGISTER(Ticker) {}

TEST_F(RuntimeTest, LifeCycleFollowsTheFrameOrder) {
  // C is inactive, so it is prepared but neither awakened nor enabled. For the others, Awake and
  // OnEnable come as a pair before the next object awakes.
  ASSERT_TRUE(LoadScene(R"({"objects": [
    {"id": "a", "name": "A", "components": [{"type": "Probe", "fields": {"label": "a"}}]},
    {"name": "B", "components": [{"type": "Probe", "fields": {"label": "b"}}]},
    {"name": "C", "active": false, "components": [{"type": "Probe", "fields": {"label": "c"}}]}]})"));
  // Every behaviour is prepared, with its fields set, before any awakes; a hidden one too.
  std::vector<std::string> expected = {"a.Prepare",  "b.Prepare", "c.Prepare", "a.Awake",
                                       "a.OnEnable", "b.Awake",   "b.OnEnable"};
  EXPECT_EQ(Calls(), expected);
  Calls().clear();
  GameObject* c = SceneManager::GetActiveScene()->rootObjects().back();
  c->SetActive(true);  // waking later does not prepare again
  EXPECT_EQ(Calls(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  Destroy(c);
  // Carries the destruction out now, so that C's last call-backs fall before the clear below and
  // stay out of the frame comparisons.
  EngineInternal::FlushDestroyed();

  Calls().clear();
  Frames(1);  // 1/60 s: no physics step is due yet
  expected = {"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"};
  EXPECT_EQ(Calls(), expected);

  Calls().clear();
  Frames(1);  // 2/60 s: the first 0.02 s physics step runs before Update
  // Start ran in the first frame and is not repeated. 2/60 s is about 0.033 s, enough for one
  // physics step of 0.02 s but not for two.
  expected = {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"};
  EXPECT_EQ(Calls(), expected);

  Calls().clear();
  GameObject* b = GameObject::Find("B");
  b->GetComponent<Probe>()->SetEnabled(false);
  // Destroy only marks A here: disabling B calls back at once, while A's OnDisable and OnDestroy
  // wait for the next frame.
  Destroy(GameObject::Find("A"));
  EXPECT_EQ(Calls(), std::vector<std::string>{"b.OnDisable"});
  Calls().clear();
  Frames(1);  // an object waiting for destruction gets no more updates, only its farewell
  expected = {"a.OnDisable", "a.OnDestroy"};
  EXPECT_EQ(Calls(), expected);

  Calls().clear();
  // While the component itself is disabled, switching its object off and on calls nothing.
  // OnEnable comes once the component is enabled too.
  b->SetActive(false);
  b->SetActive(true);
  b->GetComponent<Probe>()->SetEnabled(true);
  EXPECT_EQ(Calls(), std::vector<std::string>{"b.OnEnable"});
}

TEST_F(RuntimeTest, WorldPosesFollowEveryMoveOfAnAncestorAndAReparenting) {
  // World poses are kept between reads; each case reads first, then changes something upstream.
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B", a->transform());
  GameObject* c = GameObject::Create("C", b->transform());
  GameObject* other = GameObject::Create("Other");
  other->transform()->SetPosition({0, 0, 100});
  b->transform()->SetLocalPosition({1, 0, 0});
  c->transform()->SetLocalPosition({0, 1, 0});
  auto near = [](Vector3 p, Vector3 q) { return (p - q).magnitude() < 1e-4f; };
  Transform* t = c->transform();
  // The local offsets add up: (0, 0, 0) + (1, 0, 0) + (0, 1, 0) = (1, 1, 0).
  EXPECT_TRUE(near(t->position(), {1, 1, 0}));
  a->transform()->SetPosition({10, 0, 0});
  EXPECT_TRUE(near(t->position(), {11, 1, 0}));
  a->transform()->SetRotation(Quaternion::Euler({0, 90, 0}));  // turns (1, 0, 0) to (0, 0, -1)
  // The offset (1, 1, 0) from A turns into (0, 1, -1), and adding A's position (10, 0, 0) gives
  // (10, 1, -1).
  EXPECT_TRUE(near(t->position(), {10, 1, -1}));
  EXPECT_TRUE(near(t->forward(), {1, 0, 0}));
  a->transform()->SetLocalScale({2, 2, 2});
  // The scale doubles the offset from A, (0, 1, -1) to (0, 2, -2), and leaves A's own position at
  // (10, 0, 0).
  EXPECT_TRUE(near(t->TransformPoint({0, 0, 0}), {10, 2, -2}));
  b->transform()->SetParent(other->transform(), false);  // keeps its local pose under the new parent
  // B's (1, 0, 0) and C's (0, 1, 0) now count from Other at (0, 0, 100); A's turn and scale no
  // longer reach them.
  EXPECT_TRUE(near(t->position(), {1, 1, 100}));
  EXPECT_TRUE(near(t->forward(), {0, 0, 1}));
  // Other has become an ancestor, so its moves must now reach C as A's did before.
  other->transform()->SetLocalPosition({0, 0, 50});
  EXPECT_TRUE(near(t->position(), {1, 1, 50}));
}

TEST_F(RuntimeTest, ObjectsSpawnedDuringAPassStartOnTheNextPass) {
  WriteAsset("prefabs/s.json",
             R"({"root": {"name": "S", "components": [{"type": "Probe", "fields": {"label": "s"}}]}})");
  ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "A", "components": [
    {"type": "Probe", "fields": {"label": "a", "spawnOnUpdate": true, "spawn": "prefabs/s.json"}}]}]})"));
  Calls().clear();
  Frames(1);
  // The spawned probe is prepared, awakened and enabled inside Instantiate, in the middle of a's
  // Update. It does not join the frame under way, so it gets neither Update nor LateUpdate until
  // the next one.
  std::vector<std::string> expected = {"a.Start", "a.Update", "s.Prepare", "s.Awake", "s.OnEnable", "a.LateUpdate"};
  EXPECT_EQ(Calls(), expected);
  Calls().clear();
  Frames(1);
  // s.Start comes first, before the physics step, so the new probe has started before any of its
  // updates. From then on it takes its turn after a in each pass.
  expected = {"s.Start", "a.FixedUpdate", "s.FixedUpdate", "a.Update", "s.Update", "a.LateUpdate", "s.LateUpdate"};
  EXPECT_EQ(Calls(), expected);
}

TEST_F(RuntimeTest, RoutinesStandStillAtTimeScaleZero) {
  ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "T", "components": [{"type": "Ticker"}]}]})"));
  auto* t = GameObject::Find("T")->GetComponent<Ticker>();
  Frames(60);
  EXPECT_EQ(t->gameSeconds, 0);  // started at 1/60 s, so the first second ends at frame 61
  Frames(1);
  EXPECT_EQ(t->gameSeconds, 1);
  EXPECT_EQ(t->realSeconds, 1);
  EXPECT_TRUE(t->parentDone);  // the nested routine ran two frames, then its parent resumed
  EXPECT_EQ(t->steps, 2);

  Time::SetTimeScale(0.0f);
  Frames(120);
  EXPECT_EQ(t->gameSeconds, 1);
  // 120 frames of 1/60 s are two more real seconds, 1 + 2 = 3, while game time stays at frame 61.
  EXPECT_EQ(t->realSeconds, 3);
  EXPECT_EQ(Time::time(), 61.0f / 60.0f);
  Time::SetTimeScale(1.0f);
  Frames(60);
  // The second wait began at frame 61, just before the freeze, and still needs its full 60 frames
  // of game time; the frozen frames count for nothing.
  EXPECT_EQ(t->gameSeconds, 2);
}

TEST_F(RuntimeTest, DeactivatingAnObjectStopsItsRoutines) {
  ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "T", "components": [{"type": "Ticker"}]}]})"));
  auto* t = GameObject::Find("T")->GetComponent<Ticker>();
  // The first game second ends at frame 61, so 62 frames leave one to spare.
  Frames(62);
  ASSERT_EQ(t->gameSeconds, 1);
  t->gameObject()->SetActive(false);
  // Switching the object on again does not call Start a second time, so nothing starts the
  // routines again and the running count must stay at 0.
  t->gameObject()->SetActive(true);
  Frames(120);
  EXPECT_EQ(t->gameSeconds, 1);
  EXPECT_EQ(Scheduler::Get().runningCount(), 0);
}

TEST_F(RuntimeTest, StopCoroutineEndsOnlyThatRoutine) {
  ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "T", "components": [{"type": "Ticker"}]}]})"));
  Frames(1);
  auto* t = GameObject::Find("T")->GetComponent<Ticker>();
  int counter = 0;
  // The lambda takes the counter as a parameter and captures nothing: parameters are copied into
  // the coroutine's own frame, while captures would stay in the lambda object, which the coroutine
  // does not keep alive.
  auto loop = [](int* c) -> Routine {
    while (true) {
      ++*c;
      co_await NextFrame{};
    }
  };
  Coroutine c = t->StartCoroutine(loop(&counter));
  EXPECT_EQ(counter, 1);  // runs up to its first wait at once
  Frames(3);
  // One step at the start and one in each of three frames: 1 + 3 = 4.
  EXPECT_EQ(counter, 4);
  EXPECT_TRUE(c.running());
  t->StopCoroutine(c);
  Frames(3);
  EXPECT_EQ(counter, 4);
  EXPECT_FALSE(c.running());
  // This brings the total to 1 + 3 + 3 + 60 = 67 frames, past frame 61 where the first game second
  // ends and well short of the second.
  Frames(60);
  EXPECT_EQ(t->gameSeconds, 1);  // the others go on
}

TEST_F(RuntimeTest, DelayedCallsRunInGameTime) {
  ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]}]})"));
  auto* p = GameObject::Find("A")->GetComponent<Probe>();
  // The operation is found by its name, which Probe publishes with WL_METHOD.
  p->Invoke("Bump", 0.5f);
  EXPECT_TRUE(p->IsInvoking("Bump"));
  // 0.5 s is 30 frames: after 29 the call is still pending, and the 30th makes it.
  Frames(29);
  EXPECT_EQ(p->value, 0);
  Frames(1);
  EXPECT_EQ(p->value, 1);
  EXPECT_FALSE(p->IsInvoking("Bump"));

  p->InvokeRepeating("Bump", 0.0f, 0.25f);
  Frames(1);
  EXPECT_EQ(p->value, 2);
  Time::SetTimeScale(0.0f);
  Frames(60);
  EXPECT_EQ(p->value, 2);
  Time::SetTimeScale(1.0f);
  // The interval of 0.25 s is 15 frames of game time; the 60 frames at time scale 0 do not count
  // towards it.
  Frames(15);
  EXPECT_EQ(p->value, 3);
  p->CancelInvoke("Bump");
  Frames(60);
  EXPECT_EQ(p->value, 3);

  // An unknown name is reported when the call is asked for, before any frame has run.
  p->Invoke("NoSuchOperation", 0.1f);
  EXPECT_TRUE(LogContains("Probe has no operation NoSuchOperation"));
}

TEST_F(RuntimeTest, DestroyedObjectsTestAsAbsentAfterTheFrame) {
  ASSERT_TRUE(LoadScene(R"({"objects": [
    {"name": "A", "components": [{"type": "Probe"}], "children": [{"name": "Child"}]},
    {"name": "B", "components": [{"type": "Probe"}]}]})"));
  GameObject* a = GameObject::Find("A");
  // The references cover the object, one of its components and its child, because destroying A has
  // to clear all three.
  Ref<GameObject> ra(a);
  Ref<Probe> pa(a->GetComponent<Probe>());
  Ref<GameObject> child(a->transform()->GetChild(0)->gameObject());
  Destroy(a);
  EXPECT_TRUE(ra && pa && child);  // still there until the end of the frame
  Frames(1);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(pa);
  EXPECT_FALSE(child);
  // get() has to agree with the truth test, so code that fetches the pointer first sees null and
  // not a stale address.
  EXPECT_EQ(pa.get(), nullptr);

  Ref<GameObject> rb(GameObject::Find("B"));
  // The delay of 1 s is 60 frames: B is still there after 59 and gone after the 60th.
  Destroy(rb.get(), 1.0f);
  Frames(59);
  EXPECT_TRUE(rb);
  Frames(1);
  EXPECT_FALSE(rb);
}

TEST_F(RuntimeTest, FirstPersistentInstanceSurvivesReloadsAndLaterCopiesGo) {
  // Both scenes hold a Keeper with 5 coins, so every load brings a new copy. The 42 set below
  // tells the first instance from such a copy.
  const char* scene = R"({"objects": [{"name": "Store", "components": [{"type": "Keeper", "fields": {"coins": 5}}]},
                                      {"name": "Level", "components": [{"type": "Probe"}]}]})";
  WriteAsset("scenes/one.json", scene);
  WriteAsset("scenes/two.json", scene);
  SceneManager::SetBuildList({{"one", "scenes/one.json"}, {"two", "scenes/two.json"}});
  // The reference is static and outlives a test. If it still led to a live Keeper, the one loaded
  // here would take itself for a later copy and destroy its object.
  Keeper::instance.reset();
  ASSERT_TRUE(SceneManager::LoadSceneNow("one"));
  ASSERT_TRUE(Keeper::instance);
  Keeper* first = Keeper::instance.get();
  first->coins = 42;
  // Goes to the other scene first and then back to the one the Keeper came from, so returning to
  // its home scene is covered too.
  for (const char* next : {"two", "one"}) {
    SceneManager::LoadScene(next);
    Frames(2);  // the change happens at the end of the first frame; the copy goes at the end of the next
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), next);
    EXPECT_EQ(Keeper::instance.get(), first);
    EXPECT_EQ(first->coins, 42);
    EXPECT_EQ(CountLive<Keeper>(), 1);
    EXPECT_EQ(CountLive<Probe>(), 1);  // the old level went with its scene
  }
}

TEST_F(RuntimeTest, AsyncLoadReportsProgressFrameByFrame) {
  WriteAsset("scenes/a.json", R"({"objects": [{"name": "OldLevel"}]})");
  WriteAsset("scenes/b.json", R"({"objects": [{"name": "R1"}, {"name": "R2"}, {"name": "R3"},
                                              {"name": "P", "components": [{"type": "Probe"}]}]})");
  SceneManager::SetBuildList({{"a", "scenes/a.json"}, {"b", "scenes/b.json"}});
  ASSERT_TRUE(SceneManager::LoadSceneNow("a"));
  auto op = SceneManager::LoadSceneAsync("b");
  // Holds back the switch to the new scene. Progress then stops at 0.9, and the rest is reached
  // only on activation.
  op->allowSceneActivation = false;
  std::vector<float> seen;
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    seen.push_back(op->progress());
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "a");
    EXPECT_NE(GameObject::Find("OldLevel"), nullptr);
    EXPECT_EQ(CountLive<Probe>(), 0);  // nothing of the new scene awakes before activation
  }
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // At least four different values within 20 frames show that the work is spread over frames; a
  // load done in one go would jump straight to 0.9.
  EXPECT_GE(std::set<float>(seen.begin(), seen.end()).size(), 4u);
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  EXPECT_FALSE(op->isDone());
  op->allowSceneActivation = true;
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "b");
  EXPECT_EQ(GameObject::Find("OldLevel"), nullptr);
  // The list has not been cleared since SetUp, and the old scene has no probes, so these three
  // calls are all that both loads caused: the new probe awakes exactly once.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"p.Prepare", "p.Awake", "p.OnEnable"}));
}

// A scene whose objects nest n deep, each the only child of the one above.
const std::string& DeepScene(int n) {
  // The test cases keep only a const char* into this text, so the strings have to live as long as
  // the program. The static map owns them, and adding an entry to a std::map does not move the
  // others.
  static std::map<int, std::string> made;
  std::string& s = made[n];
  if (s.empty()) {
    std::string open, close;
    for (int i = 0; i < n; ++i) {
      // For n = 2 the finished text is {"objects": [{"name": "n", "children": [{"name": "n",
      // "children": []}]}]}.
      open += R"({"name": "n", "children": [)";
      close += "]}";
    }
    // Each object adds two JSON levels to the outer two. 60 objects make 122 levels, within the
    // JSON limit of 128 but past the 48 objects allowed, so the object limit is what refuses them;
    // 9000 objects break the JSON limit first.
    s = R"({"objects": [)" + open + close + "]}";
  }
  return s;
}

// The json text is borrowed, not owned, and must outlive the case. Each piece in mustSay has to
// appear somewhere in the message, in no set order.
struct BadScene {
  const char* name;
  const char* json;
  std::vector<const char*> mustSay;
};

class SceneErrorTest : public RuntimeTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneErrorTest, FailsWithOneClearErrorAndLoadsNothing) {
  // A good scene is loaded first, so the checks after the failure can show that it was left alone:
  // still active, with its one probe and its object.
  ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "Kept", "components": [{"type": "Probe"}]}]})", nullptr, "good"));
  std::string error;
  EXPECT_FALSE(LoadScene(GetParam().json, &error, "bad"));
  EXPECT_NE(error.find("scenes/bad.json"), std::string::npos) << error;
  for (const char* s : GetParam().mustSay) EXPECT_NE(error.find(s), std::string::npos) << error;
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "good");
  EXPECT_EQ(CountLive<Probe>(), 1);
  EXPECT_NE(GameObject::Find("Kept"), nullptr);
  EXPECT_TRUE(LogContains("scene failed to load"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrorTest,
    ::testing::Values(
        BadScene{"UnknownType",
                 R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                 {"object 'A'", "component 'Nope'", "unknown component type"}},
        BadScene{"UnknownField",
                 R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [
                     {"type": "Probe", "fields": {"nope": 1}}]}]}]})",
                 {"object 'A/B'", "component 'Probe'", "field 'nope'", "unknown field"}},
        BadScene{"WrongValueType",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"value": "x"}}]}]})",
                 {"field 'value'", "expected an integer from -2147483648 to 2147483647, got a string"}},
        // Numbers the fields cannot hold, and values used as indices and masks.
        BadScene{"IntegerOutOfRange",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"value": 3000000000}}]}]})",
                 {"field 'value'", "expected an integer from -2147483648 to 2147483647, got an integer"}},
        BadScene{"VectorOutOfRange",
                 R"({"objects": [{"name": "A", "position": [1e300, 0, 0]}]})",
                 {"object 'A'", "'position' must be [x, y, z]"}},
        BadScene{"LayerOutOfRange",
                 R"({"objects": [{"name": "A", "layer": 40}]})",
                 {"object 'A'", "'layer' must be an integer from 0 to 31"}},
        // Nesting: a file nested past the JSON limit is refused before it is walked, objects past
        // the object limit with the path.
        BadScene{"NestedTooDeep", DeepScene(9000).c_str(), {"nested deeper than 128 levels at line 1, column"}},
        BadScene{"ObjectsTooDeep", DeepScene(60).c_str(), {"objects nest more than 48 deep"}},
        BadScene{
            "DanglingReference",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"other": {"ref": "ghost"}}}]}]})",
            {"field 'other'", "dangling reference to 'ghost'"}},
        BadScene{"ReferenceToMissingComponent",
                 R"({"objects": [{"id": "x", "name": "X"},
                     {"name": "A", "components": [{"type": "Probe", "fields": {"peer": {"ref": "x"}}}]}]})",
                 {"field 'peer'", "has no Probe"}},
        BadScene{
            "MissingTemplate",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"spawn": "prefabs/none.json"}}]}]})",
            {"field 'spawn'", "prefabs/none.json"}},
        BadScene{"RunTimeField",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"updates": 3}}]}]})",
                 {"object 'A'", "component 'Probe'", "field 'updates'", "run-time state"}},
        BadScene{"NotJson", R"({"objects": [)", {"not valid JSON"}},
        // Names from the file are echoed with their control bytes named, never raw.
        BadScene{"EscapesInNames",
                 R"({"objects": [{"name": "A\u001b[2J", "components": [{"type": "Probe\u001b[31m"}]}]})",
                 {R"(object 'A\x1b[2J')", R"(component 'Probe\x1b[31m')"}}),
    [](const ::testing::TestParamInfo<BadScene>& i) { return i.param.name; });

// Asset files are regular files of a bounded size: a template path naming a device or a FIFO
// fails at once with a clear error instead of reading gigabytes or waiting forever.
TEST_F(RuntimeTest, TemplatesAndTexturesMustBeRegularFilesOfABoundedSize) {
  const std::string fifo = (dir_ / "prefabs/pipe.json").string();
  std::filesystem::create_directories(dir_ / "prefabs");
  // Nothing writes to this pipe, so an ordinary blocking open for reading would never return.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  { std::ofstream(dir_ / "prefabs/huge.json"); }
  // 64 << 20 is 67108864 bytes, or 64 MiB, and the extra byte puts the file just past the limit.
  // Only its length is set, so the test need not write that much data.
  std::filesystem::resize_file(dir_ / "prefabs/huge.json", (size_t{64} << 20) + 1);  // sparse
  struct Case {
    const char* path;
    const char* says;
  };
  for (const Case& c :
       {Case{"/dev/zero", "/dev/zero: not a regular file"}, Case{"prefabs/pipe.json", "pipe.json: not a regular file"},
        Case{"prefabs/huge.json", "huge.json: larger than the 64 MiB an input file may hold"},
        Case{"prefabs", "prefabs: not a regular file"}}) {
    std::string error;
    // The path goes into a probe's spawn field. The kind and size of the file are checked while
    // the scene loads, even though a template's text is parsed only on first use.
    const std::string scene =
        std::string(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"spawn": ")") + c.path +
        R"("}}]}]})";
    EXPECT_FALSE(LoadScene(scene, &error)) << c.path;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// Templates are held to the same rule, in their own fields and in an instance's overrides; the
// error names the file that sets the field.
TEST_F(RuntimeTest, TemplatesCannotSetRunTimeStateEither) {
  WriteAsset("prefabs/counted.json",
             R"({"root": {"name": "C", "components": [{"type": "Probe", "fields": {"updates": 1}}]}})");
  WriteAsset("prefabs/plain.json", R"({"root": {"name": "P", "components": [{"type": "Probe"}]}})");
  struct Case {
    const char* scene;
    const char* file;
  } cases[] = {
      {R"({"objects": [{"prefab": "prefabs/counted.json"}]})", "prefabs/counted.json"},
      {R"({"objects": [{"name": "A", "prefab": "prefabs/plain.json",
                        "overrides": [{"type": "Probe", "fields": {"updates": 1}}]}]})",
       "scenes/bad.json"},
  };
  // In the first case the template sets updates itself; in the second the template is in order and
  // the scene's override sets it, so the scene has to be named instead.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(LoadScene(c.scene, &error, "bad")) << c.scene;
    for (const char* s : {c.file, "component 'Probe'", "field 'updates'", "run-time state"})
      EXPECT_NE(error.find(s), std::string::npos) << error;
  }
}

// A template named by a field is parsed when first instantiated, not with the scene: the scene
// loads, and a broken one fails there, with the file and the reason, every time it is asked for.
TEST_F(RuntimeTest, FieldTemplatesParseOnFirstUseAndABrokenOneSaysWhy) {
  WriteAsset("prefabs/two.json", R"({"root": {"name": "T", "components": [{"type": "Probe"}]}})");
  struct Case {
    const char* text;
    const char* says;
  };
  for (const Case& c : {Case{R"({"root": {"name": "B", "components": [)", "not valid JSON"},
                        Case{R"({"root": {"name": "B", "components": [{"type": "NoSuchType"}]}})", "NoSuchType"},
                        Case{R"({"objects": [{"name": "B"}, {"name": "C"}]})", "exactly one root"}}) {
    // Every turn writes a different text to the same path, so templates kept from the turn before
    // have to be dropped or the new text might not be read.
    Prefab::ClearCache();
    WriteAsset("prefabs/broken.json", c.text);
    ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields":
        {"spawn": "prefabs/broken.json"}}]}, {"name": "B",
        "components": [{"type": "Probe", "fields": {"spawn": "prefabs/two.json"}}]}]})"));
    auto* a = GameObject::Find("A")->GetComponent<Probe>();
    auto* b = GameObject::Find("B")->GetComponent<Probe>();
    for (int attempt = 0; attempt < 2; ++attempt) {
      // Emptied before each attempt, so a size of 1 means one message per failure: not several for
      // one cause, and not silence the second time.
      logs.clear();
      EXPECT_EQ(Instantiate(a->spawn), nullptr) << c.text;
      ASSERT_EQ(logs.size(), 1u) << c.text;
      for (const char* s : {"template failed to load", "prefabs/broken.json", c.says})
        EXPECT_NE(logs[0].find(s), std::string::npos) << logs[0];
    }
    // A broken template in one field does not spoil another: the sound one still loads after the
    // failures.
    GameObject* t = Instantiate(b->spawn);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name(), "T");
  }
}

TEST_F(RuntimeTest, TemplateReferencesPointInsideEachCopy) {
  WriteAsset("prefabs/pair.json", R"({"root": {"id": "root", "name": "Pair",
    "components": [{"type": "Probe", "fields": {"other": {"ref": "tip"}, "peer": {"ref": "root"}}}],
    "children": [{"id": "tip", "name": "Tip"}]}})");
  ASSERT_TRUE(LoadScene(R"({"objects": []})"));
  Prefab p = Prefab::Load("prefabs/pair.json");
  GameObject* a = Instantiate(p, Vector3(1, 2, 3), Quaternion::identity());
  GameObject* b = Instantiate(p);
  auto* pa = a->GetComponent<Probe>();
  auto* pb = b->GetComponent<Probe>();
  // Each copy has to reach its own Tip; a reference resolved once for the template would lead both
  // copies to the same child.
  EXPECT_EQ(pa->other.get(), a->transform()->Find("Tip")->gameObject());
  EXPECT_EQ(pb->other.get(), b->transform()->Find("Tip")->gameObject());
  // The file refers to an object by id, but the field holds a Probe, so the reference settles on
  // the Probe of that object, here the very component that holds the field.
  EXPECT_EQ(pa->peer.get(), pa);
  EXPECT_EQ(a->transform()->position(), Vector3(1, 2, 3));

  // Set on the live object only, so finding 7 in its copy shows that copying takes the current
  // values and not the template's.
  pa->value = 7;
  GameObject* c = Instantiate(a);  // a live copy remaps references into itself too
  auto* pc = c->GetComponent<Probe>();
  EXPECT_EQ(pc->value, 7);
  EXPECT_EQ(pc->other.get(), c->transform()->Find("Tip")->gameObject());
  EXPECT_EQ(pc->peer.get(), pc);
}

TEST_F(RuntimeTest, TemplateInstancesInScenesTakeOverrides) {
  WriteAsset("prefabs/pair.json", R"({"root": {"name": "Pair", "components": [{"type": "Probe"}],
    "children": [{"name": "Tip", "components": [{"type": "Probe", "fields": {"label": "tip"}}]}]}})");
  std::string error;
  // An override without a path applies to the root of the instance, and "Tip" picks the child of
  // that name. From outside, "inst/Tip" reaches the same child through the instance's id. The name
  // and position beside the prefab apply to the root.
  ASSERT_TRUE(LoadScene(R"({"objects": [
    {"id": "target", "name": "Target"},
    {"id": "inst", "prefab": "prefabs/pair.json", "name": "Renamed", "position": [0, 0, 9],
     "overrides": [{"type": "Probe", "fields": {"value": 3, "other": {"ref": "target"}}},
                   {"path": "Tip", "type": "Probe", "fields": {"value": 4}}]},
    {"name": "Watcher", "components": [{"type": "Probe", "fields": {"peer": {"ref": "inst/Tip"}}}]}]})",
                        &error))
      << error;
  GameObject* inst = GameObject::Find("Renamed");
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->GetComponent<Probe>()->value, 3);
  EXPECT_EQ(inst->GetComponent<Probe>()->other.get(), GameObject::Find("Target"));
  auto* tip = inst->transform()->Find("Tip")->gameObject()->GetComponent<Probe>();
  EXPECT_EQ(tip->value, 4);
  // The reference from outside must reach the same Tip component that took the override, not one
  // belonging to the template.
  EXPECT_EQ(GameObject::Find("Watcher")->GetComponent<Probe>()->peer.get(), tip);
  EXPECT_EQ(inst->transform()->position(), Vector3(0, 0, 9));
}

}  // namespace
}  // namespace wl::test
