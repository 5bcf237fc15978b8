// Materials, shader levels of detail, per-renderer instances and the asset loaders.
#include <stb_image_write.h>

#include "RenderTest.h"
#include "platform/core/Texture.h"

namespace wl::test {
namespace {

using MaterialTest = RenderTest;

TEST_F(MaterialTest, PropertiesKeepTheirValuesAndTextureTransforms) {
  Material m(Shader::Find("Water"));
  // Unset properties read as the shader's defaults.
  EXPECT_EQ(m.color(), Color::white());
  EXPECT_FLOAT_EQ(m.GetFloat("_Alpha"), 1.0f);
  EXPECT_EQ(m.GetTexture("_ReflectionTex"), nullptr);
  // GetFloat has just returned 1 for this name, yet the material does not have it: the default
  // comes from the shader, and reading it stores nothing.
  EXPECT_FALSE(m.HasProperty("_Alpha"));

  m.SetFloat("_Alpha", 0.25f);
  m.SetColor("_Color", {0.1f, 0.2f, 0.3f, 0.4f});
  Matrix4x4 pm = Matrix4x4::TRS({0.5f, 0.5f, 0.5f}, Quaternion::identity(), {0.5f, 0.5f, 0.5f});
  m.SetMatrix("_ProjMatrix", pm);
  // Offset and scale are set while there is no main texture yet, so the checks below also show
  // that they are kept apart from the texture itself.
  m.SetMainTextureOffset({0.75f, 0});
  m.SetMainTextureScale({2, 3});
  RenderTexture* rt = RenderTexture::Create(64, 64, 16);
  m.SetMainTexture(rt);  // setting the texture keeps its offset and scale
  m.SetTexture("_ReflectionTex", rt);
  EXPECT_FLOAT_EQ(m.GetFloat("_Alpha"), 0.25f);
  EXPECT_EQ(m.GetColor("_Color"), Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(m.GetMatrix("_ProjMatrix"), pm);
  EXPECT_EQ(m.mainTexture(), rt);
  EXPECT_EQ(m.mainTextureOffset(), Vector2(0.75f, 0));
  EXPECT_EQ(m.mainTextureScale(), Vector2(2, 3));
  // A destroyed render texture no longer shows through the material.
  RenderTexture::Destroy(rt);
  // The getter answers null, so code that reads a texture back must be ready for that even after
  // setting it.
  EXPECT_EQ(m.GetTexture("_ReflectionTex"), nullptr);
}

// The rule under test: the variant used is the highest one not above the smaller of the shader's
// own limit and the global one. A limit of 199 gives 150, and 250 under a global 200 gives 200.
TEST_F(MaterialTest, LevelOfDetailPicksTheWaterVariant) {
  Shader* water = Shader::Find("Ocean");
  ASSERT_EQ(water, Shader::Find("Water"));
  struct Case {
    int max, global, lod;
    bool transparent;
  } cases[] = {
      {200, Shader::kUnlimitedLOD, 200, false}, {250, Shader::kUnlimitedLOD, 250, true},
      {100, Shader::kUnlimitedLOD, 100, false}, {150, Shader::kUnlimitedLOD, 150, true},
      {199, Shader::kUnlimitedLOD, 150, true},  {250, 200, 200, false},
      {50, Shader::kUnlimitedLOD, 100, false},  // below every variant: the lowest
  };
  for (const Case& c : cases) {
    water->maximumLOD = c.max;
    Shader::globalMaximumLOD = c.global;
    EXPECT_EQ(water->ActiveLOD(), c.lod) << c.max << " / " << c.global;
    EXPECT_EQ(water->ActiveVariant().transparent, c.transparent) << c.max;
    // No queue is set on this new material, so it follows the variant in use: 3000 for a
    // transparent one, 2000 for an opaque one. Changing a limit can therefore also change the
    // order in which things are drawn.
    EXPECT_EQ(Material(water).effectiveRenderQueue(), c.transparent ? 3000 : 2000);
  }
  // A new run starts without limits.
  Engine::Get().Init(EngineConfig{});
  EXPECT_EQ(water->maximumLOD, Shader::kUnlimitedLOD);
  EXPECT_EQ(Shader::globalMaximumLOD, Shader::kUnlimitedLOD);
}

TEST_F(MaterialTest, RendererInstanceLeavesTheSharedMaterialAlone) {
  ASSERT_TRUE(LoadObjects(R"(
    {"name": "A", "components": [{"type": "MeshFilter", "fields": {"mesh": "box"}},
                                 {"type": "MeshRenderer", "fields": {"sharedMaterial": "Lit #ff0000"}}]},
    {"name": "B", "components": [{"type": "MeshFilter", "fields": {"mesh": "box"}},
                                 {"type": "MeshRenderer", "fields": {"sharedMaterial": "Lit #ff0000"}}]})"));
  auto* a = Get<MeshRenderer>("A");
  auto* b = Get<MeshRenderer>("B");
  Material* shared = b->sharedMaterial.get();
  // Two renderers that name the same material text get the same object, not two equal ones.
  // Without that, the colour check on the shared material below would prove nothing.
  ASSERT_EQ(a->sharedMaterial.get(), shared);
  Material* own = a->material();
  EXPECT_EQ(a->material(), own);  // made once
  // The instance also takes the place of the renderer's sharedMaterial, so after the first
  // material() call the original can no longer be reached through A.
  EXPECT_EQ(a->sharedMaterial.get(), own);
  own->SetColor(Color::blue());
  EXPECT_EQ(shared->color(), Color::red());
  EXPECT_EQ(b->drawMaterial(), shared);
  // The instance goes with its renderer.
  Ref<Material> keep = own;
  GameObject* go = a->gameObject();
  Destroy(go);
  Frames(1);
  EXPECT_FALSE(keep);
}

TEST_F(MaterialTest, ScenesNameMaterialsMeshesAndTextures) {
  WriteAsset("materials/sea.json", R"({"shader": "Water", "renderQueue": 3100, "properties": {
      "_Color": [0.2, 0.4, 0.6], "_Alpha": 0.8,
      "_MainTex": {"texture": "waves3", "offset": [0.5, 0], "scale": [4, 4]}}})");
  ASSERT_TRUE(LoadObjects(R"(
    {"name": "Sea", "components": [{"type": "MeshFilter", "fields": {"mesh": "plane"}},
                                   {"type": "MeshRenderer", "fields": {"sharedMaterial": "materials/sea.json"}}]},
    {"name": "Cam", "components": [{"type": "Camera", "fields": {"targetTexture": "256x128@16"}}]})"));
  Material* sea = Get<MeshRenderer>("Sea")->sharedMaterial.get();
  ASSERT_NE(sea, nullptr);
  EXPECT_EQ(sea->shader(), Shader::Find("Water"));
  // A queue named in the file wins over the 2000 or 3000 that the shader variant would give.
  EXPECT_EQ(sea->effectiveRenderQueue(), 3100);
  // The file lists three numbers for the colour; the missing alpha becomes 1.
  EXPECT_EQ(sea->color(), Color(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_FLOAT_EQ(sea->GetFloat("_Alpha"), 0.8f);
  ASSERT_NE(sea->mainTexture(), nullptr);
  EXPECT_EQ(sea->mainTexture()->width, 128);
  EXPECT_EQ(sea->mainTextureOffset(), Vector2(0.5f, 0));
  EXPECT_EQ(sea->mainTextureScale(), Vector2(4, 4));
  Mesh* plane = Get<MeshFilter>("Sea")->mesh.get();
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->triangleCount(), 200);
  RenderTexture* rt = Get<Camera>("Cam")->targetTexture.get();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->width, 256);
  EXPECT_EQ(rt->height, 128);
  EXPECT_EQ(rt->depth, 16);
}

// Each case pairs one component with a piece of the message it must cause. Only that piece is
// compared, so the wording around it may change, but the reason must get through to the scene's
// error. The colour cases cover both a non-hex digit and a code with five digits instead of six.
TEST_F(MaterialTest, BadAssetNamesFailTheSceneWithTheReason) {
  WriteAsset("materials/broken.json", R"({"shader": "Glass"})");
  WriteAsset("materials/badprop.json", R"({"shader": "Lit", "properties": {"_Color": [1, "x"]}})");
  const std::pair<std::string, std::string> cases[] = {
      {R"({"type": "MeshRenderer", "fields": {"sharedMaterial": "Chrome"}})", "unknown material 'Chrome'"},
      {R"({"type": "MeshRenderer", "fields": {"sharedMaterial": "Lit #12zz45"}})", "#rrggbb"},
      {R"({"type": "MeshRenderer", "fields": {"sharedMaterial": "materials/missing.json"}})", "cannot be read"},
      {R"({"type": "MeshRenderer", "fields": {"sharedMaterial": "materials/broken.json"}})", "unknown shader 'Glass'"},
      {R"({"type": "MeshRenderer", "fields": {"sharedMaterial": "materials/badprop.json"}})", "property _Color"},
      {R"({"type": "MeshFilter", "fields": {"mesh": "teapot"}})", "unknown mesh 'teapot'"},
      {R"({"type": "Camera", "fields": {"targetTexture": "512x"}})", "WIDTHxHEIGHT"},
      {R"({"type": "Skybox", "fields": {"material": "Skybox/Gradient #00000"}})", "#rrggbb"},
  };
  for (auto& [component, reason] : cases) {
    std::string error;
    EXPECT_FALSE(LoadObjects(R"({"name": "X", "components": [)" + component + "]}", &error)) << component;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
  // Here the fault is one level down: the material file can be read, but the texture it names is
  // not there. The error has to carry the texture's path, or the scene's author would search in
  // the wrong file.
  WriteAsset("materials/tex.json", R"({"properties": {"_MainTex": "textures/none.png"}})");
  std::string error;
  EXPECT_FALSE(LoadObjects(R"({"name": "X", "components": [
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "materials/tex.json"}}]})",
                           &error));
  EXPECT_NE(error.find("textures/none.png"), std::string::npos) << error;
}

TEST(ProceduralMeshes, AreClosedAndFaceOutwards) {
  // Every triangle of a closed convex-ish shape faces away from its centre, and normals agree.
  for (const char* name : {"box", "sphere", "cylinder", "capsule", "hull"}) {
    // The factories return plain pointers that the caller owns, so they go straight into a
    // unique_ptr. The last branch stands for "hull"; a name added to the list above needs its own
    // branch or it would test the hull again.
    std::unique_ptr<Mesh> m(std::string(name) == "box"        ? Mesh::Box()
                            : std::string(name) == "sphere"   ? Mesh::Sphere()
                            : std::string(name) == "cylinder" ? Mesh::Cylinder()
                            : std::string(name) == "capsule"  ? Mesh::Capsule()
                                                              : Mesh::Hull());
    ASSERT_GT(m->triangleCount(), 0) << name;
    int inward = 0, badNormal = 0;
    for (size_t t = 0; t < m->triangles.size(); t += 3) {
      const Vector3 &a = m->vertices[m->triangles[t]], &b = m->vertices[m->triangles[t + 1]],
                    &c = m->vertices[m->triangles[t + 2]];
      // The cross product points along the side the winding makes the front. Against the line from
      // the mesh's centre to the triangle's middle, a negative dot product means that the triangle
      // faces inwards. A triangle with no area gives 0 and is not counted.
      Vector3 face = Vector3::Cross(b - a, c - a);
      if (Vector3::Dot(face, (a + b + c) * (1.0f / 3.0f) - m->boundsCenter) < 0) ++inward;
      if (Vector3::Dot(face, m->normals[m->triangles[t]]) < 0) ++badNormal;
    }
    EXPECT_EQ(inward, 0) << name;
    EXPECT_EQ(badNormal, 0) << name;
  }
  std::unique_ptr<Mesh> box(Mesh::Box({2, 4, 6}));
  // Extents are half sizes, so a 2 x 4 x 6 box reports 1, 2, 3.
  EXPECT_EQ(box->boundsExtents, Vector3(1, 2, 3));
  std::unique_ptr<Mesh> quad(Mesh::Quad());
  // The quad faces -z: towards a camera behind it that looks along +z.
  EXPECT_LT(Vector3::Cross(quad->vertices[quad->triangles[1]] - quad->vertices[quad->triangles[0]],
                           quad->vertices[quad->triangles[2]] - quad->vertices[quad->triangles[0]])
                .z,
            0.0f);
}

TEST_F(MaterialTest, ImageFilesDecodeToRgbaAndBrokenOnesNameTheFile) {
  // A 2x1 RGB file (no alpha): the loader hands out R, G, B, A bytes whatever the file held.
  const unsigned char rgb[] = {255, 0, 0, 0, 128, 255};
  std::filesystem::create_directories(dir_ / "textures");
  // The writer does not create folders, hence the line above. The last argument is the row stride:
  // two pixels of three bytes, 6. It returns 0 when it fails.
  ASSERT_NE(stbi_write_png((dir_ / "textures/two.png").string().c_str(), 2, 1, 3, rgb, 6), 0);
  std::string error;
  // Load returns a base pointer, or null when it fails. The cast also gives null for an asset of
  // another type, so the one check that follows covers both.
  auto* tex = dynamic_cast<Texture*>(AssetRegistry::Load("Texture", "textures/two.png", error));
  ASSERT_NE(tex, nullptr) << error;
  EXPECT_EQ(tex->width, 2);
  EXPECT_EQ(tex->height, 1);
  // Both pixels gain an alpha of 255, so a file without transparency comes out opaque.
  EXPECT_EQ(tex->rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 128, 255, 255}));

  WriteAsset("textures/junk.png", "not an image at all");
  EXPECT_EQ(AssetRegistry::Load("Texture", "textures/junk.png", error), nullptr);
  EXPECT_NE(error.find("textures/junk.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace wl::test
