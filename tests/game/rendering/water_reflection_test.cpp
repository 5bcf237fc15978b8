// The water's planar reflection on the null backend: the level-of-detail table, the mirrored
// camera and its matrices, the shared texture's life, the skybox rules, the water layer, and what
// each Graphics level sets up.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "game/progress/PrefKeys.h"
#include "game/rendering/water/MirrorReflection.h"
#include "game/rendering/water/ReflectionCameraControl.h"
#include "game/rendering/water/WaterQuality.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

// Two component entries with no brackets round them, so that a test can paste them straight into
// an object's "components" array.
const char* kBox =
    R"({"type": "MeshFilter", "fields": {"mesh": "box"}}, {"type": "MeshRenderer", "fields": {"sharedMaterial": "Lit #ff00ff"}})";

// Builds the JSON of one water object. mirrorFields is pasted in as the inside of the
// MirrorReflection's "fields", so it is either empty or comma-separated members with no comma at
// the ends. The layer, 4, is the bit 1 << 4 that the culling mask checks below look for, and the
// scale of 3 in x and z is what makes the inverse scale visible in the projection matrix.
std::string Water(const std::string& name, float height, const std::string& mirrorFields, bool quality = false) {
  return R"({"name": ")" + name + R"(", "layer": 4, "position": [0, )" + std::to_string(height) +
         R"(, 0], "scale": [3, 1, 3], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "plane"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Water #2060a0"}},
      {"type": "MirrorReflection", "fields": {)" +
         mirrorFields + "}}" + (quality ? R"(, {"type": "WaterQuality"})" : "") + "]}";
}

// Both arguments are pasted behind something already written, so each must start with a comma when
// it is not empty: extra follows the Camera component, cameraFields follows its depth. The
// MainCamera tag is what lets the water find this camera, and the depth of 3 is what the
// reflection camera's depth is measured from.
std::string Viewer(const std::string& extra = "", const std::string& cameraFields = "") {
  return R"({"name": "Viewer", "tag": "MainCamera", "position": [1, 7, -12], "rotation": [20, 10, 0], "components": [
      {"type": "Camera", "fields": {"depth": 3)" +
         cameraFields + "}}" + extra + "]}";
}

class WaterReflectionTest : public EngineTest {
 protected:
  // The quality level and the render system are reached through statics and not through the
  // fixture, so they are put back here. Otherwise a test that lowered the level or started
  // offscreen drawing could change how the next one runs.
  void TearDown() override {
    QualitySettings::SetQualityLevel(2);
    EngineTest::TearDown();
    RenderSystem::Get().StopGL();
  }
  // Wraps comma-separated objects into a scene. A function that returns a value cannot use the
  // ASSERT macros, so the loader's message is reported with EXPECT and the result goes back for
  // the caller to assert on.
  bool Load(const std::string& objects) {
    std::string error;
    const bool ok = LoadScene(R"({"name": "test", "objects": [)" + objects + "]}", &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  // Null when the object is missing as well as when it has no MirrorReflection, so a misspelt name
  // shows up as a null pointer in the test.
  MirrorReflection* Mirror(const std::string& name) {
    GameObject* go = GameObject::Find(name);
    return go ? go->GetComponent<MirrorReflection>() : nullptr;
  }
  static Camera* FindCamera(const std::string& prefix) {
    for (Camera* c : Camera::allCameras())
      if (c->gameObject()->name().rfind(prefix, 0) == 0) return c;
    return nullptr;
  }
};

TEST_F(WaterReflectionTest, AlphaIsClampedAndPicksTheLevelOfDetailWithTheReflectionSwitch) {
  struct Case {
    bool reflect;
    float alpha, stored;
    int lod;
  };
  // The expected level is 200 with reflection and 100 without, plus 50 when the clamped alpha is
  // below 1. So 1.7 becomes 1 and gives 200 or 100, 0.99 gives 250 or 150, and -0.5 becomes 0 and
  // gives 250.
  const Case cases[] = {{true, 1.7f, 1.0f, 200},
                        {true, 0.99f, 0.99f, 250},
                        {false, 1.7f, 1.0f, 100},
                        {false, 0.99f, 0.99f, 150},
                        {true, -0.5f, 0.0f, 250}};
  ASSERT_TRUE(Load(Viewer() + "," + Water("Sea", 0, "")));
  MirrorReflection* m = Mirror("Sea");
  Material* ocean = m->oceanMaterial.get();
  ASSERT_NE(ocean, nullptr);  // taken from the renderer beside it
  EXPECT_EQ(ocean, GameObject::Find("Sea")->GetComponent<MeshRenderer>()->sharedMaterial.get());
  // One component and one material go through the whole table, so a case also checks that the
  // frame overwrites what the case before it left, such as 250 falling to 100 between the second
  // and the third.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reflect " << c.reflect << " alpha " << c.alpha);
    // Both fields are plain writes with no effect of their own: the clamping and the material's
    // values come from the component's work in the next frame.
    m->enableMirrorReflection = c.reflect;
    m->alpha = c.alpha;
    Frames(1);
    EXPECT_FLOAT_EQ(m->alpha, c.stored);
    EXPECT_FLOAT_EQ(ocean->GetFloat("_Alpha"), c.stored);
    EXPECT_EQ(ocean->shader()->maximumLOD, c.lod);
    // The static function is given the unclamped alpha, so it has to reach the same level for 1.7
    // as for 1.0 without relying on the clamping done in the frame.
    EXPECT_EQ(MirrorReflection::LevelOfDetail(c.reflect, c.alpha), c.lod);
  }
}

TEST_F(WaterReflectionTest, TheCameraIsMirroredInTheLiftedWaterPlaneWithAnObliqueNearPlane) {
  // A height other than zero keeps a mirror through the origin from passing as a mirror through
  // the water.
  const float h = 2.0f;
  ASSERT_TRUE(Load(Viewer(R"(, {"type": "Skybox", "fields": {"material": "Skybox/Gradient"}})") + "," +
                   Water("Sea", h, R"("m_TextureSize": 128)") + "," +
                   R"({"name": "Above", "position": [0, 4, 0], "components": [)" + kBox + "]}"));
  Camera* viewer = GameObject::Find("Viewer")->GetComponent<Camera>();
  // Viewer() already places the camera at y 7, which is h + 5 for this h. Setting it again from h
  // keeps the expectations below right if h is changed.
  viewer->transform()->SetPosition({1, h + 5, -12});
  MirrorReflection* m = Mirror("Sea");
  EXPECT_EQ(MirrorReflection::instance(), m);
  Frames(1);
  ASSERT_EQ(m->cam.get(), viewer);  // the main camera, stored
  Camera* r = m->m_ReflectionCamera.get();
  ASSERT_NE(r, nullptr);
  RenderTexture* tex = MirrorReflection::m_ReflectionTexture.get();
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width, 128);
  EXPECT_EQ(tex->height, 128);
  EXPECT_EQ(tex->depth, 16);
  EXPECT_TRUE(tex->isPowerOfTwo);
  EXPECT_TRUE(tex->dontSave);
  // Instance ids differ from run to run, so the expected names are put together from the live
  // objects. The texture's name carries the water's id alone, the camera's name the ids of both
  // water and viewer.
  const std::string id = std::to_string(GameObject::Find("Sea")->GetInstanceID());
  EXPECT_EQ(tex->name(), "__MirrorReflection" + id);
  EXPECT_EQ(r->gameObject()->name(),
            "Mirror Refl Camera id" + id + " for " + std::to_string(viewer->gameObject()->GetInstanceID()));
  EXPECT_NE(r->GetComponent<ReflectionCameraControl>(), nullptr);
  EXPECT_FLOAT_EQ(r->depth, 2.0f);  // just before the viewer

  // Mirror plane at h + 0.1: h + 5 is seen from h - 4.8.
  const Vector3 eye = r->worldToCameraMatrix().inverse().MultiplyPoint(Vector3::zero());
  // The inverse of the view matrix takes the camera's own origin to its place in the world. The
  // plane is at 2.1 and the viewer at 7, so the height is 2 * 2.1 - 7 = -2.8. A horizontal plane
  // leaves x and z alone.
  EXPECT_NEAR(eye.y, h - 4.8f, 1e-3f);
  EXPECT_NEAR(eye.x, 1.0f, 1e-3f);
  EXPECT_NEAR(eye.z, -12.0f, 1e-3f);
  // Its transform keeps the viewer's position, only the matrices mirror.
  EXPECT_NEAR(r->transform()->position().y, h + 5, 1e-3f);
  // The near plane lies on the lifted water plane: a point on it projects to depth -1.
  const Matrix4x4 clip = r->projectionMatrix() * r->worldToCameraMatrix();
  // The x and z are free choices, since a near plane that coincides with the water gives the same
  // depth all over it. The depth only has its meaning after the division by w.
  Vector4 onPlane = clip * Vector4(1.5f, h + 0.1f, 3.0f, 1.0f);
  EXPECT_NEAR(onPlane.z / onPlane.w, -1.0f, 1e-2f);

  // The texture projection of the viewer, with the water's inverse scale at the end.
  Material* ocean = m->oceanMaterial.get();
  // Read from right to left: the scale of 3 is undone first, then come the viewer's view and
  // projection, and last the half scale and half offset that take clip coordinates from -1..1 to
  // the 0..1 of a texture. The matrices are the viewer's, not the mirrored ones of the reflection
  // camera.
  Matrix4x4 want = Matrix4x4::TRS({0.5f, 0.5f, 0.5f}, Quaternion::identity(), {0.5f, 0.5f, 0.5f}) *
                   viewer->projectionMatrix() * viewer->worldToCameraMatrix() *
                   Matrix4x4::Scale({1 / 3.0f, 1.0f, 1 / 3.0f});
  Matrix4x4 got = ocean->GetMatrix("_ProjMatrix");
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(got.m[k], want.m[k], 1e-4f) << k;
  EXPECT_EQ(ocean->GetTexture("_ReflectionTex"), tex);

  // Its passes: the first goes to the screen (no target yet), later ones into the texture,
  // culling reversed, the water layer never drawn, what is above the water drawn.
  const FrameRecord& f = RenderSystem::Get().lastFrame();
  const CameraPass* first = f.FirstPass(r);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->target.get(), nullptr);
  EXPECT_TRUE(first->invertCulling);
  // The frame record describes the latest frame only, so the second pass needs another frame and a
  // fresh look at lastFrame().
  Frames(1);
  const CameraPass* second = RenderSystem::Get().lastFrame().FirstPass(r);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->target.get(), tex);
  EXPECT_TRUE(second->invertCulling);
  // The switch is global state. If it stayed on after the reflection's pass, the viewer's own pass
  // would be drawn with its culling reversed too.
  EXPECT_FALSE(GL::invertCulling);
  // -1 has all bits set, so the field by itself would let the water through. Bit 4 missing from
  // the camera's mask therefore shows that the component takes it out, whatever the field asks
  // for.
  EXPECT_EQ(m->m_ReflectLayers, -1);
  EXPECT_EQ(r->cullingMask & (1 << 4), 0);
  // The record is asked about single renderers as well, because a mask alone does not show what
  // was drawn. The last of the three checks rules out that the water is missing simply because
  // nothing draws it.
  EXPECT_FALSE(RenderSystem::Get().lastFrame().Drew(r, GameObject::Find("Sea")->GetComponent<MeshRenderer>()));
  EXPECT_TRUE(RenderSystem::Get().lastFrame().Drew(r, GameObject::Find("Above")->GetComponent<MeshRenderer>()));
  EXPECT_TRUE(RenderSystem::Get().lastFrame().Drew(viewer, GameObject::Find("Sea")->GetComponent<MeshRenderer>()));
}

TEST_F(WaterReflectionTest, WithoutAnyCameraOnlyTheLevelOfDetailAndAlphaAreWritten) {
  ASSERT_TRUE(Load(Water("Sea", 0, R"("alpha": 0.5)")));
  Frames(2);
  MirrorReflection* m = Mirror("Sea");
  Material* ocean = m->oceanMaterial.get();
  // An alpha of 0.5 is below 1 and reflection is on, hence 200 + 50, although there is no camera
  // to reflect for.
  EXPECT_EQ(ocean->shader()->maximumLOD, 250);
  EXPECT_FLOAT_EQ(ocean->GetFloat("_Alpha"), 0.5f);
  // HasProperty tells a value that was never written from one that was written as null or
  // identity, which reading the value back could not.
  EXPECT_FALSE(ocean->HasProperty("_ReflectionTex"));
  EXPECT_FALSE(ocean->HasProperty("_ProjMatrix"));
  EXPECT_FALSE(m->m_ReflectionCamera);
  EXPECT_FALSE(MirrorReflection::m_ReflectionTexture);
  EXPECT_TRUE(Camera::allCameras().empty());
  // A camera that is not tagged main is not taken.
  GameObject::Create("Other")->AddComponent<Camera>();
  Frames(1);
  EXPECT_FALSE(m->cam);
  EXPECT_FALSE(m->m_ReflectionCamera);
}

TEST_F(WaterReflectionTest, AViewerSwitchedOffGivesWayToTheMainCameraOfTheMoment) {
  ASSERT_TRUE(Load(Viewer() + "," +
                   R"({"name": "Showroom", "tag": "MainCamera", "active": false, "position": [0, 3, -5], "components": [
                     {"type": "Camera"}]},)" +
                   Water("Sea", 0, "")));
  MirrorReflection* m = Mirror("Sea");
  Frames(1);
  EXPECT_EQ(m->cam.get(), GameObject::Find("Viewer")->GetComponent<Camera>());
  Camera* r = m->m_ReflectionCamera.get();
  // The old camera goes off before the new one comes on, so at no moment are two active cameras
  // tagged as main and the choice is unambiguous.
  GameObject::Find("Viewer")->SetActive(false);
  GameObject* showroom = nullptr;
  // The showroom is still inactive at this point, so it is looked up among the scene's root
  // objects, which list it all the same.
  for (GameObject* g : SceneManager::GetActiveScene()->rootObjects())
    if (g->name() == "Showroom") showroom = g;
  ASSERT_NE(showroom, nullptr);
  showroom->SetActive(true);
  Frames(1);
  EXPECT_EQ(m->cam.get(), showroom->GetComponent<Camera>());
  EXPECT_EQ(m->m_ReflectionCamera.get(), r);  // the same reflection camera, reused
  const Vector3 eye = r->worldToCameraMatrix().inverse().MultiplyPoint(Vector3::zero());
  EXPECT_NEAR(eye.y, -2.8f, 1e-3f);  // 3 above the lifted plane at 0.1
  // The height comes from 2 * 0.1 - 3 = -2.8, and the z is the showroom's, not the viewer's -12.
  // So the reused camera has had its matrices rebuilt for the new viewer.
  EXPECT_NEAR(eye.z, -5.0f, 1e-3f);
}

TEST_F(WaterReflectionTest, TwoWaterSurfacesShareOneTextureWhichAnyDisableDestroys) {
  // The two sizes differ so that the texture's width tells which of the surfaces made it.
  ASSERT_TRUE(
      Load(Viewer() + "," + Water("A", 0, R"("m_TextureSize": 64)") + "," + Water("B", 0, R"("m_TextureSize": 256)")));
  Frames(1);
  MirrorReflection *a = Mirror("A"), *b = Mirror("B");
  RenderTexture* shared = MirrorReflection::m_ReflectionTexture.get();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->width, 64);  // the first to reflect makes it
  EXPECT_EQ(a->oceanMaterial->GetTexture("_ReflectionTex"), shared);
  EXPECT_EQ(b->oceanMaterial->GetTexture("_ReflectionTex"), shared);
  ASSERT_TRUE(a->m_ReflectionCamera && b->m_ReflectionCamera);
  EXPECT_NE(a->m_ReflectionCamera.get(), b->m_ReflectionCamera.get());

  // Kept now because the field is empty once the component is disabled. Afterwards it only serves
  // as the key for counting passes.
  Camera* aCam = a->m_ReflectionCamera.get();
  a->SetEnabled(false);
  EXPECT_FALSE(MirrorReflection::m_ReflectionTexture);  // at once
  EXPECT_FALSE(a->m_ReflectionCamera);
  // The static pointer being empty would not prove that the texture is gone, so the number of live
  // textures is checked as well.
  EXPECT_EQ(RenderTexture::liveCount(), 0);
  // B is still enabled but has lost the shared texture along with A. Its next frame finds none and
  // makes one, at 256.
  Frames(1);
  EXPECT_EQ(RenderSystem::Get().lastFrame().PassCount(aCam), 0);
  RenderTexture* again = MirrorReflection::m_ReflectionTexture.get();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->width, 256);  // made again by the other, at its size
  EXPECT_EQ(RenderTexture::liveCount(), 1);
  EXPECT_FALSE(a->m_ReflectionCamera);
  a->SetEnabled(true);
  Frames(1);
  EXPECT_TRUE(a->m_ReflectionCamera);
  // A asks for 64 but finds a texture in place and takes it as it is. A surface's size counts only
  // when it is the one that creates the texture.
  EXPECT_EQ(MirrorReflection::m_ReflectionTexture.get(), again);  // never resized
}

TEST_F(WaterReflectionTest, TheSkyboxFollowsTheViewersOnlyWhenItClearsToTheSky) {
  ASSERT_TRUE(Load(Viewer() + "," + Water("Sea", 0, "")));
  Camera* viewer = GameObject::Find("Viewer")->GetComponent<Camera>();
  MirrorReflection* m = Mirror("Sea");
  Frames(1);
  // The pointer is used to the end of the test, which works because the reflection camera and its
  // components are reused from frame to frame.
  Skybox* mine = m->m_ReflectionCamera->GetComponent<Skybox>();
  ASSERT_NE(mine, nullptr);
  // Clearing to the sky without a skybox material: the reflection's own sky is switched off.
  EXPECT_FALSE(mine->enabled());

  std::string e;
  auto* sky = dynamic_cast<Material*>(AssetRegistry::Load("Material", "Skybox/Gradient #336699", e));
  viewer->gameObject()->AddComponent<Skybox>()->material = sky;
  Frames(1);
  EXPECT_TRUE(mine->enabled());
  EXPECT_EQ(mine->material.get(), sky);

  // A solid-colour viewer leaves the reflection's sky as it was, and passes its colour on.
  auto* other = dynamic_cast<Material*>(AssetRegistry::Load("Material", "Skybox/Gradient #102030", e));
  // A marker set by hand: if the solid-colour path still copied the viewer's sky, the next frame
  // would put the first material back here.
  mine->material = other;
  viewer->clearFlags = CameraClearFlags::SolidColor;
  viewer->backgroundColor = Color(0.1f, 0.2f, 0.3f, 1);
  // An unusual distance, so that finding it on the reflection camera can only mean it was copied
  // from the viewer.
  viewer->farClipPlane = 321;
  Frames(1);
  EXPECT_TRUE(mine->enabled());
  EXPECT_EQ(mine->material.get(), other);
  Camera* r = m->m_ReflectionCamera.get();
  EXPECT_EQ(r->clearFlags, CameraClearFlags::SolidColor);
  EXPECT_FLOAT_EQ(r->backgroundColor.g, 0.2f);
  EXPECT_FLOAT_EQ(r->farClipPlane, 321.0f);
  EXPECT_FLOAT_EQ(r->aspect(), viewer->aspect());
}

TEST_F(WaterReflectionTest, GraphicsLevelsSetTheReflectionUpAndTheStoredLevelAppliesOnLoad) {
  // Drawn frames: a headless run that draws nothing has no reflection at any level.
  std::string error;
  ASSERT_TRUE(RenderSystem::Get().StartOffscreen(true, error)) << error;
  // The stored preference counts from one while the engine's levels count from zero, so the 1
  // stored here has to come out as level 0.
  Prefs::SetInt(PrefKeys::QualityLevel, 1);  // low
  // Starts from another level on purpose: the 0 read after loading can then only come from the
  // stored preference.
  QualitySettings::SetQualityLevel(2);
  ASSERT_TRUE(Load(Viewer() + "," + Water("Sea", 0, "", true)));
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  MirrorReflection* m = Mirror("Sea");
  Frames(2);
  EXPECT_FALSE(m->enableMirrorReflection);
  EXPECT_FALSE(m->m_ReflectionCamera);  // no reflection camera renders at all
  // The single pass is the viewer's own.
  EXPECT_EQ(RenderSystem::Get().lastFrame().passes.size(), 1u);
  EXPECT_EQ(m->oceanMaterial->shader()->ActiveLOD(), 100);

  // From here the level changes under the loaded scene, and one frame is enough for the water to
  // follow. Layer 10 is missing from the mask at this level.
  QualitySettings::SetQualityLevel(1);  // medium: a small texture, without the props
  Frames(1);
  ASSERT_TRUE(m->m_ReflectionCamera);
  EXPECT_EQ(MirrorReflection::m_ReflectionTexture->width, 256);
  EXPECT_EQ(m->m_ReflectionCamera->cullingMask & (1 << 10), 0);
  EXPECT_EQ(m->oceanMaterial->shader()->ActiveLOD(), 200);

  QualitySettings::SetQualityLevel(2);  // high: the same size, everything but the water
  Frames(1);
  ASSERT_TRUE(m->m_ReflectionCamera);
  EXPECT_EQ(MirrorReflection::m_ReflectionTexture->width, 256);
  // Compared as a whole rather than bit by bit: at this level no layer besides the water's may be
  // missing.
  EXPECT_EQ(m->m_ReflectionCamera->cullingMask, ~(1 << 4));
  // Stepping from one level to the next must not leave the earlier level's texture alive beside
  // the new one.
  EXPECT_EQ(RenderTexture::liveCount(), 1);

  // Going back down has to release what the higher levels created, not just stop using it.
  QualitySettings::SetQualityLevel(0);
  Frames(1);
  EXPECT_FALSE(m->m_ReflectionCamera);
  EXPECT_FALSE(MirrorReflection::m_ReflectionTexture);
}

TEST_F(WaterReflectionTest, AHeadlessRunReflectsOnlyOnceItDraws) {
  // The WaterQuality component is added because it holds this rule: water without it, as in the
  // earlier tests, reflects in a headless run that draws nothing.
  ASSERT_TRUE(Load(Viewer() + "," + Water("Sea", 0, "", true)));
  MirrorReflection* m = Mirror("Sea");
  Frames(3);
  EXPECT_FALSE(m->enableMirrorReflection);
  EXPECT_FALSE(m->m_ReflectionCamera);
  EXPECT_EQ(RenderSystem::Get().lastFrame().passes.size(), 1u);
  std::string error;
  ASSERT_TRUE(RenderSystem::Get().StartOffscreen(true, error)) << error;  // as a first screenshot does
  // The scene is not loaded again, so the component has to notice the change while running, within
  // one frame.
  Frames(1);
  EXPECT_TRUE(m->enableMirrorReflection);
  EXPECT_TRUE(m->m_ReflectionCamera);
}

// The shipped courses' water never mirrors the guides over the riders (the arrow to the next gate
// and the rank labels) at any Graphics level: a reflected arrow floated under every bike.
TEST(ShippedWaterTest, NoGraphicsLevelReflectsTheArrowOrTheRankLabels) {
  // A missing or malformed file makes the parser throw, which fails the test instead of leaving it
  // with nothing to check.
  auto read = [](const std::string& file) {
    std::ifstream in(std::string(WL_SOURCE_DIR "/assets/") + file);
    return nlohmann::json::parse(in);
  };
  std::set<int> guides;
  // A std::function because the lambda calls itself for the children, which one held in an auto
  // variable could not do. The capture by reference covers the function's own name as well.
  std::function<void(const nlohmann::json&)> layers = [&](const nlohmann::json& o) {
    const std::string name = o.value("name", "");
    if ((name == "Arrow" || name == "Pointer" || name == "RankLabel") && o.contains("layer"))
      guides.insert(o["layer"].get<int>());
    // An object without a "layer" entry counts as being on layer 0, so that layer becomes
    // forbidden as well.
    if ((name == "Arrow" || name == "Pointer" || name == "RankLabel") && !o.contains("layer")) guides.insert(0);
    for (const auto& c : o.value("children", nlohmann::json::array())) layers(c);
  };
  for (const char* t : {"prefabs/vehicles/vehicle_0.json", "prefabs/ai/opponent_0.json"}) {
    const nlohmann::json doc = read(t);
    // Accepts both shapes of prefab file: the object under "root", or the object as the document
    // itself.
    layers(doc.contains("root") ? doc["root"] : doc);
  }
  // With no guides found, the loop over the masks would compare nothing and pass. The count at the
  // end guards against finding no water in the same way.
  ASSERT_FALSE(guides.empty());
  int checked = 0;
  std::function<void(const nlohmann::json&)> waters = [&](const nlohmann::json& o) {
    for (const auto& c : o.value("components", nlohmann::json::array()))
      if (c.value("type", "") == "WaterQuality") {
        // at() throws when the entry is absent, so water in the scene that does not spell out its
        // table fails here.
        const auto& table = c.at("fields").at("reflectLayers");
        // Each mask is shifted so that the guide's bit comes last. For layer 4, a mask of 16 gives
        // 1 and fails, while a mask of 15 gives 0 and passes.
        for (const auto& mask : table)
          for (int layer : guides) EXPECT_EQ((mask.get<int>() >> layer) & 1, 0) << "layer " << layer << " in " << mask;
        ++checked;
      }
    for (const auto& c : o.value("children", nlohmann::json::array())) waters(c);
  };
  const nlohmann::json scene = read("scenes/game.json");
  for (const auto& o : scene["objects"]) waters(o);
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace wl::test
