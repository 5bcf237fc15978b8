// The scenery components, frame by frame on the headless engine at 60 frames per second: the
// flipbook, the scroll, the gradient, boats, balloons, spinners, breakable props, the path
// preview, the debug overlay and the scenery meshes built at load.
#include <gtest/gtest.h>

#include <cmath>

#include "game/rendering/debug/FrameCount.h"
#include "game/rendering/effects/TextGradient.h"
#include "game/rendering/scenery/Destruction.h"
#include "game/rendering/scenery/PathPreview.h"
#include "game/rendering/scenery/SceneryAnimation.h"
#include "game/rendering/scenery/SceneryMesh.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderers.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

// Each test writes a small scene as JSON, runs it a set number of frames and then reads the
// components' public fields, transforms, materials or velocities. Times are counted in frames, so
// two seconds are 120 of them, and the frame counts are picked to fall clearly before or after the
// moment under test. Load wraps the objects in a scene, Get reaches a component through its
// object's name, and Route writes the waypoint parents that boats and balloons follow. Get is only
// useful after Load, and its pointers belong to the scene then loaded.
class SceneryTest : public EngineTest {
 protected:
  // Takes the objects as a comma-separated list without the outer brackets. A failed ASSERT
  // returns from this helper only and the test runs on, which is one reason the tests check the
  // pointers they fetch before using them.
  void Load(const std::string& objects) {
    std::string error;
    ASSERT_TRUE(LoadScene(R"({"name": "test", "objects": [)" + objects + "]}", &error)) << error;
  }
  // Gives null both when no such object is found and when it lacks the component. GameObject::Find
  // passes over inactive objects, so a hidden one must be reached through its parent's transform
  // instead.
  template <class T>
  T* Get(const std::string& name) {
    GameObject* go = GameObject::Find(name);
    return go ? go->GetComponent<T>() : nullptr;
  }
  // The name serves as the id too, so a component can point at the route with {"ref": name}. The
  // points become children P0, P1 and so on in list order, so a child's index is its waypoint
  // number. There is no trailing comma; the caller adds one before the next object.
  static std::string Route(const std::string& name, const std::vector<Vector3>& pts) {
    std::string kids;
    for (size_t i = 0; i < pts.size(); ++i)
      kids += (i ? ", " : "") + std::string(R"({"name": "P)") + std::to_string(i) + R"(", "position": [)" +
              std::to_string(pts[i].x) + ", " + std::to_string(pts[i].y) + ", " + std::to_string(pts[i].z) + "]}";
    return R"({"id": ")" + name + R"(", "name": ")" + name + R"(", "children": [)" + kids + "]}";
  }
};

// At 8 steps a second and 60 frames a second a step falls every 7.5 frames. The 72 frames of the
// loop hold 72 / 7.5 = 9.6 steps, so nine changes follow the first, and the list of shown frames
// has ten entries.
TEST_F(SceneryTest, FlipbookStepsAtOnceThenEveryEighthOfASecond) {
  Load(R"({"name": "Pool", "components": [{"type": "MeshFilter", "fields": {"mesh": "plane"}},
    {"type": "MeshRenderer", "fields": {"sharedMaterial": "Unlit #ffffff"}},
    {"type": "WaterAnim2", "fields": {"Textures": ["waves0", "waves1", "waves2", "waves3"],
      "NormalTextures": ["waves4", "waves5", "waves6", "waves7"], "NormalMapOn": true, "fps": 8}}]})");
  auto* anim = Get<WaterAnim2>("Pool");
  auto* renderer = Get<MeshRenderer>("Pool");
  ASSERT_TRUE(anim && renderer);
  Frames(1);
  EXPECT_EQ(anim->counter, 1);  // the first step happens at once
  // Frames at 60 per second: a step every 7.5 frames, so the shown frame over 1.2 s is 1, 2, 3, 0, 1...
  std::vector<int> seen{anim->counter};
  for (int f = 0; f < 72; ++f) {
    // Kept from before the frame because the material may still show this texture when the counter
    // moves on later in the same frame.
    const auto before = static_cast<size_t>(anim->counter);
    Frames(1);
    if (anim->counter != seen.back()) seen.push_back(anim->counter);
    // The frame's update shows the frame current when it ran (a step may follow it in the frame).
    const auto now = static_cast<size_t>(anim->counter);
    Material* m = renderer->material();
    ASSERT_TRUE(m->mainTexture() == anim->Textures[now].get() || m->mainTexture() == anim->Textures[before].get());
    // Compares two yes-or-no answers: the normal map must be the current one exactly when the main
    // texture is. A pair taken from two different steps fails here, even in the frame of a change.
    ASSERT_EQ(m->GetTexture("_BumpMap") == anim->NormalTextures[now].get(),
              m->mainTexture() == anim->Textures[now].get());
  }
  // One more frame lets the material catch up with a step that came late in the last one. The
  // ninth step after the first falls near frame 67.5 and the tenth near 75, so no new step
  // disturbs the exact comparison at frame 73.
  Frames(1);
  EXPECT_EQ(renderer->material()->mainTexture(), anim->Textures[static_cast<size_t>(anim->counter)].get());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0, 1, 2}));
  // The renderer's own copy changes, not the material it was loaded with.
  std::string err;
  EXPECT_EQ(dynamic_cast<Material*>(AssetRegistry::Load("Material", "Unlit #ffffff", err))->mainTexture(), nullptr);
}

// The scene sets only the material, so the speed is the component's default. Thirty frames are
// half a second, hence 0.5. One frame is worth about 0.017, far more than the tolerance, so a
// first frame that did not scroll would fail.
TEST_F(SceneryTest, ScrollMovesOneTextureWidthPerSecondAlongU) {
  WriteAsset("materials/banner.json", R"({"shader": "Unlit", "properties": {"_MainTex": "checker"}})");
  Load(R"({"name": "Banner", "components": [{"type": "ScrollUV", "fields": {"mat": "materials/banner.json"}}]})");
  auto* scroll = Get<ScrollUV>("Banner");
  ASSERT_TRUE(scroll && scroll->mat);
  Frames(30);
  EXPECT_NEAR(scroll->offset.x, 0.5f, 1e-3f);
  EXPECT_NEAR(scroll->mat->GetTextureOffset("_MainTex").x, scroll->offset.x, 1e-6f);
  EXPECT_EQ(scroll->mat->GetTextureOffset("_MainTex").y, 0.0f);
}

TEST_F(SceneryTest, GradientReplacesVertexColoursAlongItsAxis) {
  Load(R"({"name": "Title", "components": [{"type": "TextGradient"}]})");
  auto* g = Get<TextGradient>("Title");
  ASSERT_TRUE(g);
  struct Case {
    const char* name;
    TextGradient::Type type;
    float offset;
    Color start, end;
    // Expected colours of the vertices at 0, 25, 50, 75 and 100 % along the axis.
    std::array<Color32, 5> want;
  };
  const Color32 black{0, 0, 0, 255}, white{255, 255, 255, 255}, grey{128, 128, 128, 255};
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 0.5f};
  const Case cases[] = {
      {"defaults: black at the bottom, white at the top",
       TextGradient::Type::Vertical,
       0,
       Color::white(),
       {0, 0, 0, 1},
       {black, Color32{64, 64, 64, 255}, grey, Color32{191, 191, 191, 255}, white}},
      {"offset 0.5: the end colour over the lower half, the middle colour at the top",
       TextGradient::Type::Vertical,
       0.5f,
       Color::white(),
       {0, 0, 0, 1},
       {black, black, black, Color32{64, 64, 64, 255}, grey}},
      {"horizontal, alpha blends too",
       TextGradient::Type::Horizontal,
       0,
       red,
       blue,
       {Color32{0, 0, 255, 128}, Color32{64, 0, 191, 159}, Color32{128, 0, 128, 191}, Color32{191, 0, 64, 223},
        Color32{255, 0, 0, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g->GradientType = c.type;
    g->Offset = c.offset;
    g->StartColor = c.start;
    g->EndColor = c.end;
    UIMesh m;
    // Along the axis at 0 .. 100 (-20 .. 80 on it), listed out of order; the other axis varies freely.
    const float at[] = {50, 0, 100, 25, 75};
    // The place of each vertex in the expected list, its position divided by 25: 50 gives 2 and
    // 100 gives 4. With the ends of the axis in the middle of the stream, taking the first and
    // last vertex as the extremes would give wrong colours.
    const int slot[] = {2, 0, 4, 1, 3};
    for (int i = 0; i < 5; ++i) {
      // The shift by -20 makes the range start away from zero, so the gradient has to be measured
      // from the lowest vertex and not from the origin.
      float v = at[i] - 20.0f, other = 7.0f * static_cast<float>(i);
      Vector3 p = c.type == TextGradient::Type::Vertical ? Vector3{other, v, 0} : Vector3{v, other, 0};
      // The odd starting colour shows up any vertex left untouched: its alpha of 9 is far from
      // every alpha expected here.
      m.vertices.push_back({p, Color32{9, 9, 9, 9}, {0, 0}});
    }
    g->ModifyMesh(m);
    for (int i = 0; i < 5; ++i) {
      const Color32 got = m.vertices[static_cast<size_t>(i)].color, want = c.want[static_cast<size_t>(slot[i])];
      EXPECT_NEAR(got.r, want.r, 1) << "vertex " << i;
      EXPECT_NEAR(got.g, want.g, 1) << "vertex " << i;
      EXPECT_NEAR(got.b, want.b, 1) << "vertex " << i;
      EXPECT_NEAR(got.a, want.a, 1) << "vertex " << i;
    }
  }
  // Switched off, the effect leaves the stream alone.
  g->SetEnabled(false);
  UIMesh m;
  m.vertices.push_back({{0, 0, 0}, Color32{9, 9, 9, 9}, {0, 0}});
  m.vertices.push_back({{0, 10, 0}, Color32{9, 9, 9, 9}, {0, 0}});
  g->ModifyMesh(m);
  EXPECT_EQ(m.vertices[1].color, (Color32{9, 9, 9, 9}));
}

// The route is listed P0, P1, P2 and the boat must wrap round to P0 after the last. The loop ends
// at the sixth entry of the visited list, or after 30 seconds, in which case the comparison of the
// lists fails instead of the test hanging.
TEST_F(SceneryTest, BoatCruisesItsRouteInOrderAndTurnsOnBeforeFacingThePoint) {
  Load(Route("Route", {{40, 0, 0}, {40, 0, 40}, {0, 0, 40}}) + R"(, {"name": "Boat", "components": [
    {"type": "Boats", "fields": {"waypoints": {"ref": "Route"}, "speed": 20}}]})");
  auto* boat = Get<Boats>("Boat");
  ASSERT_TRUE(boat);
  Frames(1);
  ASSERT_TRUE(boat->currentWaypoint);
  EXPECT_EQ(boat->currentWaypoint->gameObject()->name(), "P0");
  std::vector<int> visited{boat->counter};
  bool switchedWhileTurning = false;
  for (int f = 0; f < 60 * 30 && visited.size() < 6; ++f) {
    Quaternion before = boat->transform()->rotation();
    Frames(1);
    // Never more than 1.5 degrees a frame.
    ASSERT_LE(Quaternion::Angle(before, boat->transform()->rotation()), 1.5f + 1e-3f);
    if (boat->counter != visited.back()) {
      visited.push_back(boat->counter);
      // Measured in the frame of the switch. At 1.5 degrees a frame a right-angle turn needs at
      // least 60 frames, so a boat that had to face its heading first would never be more than a
      // degree off here. One such switch is enough.
      if (Quaternion::Angle(boat->transform()->rotation(), boat->lookRotation) > 1) switchedWhileTurning = true;
      EXPECT_EQ(boat->currentWaypoint.get(), boat->waypoints->GetChild(boat->counter));
    }
  }
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_TRUE(switchedWhileTurning);
}

// The next point is random, so the test checks no order, only that each goal is a child of the
// set, that no frame covers too much ground, and that goals are reached. The longest leg is about
// 85 units, under 3 seconds at speed 30, so 40 seconds leave ample room for five arrivals.
TEST_F(SceneryTest, BalloonDriftsOntoRandomPointsOfItsSet) {
  Load(Route("Sky", {{0, 30, 0}, {60, 40, 0}, {0, 35, 60}}) + R"(, {"name": "Balloon", "position": [10, 30, 10],
    "components": [{"type": "Balloons", "fields": {"waypoints": {"ref": "Sky"}, "speed": 30}}]})");
  auto* b = Get<Balloons>("Balloon");
  ASSERT_TRUE(b);
  Frames(1);
  ASSERT_TRUE(b->currentWaypoint);
  int arrivals = 0;
  for (int f = 0; f < 60 * 40; ++f) {
    // Taken before the frame, since arriving can pick a new goal within it. Both distances and the
    // arrival check must refer to the same old point.
    Transform* goal = b->currentWaypoint.get();
    ASSERT_TRUE(goal && goal->parent() == b->waypoints.get());
    float before = Vector3::Distance(b->transform()->position(), goal->position());
    Frames(1);
    float step = Vector3::Distance(b->transform()->position(), goal->position());
    ASSERT_LE(before - step, 30.0f / 60.0f + 1e-3f);  // at most speed x frame time
    // Exact equality is meant: the balloon has to land on the point itself, neither stopping short
    // nor overshooting.
    if (b->transform()->position() == goal->position()) ++arrivals;
  }
  EXPECT_GE(arrivals, 5);
}

TEST_F(SceneryTest, RotatorSpinsEveryChildButTheLast) {
  struct Case {
    int children;
    int spinning;
  };
  for (Case c : {Case{1, 0}, Case{3, 2}}) {
    SCOPED_TRACE(c.children);
    std::string kids;
    for (int i = 0; i < c.children; ++i)
      kids += (i ? ", " : "") + std::string(R"({"name": "C)") + std::to_string(i) +
              R"(", "components": [{"type": "BoxCollider"}]})";
    Load(R"({"name": "Spinner", "components": [{"type": "Rotator", "fields": {"yRot": 90}}], "children": [)" + kids +
         "]}");
    auto* r = Get<Rotator>("Spinner");
    ASSERT_TRUE(r);
    // Sixty turning frames at 90 degrees a second make the quarter turn. The tolerance of 2
    // degrees is little more than one frame's 1.5.
    Frames(61);  // the first frame starts it
    EXPECT_EQ(static_cast<int>(r->objs.size()), c.spinning);
    for (int i = 0; i < c.children; ++i) {
      Transform* t = r->transform()->GetChild(i);
      float yaw = t->localEulerAngles().y;
      if (i < c.spinning)
        EXPECT_NEAR(yaw, 90.0f, 2.0f) << "child " << i;
      else
        EXPECT_NEAR(yaw, 0.0f, 1e-3f) << "child " << i;
    }
    // DoThis must turn the colliders of all the children into triggers, including the last one,
    // which does not spin and is not counted in objs.
    r->DoThis();
    for (int i = 0; i < c.children; ++i)
      EXPECT_TRUE(r->transform()->GetChild(i)->gameObject()->GetComponent<BoxCollider>()->isTrigger);
  }
}

// A printf pattern whose %s sits inside the fields of the destruction component, so the text put
// there must be empty or start with a comma. Any further percent sign would be read as a
// conversion. Gravity is off so that the chunks' speed comes from the throw alone, and the second
// chunk weighs 2 so that the effect of mass can be seen.
const char* kProp = R"({"name": "Barrel", "components": [
    {"type": "BoxCollider"}, {"type": "MeshFilter", "fields": {"mesh": "box"}},
    {"type": "MeshRenderer", "fields": {"sharedMaterial": "Lit #a0522d"}}, {"type": "destruction", "fields": {
      "Chunks": [{"ref": "c0"}, {"ref": "c1"}], "HidingObjs": [{"ref": "whole"}], "FX": {"ref": "fx"}%s}}],
  "children": [
    {"id": "whole", "name": "Whole", "active": false},
    {"id": "fx", "name": "FX", "active": false},
    {"id": "c0", "name": "Chunk0", "active": false, "rotation": [0, 90, 0], "components": [
      {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "SphereCollider", "fields": {"radius": 0.2}}]},
    {"id": "c1", "name": "Chunk1", "active": false, "position": [0, 3, 0], "components": [
      {"type": "Rigidbody", "fields": {"useGravity": false, "mass": 2}}, {"type": "SphereCollider", "fields": {"radius": 0.2}}]}]})";

// The finished JSON has to fit in 2048 bytes with its terminator; snprintf cuts off the rest, and
// a cut scene would not parse.
std::string Prop(const std::string& extra) {
  char buf[2048];
  std::snprintf(buf, sizeof buf, kProp, extra.c_str());
  return buf;
}

TEST_F(SceneryTest, PropWithTheDefaultsBreaksAfterTwoSecondsAndGoesFifteenLater) {
  Load(Prop(""));
  auto* d = Get<destruction>("Barrel");
  ASSERT_TRUE(d);
  // Looks below the prop's own transform because several of these children start inactive, where
  // GameObject::Find would miss them.
  auto child = [d](const char* name) { return d->transform()->Find(name)->gameObject(); };
  GameObject* whole = child("Whole");
  Frames(2);
  EXPECT_TRUE(whole->activeSelf());  // shown while intact
  // This makes 117 frames, just short of the 120 of two seconds; the ten that follow go past it.
  // The clean-up is bracketed the same way: fifteen seconds after the break is about frame 1020,
  // checked at 1002 and again at 1042.
  Frames(60 + 55);
  EXPECT_FALSE(d->broken);
  Frames(10);
  ASSERT_TRUE(d->broken);
  EXPECT_FALSE(whole->activeSelf());
  EXPECT_TRUE(child("FX")->activeSelf());
  EXPECT_FALSE(d->GetComponent<MeshRenderer>()->enabled());
  EXPECT_FALSE(d->GetComponent<BoxCollider>()->enabled());
  Frames(5);
  // Thrown along their own -z: the turned chunk sideways (-x), the lighter one faster.
  Vector3 v0 = child("Chunk0")->GetComponent<Rigidbody>()->velocity();
  Vector3 v1 = child("Chunk1")->GetComponent<Rigidbody>()->velocity();
  EXPECT_LT(v0.x, -1.0f);
  EXPECT_NEAR(v0.z, 0.0f, 0.05f);
  EXPECT_LT(v1.z, -1.0f);
  // The same push on twice the mass gives half the speed, so the first chunk must be twice as
  // fast, within 5 %.
  EXPECT_NEAR(v0.magnitude(), 2.0f * v1.magnitude(), 0.05f * v0.magnitude());
  Frames(60 * 15 - 30);
  EXPECT_TRUE(GameObject::Find("Barrel"));
  Frames(40);
  EXPECT_FALSE(GameObject::Find("Barrel"));
}

TEST_F(SceneryTest, PropBrokenByClickBreaksOnceAndASecondClickDoesNothing) {
  Load(Prop(R"(, "AutoDestroy": false, "BreakByClick": true, "DestroyAftertime": false)"));
  auto* d = Get<destruction>("Barrel");
  ASSERT_TRUE(d);
  // Three seconds are well past the default two-second timer, so an intact prop here shows that
  // AutoDestroy is really off.
  Frames(60 * 3);
  EXPECT_FALSE(d->broken);  // no timer
  d->OnClick();
  ASSERT_TRUE(d->broken);
  EXPECT_FALSE(d->BreakByClick);
  // The push has to be in the chunk's velocity before it is sampled; otherwise the first click's
  // throw would look like a second one.
  Frames(3);
  auto* chunk = d->transform()->Find("Chunk1")->gameObject()->GetComponent<Rigidbody>();
  Vector3 v = chunk->velocity();
  d->OnClick();
  Frames(3);
  EXPECT_NEAR((chunk->velocity() - v).magnitude(), 0.0f, 1e-3f);  // not pushed again
  Frames(60 * 20);
  EXPECT_TRUE(GameObject::Find("Barrel"));  // DestroyAftertime off
}

// Three props, each with a body dropped on it: the crate has a spare parent for its copy, the
// marker has none, and the buoy is hit by a body without the Player tag. The broken version has
// AutoDestTime 0, so it breaks at once, and a 30-second clean-up of its own that must not decide
// when it goes.
TEST_F(SceneryTest, IntactPropSwapsForItsBrokenVersionWhenThePlayerHitsIt) {
  WriteAsset("prefabs/broken.json", R"({"root": {"name": "Broken", "components": [{"type": "destruction",
    "fields": {"AutoDestTime": 0, "time": 30}}]}})");
  Load(R"({"name": "Ground", "position": [0, -1, 0], "scale": [40, 1, 40], "components": [{"type": "BoxCollider"}]},
    {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider"},
      {"type": "DestructableObject", "fields": {"destructableObject": "prefabs/broken.json",
        "spareParent": {"ref": "spare"}}}], "children": [{"id": "spare", "name": "Spare", "active": false}]},
    {"name": "Buoy", "tag": "Untagged", "position": [3, 0.5, 0], "components": [{"type": "BoxCollider"},
      {"type": "DestructableObject", "fields": {"destructableObject": "prefabs/broken.json",
        "spareParent": {"ref": "buoySpare"}}}], "children": [{"id": "buoySpare", "name": "Spare", "active": false}]},
    {"name": "Marker", "position": [-3, 0.5, 0], "components": [{"type": "BoxCollider"},
      {"type": "DestructableObject", "fields": {"destructableObject": "prefabs/broken.json"}}]},
    {"name": "Swimmer", "tag": "Player", "position": [-3, 3, 0], "components": [{"type": "Rigidbody"},
      {"type": "SphereCollider", "fields": {"radius": 0.5}}]},
    {"name": "Bike", "tag": "Player", "position": [0, 3, 0], "components": [{"type": "Rigidbody"},
      {"type": "SphereCollider", "fields": {"radius": 0.5}}]},
    {"name": "Drifter", "position": [3, 3, 0], "components": [{"type": "Rigidbody"},
      {"type": "SphereCollider", "fields": {"radius": 0.5}}]})");
  GameObject* crate = GameObject::Find("Crate");
  ASSERT_TRUE(crate);
  Frames(1);
  EXPECT_FALSE(GameObject::Find("Broken"));  // made ahead, hidden until the hit
  ASSERT_EQ(crate->transform()->Find("Spare")->childCount(), 1);
  for (int f = 0; f < 120 && (GameObject::Find("Crate") || GameObject::Find("Marker")); ++f) Frames(1);
  EXPECT_FALSE(GameObject::Find("Crate"));   // the player's bike broke it (its copy made ahead)
  EXPECT_FALSE(GameObject::Find("Marker"));  // and this one (its copy made at the hit)
  EXPECT_TRUE(GameObject::Find("Buoy"));     // anything else does not
  std::vector<GameObject*> pieces;
  // Only root objects count, because the buoy's unused copy still hangs under its inactive spare
  // parent. Copies already marked for destruction are left out too.
  for (GameObject* root : SceneManager::GetActiveScene()->rootObjects())
    if (root->name() == "Broken" && !root->destroyRequested()) pieces.push_back(root);
  ASSERT_EQ(pieces.size(), 2u);
  GameObject* broken = pieces[0];
  EXPECT_NEAR(broken->transform()->position().y, 0.5f, 1e-4f);  // where the prop stood
  EXPECT_TRUE(broken->activeInHierarchy());
  Frames(2);
  EXPECT_TRUE(broken->GetComponent<destruction>()->broken);
  // With the two frames before it this is 307 frames after the hits, just past five seconds and
  // far short of the copy's own 30.
  Frames(60 * 5 + 5);
  EXPECT_FALSE(GameObject::Find("Broken"));  // gone after 5 s, whatever its own timer says
}

// The agent plans the path but has speed 0, so the guide stays where it is. The scene gives it no
// LineRenderer; the component has to supply one.
TEST_F(SceneryTest, PathPreviewPlansRoundAnIslandDrawsAYellowLineAndNeverMoves) {
  Load(R"({"id": "goal", "name": "Goal", "position": [0, 0.5, 60]},
    {"name": "Island", "position": [0, 0, 30], "scale": [10, 4, 10], "components": [{"type": "BoxCollider"}]},
    {"name": "Guide", "position": [0, 0.5, 0], "components": [{"type": "NavMeshAgent"},
      {"type": "test", "fields": {"target": {"ref": "goal"}}}]})");
  GameObject* guide = GameObject::Find("Guide");
  ASSERT_TRUE(guide);
  Frames(30);
  EXPECT_EQ(guide->transform()->position(), (Vector3{0, 0.5f, 0}));
  auto* agent = guide->GetComponent<NavMeshAgent>();
  EXPECT_EQ(agent->speed, 0.0f);
  ASSERT_EQ(agent->corners().size(), 3u);  // out round the island and in again
  // The island spans x from -5 to 5, so a corner beyond 6 keeps clear of its edge. The absolute
  // value allows a way round on either side.
  EXPECT_GT(std::fabs(agent->corners()[1].x), 6.0f);
  auto* line = guide->GetComponent<LineRenderer>();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->positionCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(line->GetPosition(i), agent->corners()[static_cast<size_t>(i)]);
  EXPECT_EQ(line->startWidth, 0.5f);
  EXPECT_EQ(line->endWidth, 0.5f);
  EXPECT_EQ(line->startColor, line->endColor);
  EXPECT_GT(line->startColor.r, 0.9f);
  EXPECT_GT(line->startColor.g, 0.9f);
  EXPECT_LT(line->startColor.b, 0.1f);
  // The target moves: the line follows; with nothing in the way it is straight.
  GameObject::Find("Goal")->transform()->SetPosition({30, 0.5f, 0});
  Frames(1);
  EXPECT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->GetPosition(1), (Vector3{30, 0.5f, 0}));
}

// The overlay starts inactive, so the key is handled by a separate active object. Once open, the
// overlay first takes its light colour from the scene's light, and later changes to its fields are
// written back to the light and the water material.
TEST_F(SceneryTest, OverlayMeasuresTheFrameRateAndAppliesTheTuning) {
  WriteAsset("materials/sea.json", R"({"shader": "Water", "properties": {"_ReflectionIntensity": 1.0}})");
  Load(R"({"id": "sun", "name": "Sun", "components": [{"type": "Light", "fields": {"color": [1, 0.9, 0.8]}}]},
    {"name": "Sea", "components": [{"type": "MirrorReflection"}]},
    {"id": "overlay", "name": "Overlay", "active": false, "components": [{"type": "FrameCount", "fields": {
      "directLight": {"ref": "sun"}, "oceanMat": "materials/sea.json", "intevalTime": 0.5}}]},
    {"name": "Keys", "components": [{"type": "DebugOverlayKey", "fields": {"overlay": {"ref": "overlay"}}}]})");
  GameObject* overlay = GameObject::Find("Overlay");
  ASSERT_FALSE(overlay);  // closed until the key
  Frames(5);
  Input::FeedKeyPress(KeyCode::F3);
  Frames(2);
  overlay = GameObject::Find("Overlay");
  ASSERT_TRUE(overlay);
  auto* fc = overlay->GetComponent<FrameCount>();
  EXPECT_TRUE(fc->mirrorReflection);  // found in the scene
  EXPECT_NEAR(fc->lightColor.g, 0.9f, 1e-5f);
  // More than two measuring intervals of 0.5 seconds, 30 frames each, so the figure read is not
  // from an interval still filling up.
  Frames(70);
  EXPECT_NEAR(fc->frameCount, 60.0f, 2.5f);
  fc->lightColor = {0.2f, 0.4f, 0.6f, 1};
  fc->reflectionIntensity = 0.25f;
  Frames(1);
  EXPECT_EQ(GameObject::Find("Sun")->GetComponent<Light>()->color, (Color{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_FLOAT_EQ(fc->oceanMat->GetFloat("_ReflectionIntensity"), 0.25f);
  EXPECT_FLOAT_EQ(fc->oceanMat->GetFloat("_ShoreLineIntensity"), 4.8f);
  Input::FeedKeyPress(KeyCode::F3);
  Frames(2);
  EXPECT_FALSE(GameObject::Find("Overlay"));
}

// No frame is run before the mesh is read, so it must exist as soon as the scene has loaded. The
// unknown shape is only logged, and the other parts are still built.
TEST_F(SceneryTest, SceneryMeshIsBuiltAtLoadFlatShadedAndColoured) {
  Load(R"({"name": "Isle", "components": [{"type": "SceneryMesh", "fields": {"parts": [
      {"shape": "mound", "size": [20, 4, 20]},
      {"shape": "box", "pos": [0, 5, 0], "size": [3, 2, 3], "color": [1, 0, 0]},
      {"shape": "teapot"}],
    "outline": [[-200, -200], [200, -200], [200, 200], [-200, 200]]}}]})");
  auto* s = Get<SceneryMesh>("Isle");
  ASSERT_TRUE(s && s->builtMesh());
  Mesh* m = s->builtMesh();
  EXPECT_TRUE(LogContains("unknown shape 'teapot'"));
  EXPECT_EQ(m->vertices.size(), m->colors.size());
  EXPECT_EQ(m->vertices.size(), m->triangles.size());  // every corner its own: flat shading
  // The box's twelve red triangles, each facing out of the box.
  int red = 0;
  // Here t is used directly as a vertex index, which relies on the triangle list naming the
  // vertices in order, three to a triangle.
  for (size_t t = 0; t < m->triangles.size(); t += 3) {
    const Color& c = m->colors[t];
    if (c.r > 0.75f && c.g < 0.1f) {
      ++red;
      Vector3 centre = (m->vertices[t] + m->vertices[t + 1] + m->vertices[t + 2]) * (1.0f / 3.0f);
      // A positive product means the normal points away from the box's middle at (0, 5, 0). For a
      // convex shape this holds for each outward face.
      EXPECT_GT(Vector3::Dot(m->normals[t], centre - Vector3{0, 5, 0}), 0);
    }
  }
  EXPECT_EQ(red, 12);
  // The shore reaches 160 m beyond its waterline and its hills rise above the water.
  EXPECT_GT(m->boundsExtents.x, 300.0f);
  // The red box ends at height 5 + 1 = 6, so a top above 8 has to come from the hills of the
  // shore.
  EXPECT_GT(m->boundsCenter.y + m->boundsExtents.y, 8.0f);
  auto* filter = Get<MeshFilter>("Isle");
  ASSERT_TRUE(filter && Get<MeshRenderer>("Isle"));
  // Compared by pointer: the filter must draw the very mesh the component built, not an equal
  // copy.
  EXPECT_EQ(filter->mesh.get(), m);
}

}  // namespace
}  // namespace wl::test
