// What the cameras render each frame, as the null backend records it: order, call-backs, the
// culling switch, targets, culling masks and view culling.
#include "RenderTest.h"

namespace wl::test {
namespace {

using PassTest = RenderTest;

// Two component objects joined by a comma but without the enclosing brackets, because Obj adds
// those. Tests can therefore pass it as the whole component list.
const char* kBox = R"({"type": "MeshFilter", "fields": {"mesh": "box"}}, {"type": "MeshRenderer"})";

// Builds one scene object as JSON text by plain concatenation. `extra` is raw key/value text that
// goes between the name and the components, and its leading comma is dropped when it is empty:
// Obj("Box", "", kBox) starts with {"name": "Box", "components": [. Nothing is escaped, so
// arguments must already be valid JSON fragments, and the caller puts the commas between objects.
std::string Obj(const std::string& name, const std::string& extra, const std::string& components) {
  return R"({"name": ")" + name + "\"" + (extra.empty() ? "" : ", " + extra) + R"(, "components": [)" + components +
         "]}";
}

// Mirror is listed after Main but has depth -1 against 0, so the expected order can come only from
// the depth, not from the order in the scene.
TEST_F(PassTest, CamerasRenderInDepthOrderBetweenTheirCallbacks) {
  // The main camera clears only depth, so the one before it still shows.
  ASSERT_TRUE(
      LoadObjects(Obj("Main", R"("tag": "MainCamera", "position": [0, 0, -5])",
                      R"({"type": "Camera", "fields": {"depth": 0, "clearFlags": 3}}, {"type": "RenderProbe"})") +
                  "," +
                  Obj("Mirror", R"("position": [0, 0, -5])",
                      R"({"type": "Camera", "fields": {"depth": -1}},
                                 {"type": "RenderProbe", "fields": {"invertWhileRendering": true}})") +
                  "," + Obj("Box", "", kBox)));
  std::vector<std::string> journal;
  auto* mainCam = Get<Camera>("Main");
  auto* mirror = Get<Camera>("Mirror");
  // The probe keeps a bare pointer to the local vector, so no frame may run with the probe alive
  // once the vector is out of scope.
  Get<RenderProbe>("Main")->journal = &journal;
  Get<RenderProbe>("Mirror")->journal = &journal;
  EXPECT_EQ(Camera::main(), mainCam);
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"pre Mirror", "post Mirror", "pre Main", "post Main"}));
  const FrameRecord& f = RenderSystem::Get().lastFrame();
  ASSERT_EQ(f.passes.size(), 2u);
  EXPECT_EQ(f.passes[0].camera, mirror);
  // The switch set just before a camera renders holds for that camera only.
  EXPECT_TRUE(f.passes[0].invertCulling);
  EXPECT_FALSE(f.passes[1].invertCulling);
  // Mirror's probe turns the global switch on in its pre call-back and off again in its post
  // call-back, so nothing is left over after the frame.
  EXPECT_FALSE(GL::invertCulling);
  auto* box = Get<MeshRenderer>("Box");
  EXPECT_TRUE(f.Drew(mirror, box));
  EXPECT_TRUE(f.Drew(mainCam, box));
  EXPECT_TRUE(box->isVisible());

  // Disabled and destroyed cameras stop rendering; the main camera goes with its tag.
  mirror->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(RenderSystem::Get().lastFrame().passes.size(), 1u);
  Destroy(mainCam->gameObject());
  // Camera::main() is checked after one frame and the pass list only after a second, so the test
  // does not demand that the frame following Destroy already lacks Main's pass.
  Frames(1);
  EXPECT_EQ(Camera::main(), nullptr);
  Frames(1);
  EXPECT_TRUE(RenderSystem::Get().lastFrame().passes.empty());
  // With no pass left to draw the box, its visibility must fall back to false instead of keeping
  // the last camera's answer.
  EXPECT_FALSE(box->isVisible());
}

TEST_F(PassTest, TargetBoundAfterTheFirstRenderTakesEffectFromTheNextFrame) {
  ASSERT_TRUE(LoadObjects(
      Obj("Refl", R"("position": [0, 0, -5])",
          R"({"type": "Camera"}, {"type": "RenderProbe", "fields": {"targetAfterRender": "128x128@16"}})")));
  auto* cam = Get<Camera>("Refl");
  Frames(1);
  // The reference is kept over the next Frames call and read again below, which relies on
  // lastFrame() refilling one record in place.
  const FrameRecord& f = RenderSystem::Get().lastFrame();
  ASSERT_EQ(f.passes.size(), 1u);
  EXPECT_FALSE(f.passes[0].target);  // the very first render goes to the screen
  // Element 2 is the viewport's width: 320 for the test screen here, 128 once the probe's post
  // call-back has put its 128x128 texture on the camera.
  EXPECT_EQ(f.passes[0].viewport[2], 320);
  Frames(1);
  ASSERT_EQ(f.passes.size(), 1u);
  EXPECT_EQ(f.passes[0].target.get(), cam->targetTexture.get());
  EXPECT_EQ(f.passes[0].viewport[2], 128);
}

TEST_F(PassTest, CullingMaskAndViewDecideWhatIsDrawn) {
  // The mask -17 is ~(1 << 4), every bit but bit 4. NoWater clears depth only (3), since a full
  // clear over the same viewport could hide All's pass and leave it without items to check.
  ASSERT_TRUE(LoadObjects(
      Obj("All", R"("position": [0, 0, -5])", R"({"type": "Camera"})") + "," +
      // Everything but layer 4 (the water's layer).
      Obj("NoWater", R"("position": [0, 0, -5])",
          R"({"type": "Camera", "fields": {"cullingMask": -17, "clearFlags": 3}})") +
      "," + Obj("Water", R"("layer": 4)", kBox) + "," + Obj("Ahead", R"("position": [1, 0, 3])", kBox) + "," +
      Obj("Behind", R"("position": [0, 0, -20])", kBox) + "," + Obj("Off", R"("active": false)", kBox) + "," +
      Obj("Hidden", "", R"({"type": "MeshFilter", "fields": {"mesh": "box"}},
          {"type": "MeshRenderer", "enabled": false})") +
      "," + Obj("NoMesh", "", R"({"type": "MeshRenderer"})")));
  Frames(1);
  const FrameRecord& f = RenderSystem::Get().lastFrame();
  auto* all = Get<Camera>("All");
  auto* noWater = Get<Camera>("NoWater");
  EXPECT_TRUE(f.Drew(all, Get<MeshRenderer>("Water")));
  EXPECT_FALSE(f.Drew(noWater, Get<MeshRenderer>("Water")));
  EXPECT_TRUE(f.Drew(noWater, Get<MeshRenderer>("Ahead")));
  EXPECT_FALSE(f.Drew(all, Get<MeshRenderer>("Behind")));  // behind the camera
  EXPECT_FALSE(f.Drew(all, Get<MeshRenderer>("Hidden")));
  EXPECT_FALSE(f.Drew(all, Get<MeshRenderer>("NoMesh")));
  // The two are Water and Ahead. Behind is out of view, Hidden has its renderer disabled and
  // NoMesh has nothing to draw. Off, the inactive object, is covered by this count alone.
  EXPECT_EQ(f.FirstPass(all)->itemCount, 2);

  // Moving into view is seen in the same frame's render.
  GameObject::Find("Behind")->transform()->SetPosition({0, 0, 10});
  Frames(1);
  EXPECT_TRUE(f.Drew(all, Get<MeshRenderer>("Behind")));
}

// A headless game run lists nothing for the null backend: the cameras' passes and call-backs still
// run, no renderer is placed or culled; listing again sees where things are now.
TEST_F(PassTest, UnlistedFramesKeepThePassesAndCallbacksButListNothing) {
  ASSERT_TRUE(LoadObjects(Obj("Main", R"("position": [0, 0, -5])", R"({"type": "Camera"}, {"type": "RenderProbe"})") +
                          "," + Obj("Box", "", kBox)));
  std::vector<std::string> journal;
  Get<RenderProbe>("Main")->journal = &journal;
  const FrameRecord& f = RenderSystem::Get().lastFrame();
  RenderSystem::Get().SetListUnseenFrames(false);
  Frames(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"pre Main", "post Main", "pre Main", "post Main"}));
  // Two frames ran but one pass is recorded: the list is started afresh for each frame, while the
  // journal above keeps both.
  ASSERT_EQ(f.passes.size(), 1u);
  EXPECT_TRUE(f.items.empty());
  // The box moves while nothing is being listed. If listing resumed with the place it had at the
  // start, the origin, the box would wrongly count as drawn in the next frame.
  GameObject::Find("Box")->transform()->SetPosition({0, 0, -20});  // behind the camera
  RenderSystem::Get().SetListUnseenFrames(true);
  Frames(1);
  EXPECT_FALSE(f.Drew(Get<Camera>("Main"), Get<MeshRenderer>("Box")));
  GameObject::Find("Box")->transform()->SetPosition({0, 0, 0});
  Frames(1);
  EXPECT_TRUE(f.Drew(Get<Camera>("Main"), Get<MeshRenderer>("Box")));
}

TEST_F(PassTest, ACameraWhosePixelsALaterOneClearsAgainIsNotDrawn) {
  // Later cameras (higher depth) over the first: only a full clear of a viewport that contains the
  // first one's, on the same target, hides it. Its call-backs run either way.
  struct Case {
    // The component text of the second camera, which also serves as the trace label when a case
    // fails.
    const char* later;
    // Whether First's pass is expected to be marked hidden.
    bool hidden;
  } cases[] = {
      {R"({"type": "Camera", "fields": {"depth": 1}})", true},
      {R"({"type": "Camera", "fields": {"depth": 1, "clearFlags": 2}})", true},
      {R"({"type": "Camera", "fields": {"depth": 1, "clearFlags": 3}})", false},
      {R"({"type": "Camera", "fields": {"depth": 1, "clearFlags": 4}})", false},
      {R"({"type": "Camera", "fields": {"depth": 1, "rect": [0, 0, 0.5, 1]}})", false},
      {R"({"type": "Camera", "fields": {"depth": -1}})", false},
      {R"({"type": "Camera", "enabled": false, "fields": {"depth": 1}})", false},
  };
  // The first two cases clear the full viewport after First and hide it. The others each miss one
  // condition: flags 3 and 4 are not full clears, the half-width rect covers 160 of 320 pixels,
  // depth -1 renders before First, and a disabled camera does not render.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.later);
    ASSERT_TRUE(
        LoadObjects(Obj("First", R"("position": [0, 0, -5])", R"({"type": "Camera"}, {"type": "RenderProbe"})") + "," +
                    Obj("Later", R"("position": [0, 0, -5])", c.later) + "," + Obj("Box", "", kBox)));
    std::vector<std::string> journal;
    Get<RenderProbe>("First")->journal = &journal;
    Frames(1);
    const FrameRecord& f = RenderSystem::Get().lastFrame();
    const CameraPass* first = f.FirstPass(Get<Camera>("First"));
    // A hidden camera still gets its entry in the pass list, so a missing pass is a failure even
    // in the cases that expect it hidden.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->hidden, c.hidden);
    // A hidden pass lists no items, hence the expected value is the exact opposite of the flag.
    EXPECT_EQ(f.Drew(Get<Camera>("First"), Get<MeshRenderer>("Box")), !c.hidden);
    EXPECT_EQ(journal, (std::vector<std::string>{"pre First", "post First"}));
  }
  // A camera drawing into a texture is never hidden by one drawing to the screen.
  ASSERT_TRUE(LoadObjects(Obj("First", R"("position": [0, 0, -5])", R"({"type": "Camera"})") + "," +
                          Obj("Later", R"("position": [0, 0, -5])", R"({"type": "Camera", "fields": {"depth": 1}})") +
                          "," + Obj("Box", "", kBox)));
  // Both cameras are set up as in the first case above, where First was hidden; the different
  // target alone must change the outcome. It is set before the first frame, so it already holds
  // for the pass checked here.
  Get<Camera>("First")->targetTexture = RenderTexture::Create(64, 64, 16);
  Frames(1);
  EXPECT_TRUE(RenderSystem::Get().lastFrame().Drew(Get<Camera>("First"), Get<MeshRenderer>("Box")));
}

TEST_F(PassTest, TransparentThingsDrawAfterOpaqueOnesFarthestFirst) {
  auto box = [](const std::string& mat) {
    return R"({"type": "MeshFilter", "fields": {"mesh": "box"}}, {"type": "MeshRenderer", "fields": {"sharedMaterial": ")" +
           mat + "\"}}";
  };
  ASSERT_TRUE(LoadObjects(Obj("Cam", R"("position": [0, 0, -5])", R"({"type": "Camera"})") + "," +
                          Obj("GlassNear", R"("position": [0, 0, 1])", box("Unlit/Transparent")) + "," +
                          Obj("GlassFar", R"("position": [0, 0, 9])", box("Unlit/Transparent")) + "," +
                          Obj("SolidFar", R"("position": [0, 0, 8])", box("Lit")) + "," +
                          Obj("SolidNear", R"("position": [0, 0, 2])", box("Lit"))));
  Frames(1);
  const FrameRecord& f = RenderSystem::Get().lastFrame();
  std::vector<std::string> order;
  for (const DrawItem& it : f.items) order.push_back(it.renderer->gameObject()->name());
  // Seen from the camera at z = -5 the distances are SolidNear 7, SolidFar 13, GlassFar 14 and
  // GlassNear 6. Opaque items go nearest first and transparent ones farthest first; one sort by
  // distance over everything would have put GlassNear at the front.
  EXPECT_EQ(order, (std::vector<std::string>{"SolidNear", "SolidFar", "GlassFar", "GlassNear"}));
}

TEST_F(PassTest, ClearModeSkyboxUsesTheCamerasOwnSkyFirst) {
  ASSERT_TRUE(LoadObjects(
      Obj("Settings", "", R"({"type": "SceneLighting", "fields": {"skybox": "Skybox/Gradient #336699"}})") + "," +
      Obj("Own", "", R"({"type": "Camera"}, {"type": "Skybox", "fields": {"material": "Skybox/Gradient"}})") + "," +
      Obj("Scene", "", R"({"type": "Camera"})") + "," +
      Obj("Solid", "", R"({"type": "Camera", "fields": {"clearFlags": 2}})")));
  Frames(1);
  const FrameRecord& f = RenderSystem::Get().lastFrame();
  // Pointers are compared, so the pass must refer to the very material the component holds, not to
  // an equal one.
  EXPECT_EQ(f.FirstPass(Get<Camera>("Own"))->skybox, Get<Skybox>("Own")->material.get());
  EXPECT_EQ(f.FirstPass(Get<Camera>("Scene"))->skybox, RenderSettings::skybox.get());
  // Clear flags 2 ask for a plain colour, so the pass carries no sky although the scene has one.
  EXPECT_EQ(f.FirstPass(Get<Camera>("Solid"))->skybox, nullptr);
  Get<Skybox>("Own")->SetEnabled(false);
  Frames(1);
  // A disabled Skybox component counts as absent, and the camera falls back to the scene's sky.
  EXPECT_EQ(f.FirstPass(Get<Camera>("Own"))->skybox, RenderSettings::skybox.get());
}

}  // namespace
}  // namespace wl::test
