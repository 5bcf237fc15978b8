// Picture tests: scenes drawn by OpenGL on an offscreen context, checked pixel by pixel.
#include <stb_image.h>

#include "RenderTest.h"
#include "platform/render/GLBackend.h"
#include "platform/ui/Graphic.h"

namespace wl::test {
namespace {

// Two component objects joined by a comma, with no brackets around them, so a test can splice the
// text straight into a "components" array. The unlit material keeps light out of the result, so a
// pixel on the box can be compared with pure red.
const char* kUnlitBox = R"({"type": "MeshFilter", "fields": {"mesh": "box"}},
                           {"type": "MeshRenderer", "fields": {"sharedMaterial": "Unlit #ff0000"}})";

// Pixels are four bytes each, row after row from the top. At finds (2, 2) in a 320-wide picture at
// byte (2 * 320 + 2) * 4 = 2568 and drops the alpha. It checks no bounds, so the caller must keep
// x and y inside w and h.
struct Png {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  Pixel At(int x, int y) const {
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

// The last argument of stbi_load asks for four channels whatever the file holds, which is what the
// stride in At relies on; comp only receives the file's own channel count. A file that cannot be
// decoded leaves px empty, so tests assert the size before they read a pixel.
Png ReadPng(const std::string& file) {
  Png p;
  int comp = 0;
  unsigned char* data = stbi_load(file.c_str(), &p.w, &p.h, &comp, 4);
  if (data) {
    p.px.assign(data, data + static_cast<size_t>(p.w) * p.h * 4);
    // The bytes were copied into px above, so the decoder's buffer can go now.
    stbi_image_free(data);
  }
  return p;
}

Texture* FourColours() {
  // Image rows top first: red, green over blue, white.
  auto t = std::make_unique<Texture>();
  // One texel per colour makes each kind of flip visible: upside down swaps red with blue, and
  // mirrored swaps red with green.
  t->width = t->height = 2;
  t->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  // The move hands ownership to the registry. Callers get a plain pointer to use and must not
  // delete it.
  return static_cast<Texture*>(AssetRegistry::Adopt(std::move(t)));
}

TEST_F(GLRenderTest, SceneInAPngShowsTheObjectWhereTheCameraProjectsIt) {
  ASSERT_TRUE(LoadObjects(R"(
    {"name": "Cam", "position": [0, 0, -10], "components": [
      {"type": "Camera", "fields": {"clearFlags": 2, "backgroundColor": [0, 0, 1, 1]}}]},
    {"name": "Box", "position": [3, 1, 0], "components": [)" +
                          std::string(kUnlitBox) + "]}"));
  Frames(1);
  Vector3 s = Get<Camera>("Cam")->WorldToScreenPoint({3, 1, 0});
  // Screen points count y from the bottom and picture rows count from the top, hence the flip. At
  // distance 10 half the view is 10 * tan(30 deg) = 5.77 units for 90 pixels, so the box centre
  // lands near (206.8, 105.6), which becomes column 206, row 75.
  const int x = static_cast<int>(s.x), y = 180 - static_cast<int>(s.y);
  ASSERT_GT(x, 200);  // right of centre
  ASSERT_LT(y, 90);   // above it

  std::string error;
  const std::string file = (dir_ / "shot.png").string();
  ASSERT_TRUE(RenderSystem::Get().CaptureToFile(file, 1, error)) << error;
  Png png = ReadPng(file);
  ASSERT_EQ(png.w, 320);
  ASSERT_EQ(png.h, 180);
  EXPECT_TRUE(Near(png.At(x, y), 255, 0, 0));
  EXPECT_TRUE(Near(png.At(320 - x, y), 0, 0, 255));  // the mirror place is empty
  // Row 180 - 75 = 105 is where an upside-down picture would show the box, so it must hold the
  // background.
  EXPECT_TRUE(Near(png.At(x, 180 - y), 0, 0, 255));
  EXPECT_TRUE(Near(png.At(2, 2), 0, 0, 255));

  // Twice the resolution, drawn again offscreen.
  ASSERT_TRUE(RenderSystem::Get().CaptureToFile(file, 2, error)) << error;
  // The same file name is used again, so the size check also proves that the second capture
  // replaced the first. The box is now looked for at twice the old place, about (412, 150).
  png = ReadPng(file);
  ASSERT_EQ(png.w, 640);
  ASSERT_EQ(png.h, 360);
  EXPECT_TRUE(Near(png.At(2 * x, 2 * y), 255, 0, 0));
  EXPECT_TRUE(Near(png.At(640 - 2 * x, 2 * y), 0, 0, 255));

  // A directory cannot be created under /proc even by root, so this write fails whoever runs the
  // test. The call must return false and fill in the reason.
  std::string bad;
  EXPECT_FALSE(RenderSystem::Get().CaptureToFile("/proc/no/such/dir/x.png", 1, bad));
  EXPECT_NE(bad.find("cannot write"), std::string::npos) << bad;
}

// A world label with an outline draws its glyphs again behind in the outline's colour; without one
// no pixel of that colour shows.
TEST_F(GLRenderTest, WorldLabelOutlineDrawsBehindTheText) {
  // Both passes keep outlineWidth at 4 and change only the alpha of outlineColor. The second pass
  // thus shows that a fully transparent outline leaves no red behind, not merely that a zero width
  // does.
  for (bool outline : {false, true}) {
    SCOPED_TRACE(outline);
    ASSERT_TRUE(LoadObjects(std::string(R"(
      {"name": "Cam", "position": [0, 0, -6], "components": [
        {"type": "Camera", "fields": {"clearFlags": 2, "backgroundColor": [0, 0, 1, 1]}}]},
      {"name": "Rank", "components": [{"type": "TextMesh", "fields": {"text": "WWW", "fontSize": 40,
        "characterSize": 0.2, "billboard": true, "color": [1, 1, 1, 1], "outlineWidth": 4,
        "outlineColor": [1, 0, 0, )") +
                            (outline ? "1" : "0") + "]}}]}"));
    Frames(1);
    std::string error;
    const std::string file = (dir_ / "label.png").string();
    ASSERT_TRUE(RenderSystem::Get().CaptureToFile(file, 1, error)) << error;
    Png png = ReadPng(file);
    ASSERT_EQ(png.w, 320);
    // Smoothed glyph edges mix colours, so only nearly pure pixels count. White over the blue
    // background raises red and green together, so such an edge cannot pass for red, which needs r
    // above 180 with g below 80. This is why the count without an outline can be exactly 0.
    int red = 0, white = 0;
    for (int y = 0; y < png.h; ++y)
      for (int x = 0; x < png.w; ++x) {
        const Pixel p = png.At(x, y);
        red += p.r > 180 && p.g < 80 && p.b < 80;
        white += p.r > 200 && p.g > 200 && p.b > 200;
      }
    EXPECT_GT(white, 20) << "the text shows";
    if (outline)
      EXPECT_GT(red, 20) << "and its outline";
    else
      EXPECT_EQ(red, 0);
  }
}

// The culling masks hold one bit per layer: 256 is 1 << 8, layer 8 alone, and -257 is its
// complement, everything but layer 8. The box therefore reaches the main picture only by way of
// the texture. Depth -1 puts the feed camera ahead of the main one, so the texture is filled
// before the quad samples it in the same frame.
TEST_F(GLRenderTest, RenderTextureCameraFeedsAMaterial) {
  // The feed camera sees a yellow box above its centre on layer 8; the main camera sees only a
  // screen quad showing the feed.
  ASSERT_TRUE(LoadObjects(R"(
    {"name": "Feed", "position": [100, 0, -5], "components": [
      {"type": "Camera", "fields": {"depth": -1, "clearFlags": 2, "backgroundColor": [0, 1, 0, 1],
                                    "cullingMask": 256, "targetTexture": "64x64@16"}}]},
    {"name": "Thing", "layer": 8, "position": [100, 1.2, 0], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "box"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Unlit #ffff00"}}]},
    {"name": "Main", "position": [0, 0, -5], "components": [
      {"type": "Camera", "fields": {"clearFlags": 2, "backgroundColor": [0, 0, 0, 1], "cullingMask": -257}}]},
    {"name": "Screen", "scale": [4, 4, 1], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "quad"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Unlit"}}]})"));
  // material() gives this renderer an instance of its own, so the feed texture does not end up on
  // the shared "Unlit" material that other objects may name.
  Get<MeshRenderer>("Screen")->material()->SetMainTexture(Get<Camera>("Feed")->targetTexture.get());
  Render();
  Camera* main = Get<Camera>("Main");
  auto pixelOf = [&](Vector3 world) {
    Vector3 s = main->WorldToScreenPoint(world);
    return At(static_cast<int>(s.x), 180 - static_cast<int>(s.y));
  };
  // The quad spans the feed's whole view: its upper middle shows the box, its edges the clear colour.
  EXPECT_TRUE(Near(pixelOf({0, 0.9f, 0}), 255, 255, 0));
  // The same distance below the middle must be clear colour; a feed sampled upside down would show
  // the box here instead.
  EXPECT_TRUE(Near(pixelOf({0, -0.9f, 0}), 0, 255, 0));
  EXPECT_TRUE(Near(pixelOf({1.8f, 0, 0}), 0, 255, 0));
  EXPECT_TRUE(Near(At(2, 2), 0, 0, 0));
}

// Both quads cover the middle of the screen, so one pixel tells which is drawn. With normal
// culling the green one is dropped as a back face and red shows. Inverted, the red one in front is
// dropped and green shows through the gap.
TEST_F(GLRenderTest, CullingSwitchDrawsBackFacesInsteadOfFrontFaces) {
  // A red quad faces the camera; a green one behind it faces away.
  ASSERT_TRUE(LoadObjects(R"(
    {"name": "Cam", "position": [0, 0, -5], "components": [
      {"type": "Camera", "fields": {"clearFlags": 2, "backgroundColor": [0, 0, 0, 1]}}, {"type": "RenderProbe"}]},
    {"name": "Front", "scale": [3, 3, 1], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "quad"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Unlit #ff0000"}}]},
    {"name": "Back", "position": [0, 0, 2], "rotation": [0, 180, 0], "scale": [3, 3, 1], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "quad"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Unlit #00ff00"}}]})"));
  Render();
  EXPECT_TRUE(Near(At(160, 90), 255, 0, 0));
  Get<RenderProbe>("Cam")->invertWhileRendering = true;
  Render();
  EXPECT_TRUE(Near(At(160, 90), 0, 255, 0));
  EXPECT_FALSE(GL::invertCulling);  // restored after the camera rendered
  // A third frame is needed because the flag alone does not prove that drawing went back to
  // normal: the pixel has to turn red again.
  Get<RenderProbe>("Cam")->invertWhileRendering = false;
  Render();
  EXPECT_TRUE(Near(At(160, 90), 255, 0, 0));
}

TEST_F(GLRenderTest, SkyGradientFillsOnlyWhatGeometryLeavesOpen) {
  // The file has to exist before LoadObjects, which resolves the material name while it reads the
  // scene.
  WriteAsset("materials/sky.json", R"({"shader": "Skybox/Gradient", "properties": {
      "_TopColor": [1, 0, 0], "_HorizonColor": [0, 1, 0], "_BottomColor": [0, 0, 1], "_Exponent": 1}})");
  ASSERT_TRUE(LoadObjects(R"(
    {"name": "Cam", "components": [{"type": "Camera", "fields": {"clearFlags": 1}},
                                   {"type": "Skybox", "fields": {"material": "materials/sky.json"}}]},
    {"name": "Wall", "position": [0, 0, 5], "scale": [1, 1, 1], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "box"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Unlit #ffffff"}}]})"));
  Render();
  // Column 20 lies well to the left of the box, so the sky is seen from top to bottom. The view
  // ray at its top is about (-0.90, 0.58, 1), whose normalised y is 0.39. With an exponent of 1
  // that gives a red of roughly 0.39 * 255 = 100, and the limit of 80 leaves some slack.
  Pixel top = At(20, 0), horizon = At(20, 90), bottom = At(20, 179);
  EXPECT_GT(top.r, 80);  // y is about 0.4 at the top of a 60 degree view
  EXPECT_LT(top.b, 10);
  EXPECT_TRUE(Near(horizon, 0, 255, 0, 8));
  EXPECT_GT(bottom.b, 80);
  EXPECT_LT(bottom.r, 10);
  EXPECT_TRUE(Near(At(160, 90), 255, 255, 255));  // the box in front hides the sky
}

// One texture goes through both drawing paths, the mesh and the canvas image, and each must keep
// the first image row at the top. A flip made for one path that leaks into the other fails one of
// the two groups of checks.
TEST_F(GLRenderTest, TexturesShowRightSideUpInTheWorldAndInTheUi) {
  ASSERT_TRUE(LoadObjects(R"(
    {"name": "Cam", "position": [0, 0, -5], "components": [
      {"type": "Camera", "fields": {"clearFlags": 2, "backgroundColor": [0, 0, 0, 1]}}]},
    {"name": "Picture", "position": [-2, 0, 0], "scale": [2, 2, 1], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "quad"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Unlit"}}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Icon", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                             "anchoredPosition": [0, 0], "sizeDelta": [320, 320]}},
        {"type": "Image"}]}]})"));
  Texture* tex = FourColours();
  Get<MeshRenderer>("Picture")->material()->SetMainTexture(tex);
  GameObject::Find("Canvas/Icon")->GetComponent<Image>()->sprite = tex;
  Render(2);
  Camera* cam = Get<Camera>("Cam");
  auto pixelOf = [&](Vector3 world) {
    Vector3 s = cam->WorldToScreenPoint(world);
    return At(static_cast<int>(s.x), 180 - static_cast<int>(s.y));
  };
  // Filtering blends in a little of the neighbouring texels.
  const int tol = 32;
  // The quad spans x from -3 to -1 and y from -1 to 1, so each texel covers one unit and its
  // centre is half a unit from the quad's middle. Sampling at the centres keeps the blending
  // small.
  EXPECT_TRUE(Near(pixelOf({-2.5f, 0.5f, 0}), 255, 0, 0, tol));
  EXPECT_TRUE(Near(pixelOf({-1.5f, 0.5f, 0}), 0, 255, 0, tol));
  EXPECT_TRUE(Near(pixelOf({-2.5f, -0.5f, 0}), 0, 0, 255, tol));
  EXPECT_TRUE(Near(pixelOf({-1.5f, -0.5f, 0}), 255, 255, 255, tol));
  // The icon fills the top-right 80x80 screen pixels (320 reference pixels at a quarter scale).
  EXPECT_TRUE(Near(At(320 - 60, 20), 255, 0, 0, tol));
  // The icon covers columns 240 to 320, 40 pixels per texel, so the texel centres are columns 260
  // and 300 and rows 20 and 60.
  EXPECT_TRUE(Near(At(320 - 20, 20), 0, 255, 0, tol));
  EXPECT_TRUE(Near(At(320 - 60, 60), 0, 0, 255, tol));
  EXPECT_TRUE(Near(At(320 - 20, 60), 255, 255, 255, tol));
}

TEST_F(GLRenderTest, StillMeshesSharingAMaterialDrawAsOneBatchThatFollowsEveryChange) {
  std::string boxes;
  // The boxes stand at x = -3, -1, 1 and 3. Each piece starts with a comma because it is appended
  // after the camera object.
  for (int i = 0; i < 4; ++i)
    boxes += R"(, {"name": "Box)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i * 2 - 3) +
             R"(, 0, 0], "components": [)" + kUnlitBox + "]}";
  ASSERT_TRUE(LoadObjects(R"({"name": "Cam", "position": [0, 0, -10], "components": [
      {"type": "Camera", "fields": {"clearFlags": 2, "backgroundColor": [0, 0, 0, 1]}}]})" +
                          boxes));
  Camera* cam = Get<Camera>("Cam");
  auto pixelOf = [&](Vector3 world) {
    Vector3 p = cam->WorldToScreenPoint(world);
    return At(static_cast<int>(p.x), 180 - static_cast<int>(p.y));
  };
  auto box = [&](int i) { return GameObject::Find("Box" + std::to_string(i)); };
  GLBackend* gl = RenderSystem::Get().gl();
  Render(40);  // long enough to count as still
  // All four name the same material, so they can share one batch and cost a single draw. This is
  // asserted first, since the later checks on changes mean little if nothing was batched.
  ASSERT_EQ(gl->batchCount(), 1);
  EXPECT_EQ(gl->lastPassMeshDraws(), 1);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(pixelOf({i * 2 - 3.0f, 0, 0}), 255, 0, 0)) << i;

  // Each change shows in the very next frame: a moved box, a hidden one, one with its own material.
  GameObject* hidden = box(2);
  box(1)->transform()->SetPosition({-1, 2, 0});
  hidden->SetActive(false);
  // material() splits Box3 off with its own instance, so the green must not reach the three boxes
  // that still share the red one.
  Get<MeshRenderer>("Box3")->material()->SetColor(Color(0, 1, 0, 1));
  Render();
  EXPECT_TRUE(Near(pixelOf({-3, 0, 0}), 255, 0, 0));
  // The place the box has left must be empty. A batch that kept its old vertices would still draw
  // it here.
  EXPECT_TRUE(Near(pixelOf({-1, 0, 0}), 0, 0, 0));
  EXPECT_TRUE(Near(pixelOf({-1, 2, 0}), 255, 0, 0));
  EXPECT_TRUE(Near(pixelOf({1, 0, 0}), 0, 0, 0));
  EXPECT_TRUE(Near(pixelOf({3, 0, 0}), 0, 255, 0));

  // The shared material's new colour reaches the batch; the moved box joins it again once still.
  Get<MeshRenderer>("Box0")->sharedMaterial->SetColor(Color(0, 0, 1, 1));
  Render(40);
  EXPECT_TRUE(Near(pixelOf({-3, 0, 0}), 0, 0, 255));
  EXPECT_TRUE(Near(pixelOf({-1, 2, 0}), 0, 0, 255));
  EXPECT_TRUE(Near(pixelOf({3, 0, 0}), 0, 255, 0));
  // Box2 is inactive, so the batch holds Box0 and Box1, and Box3 with its own material is the
  // second draw.
  EXPECT_EQ(gl->lastPassMeshDraws(), 2);  // the shared material's batch and the green box's
  hidden->SetActive(true);
  Render();
  // Box2 was inactive when the shared material turned blue, and must still come back in the new
  // colour in the very next frame.
  EXPECT_TRUE(Near(pixelOf({1, 0, 0}), 0, 0, 255));
}

TEST_F(GLRenderTest, ScreenOutsideTheCamerasViewportIsClearedEveryFrame) {
  ASSERT_TRUE(LoadObjects(R"(
    {"name": "Cam", "components": [{"type": "Camera", "fields": {"clearFlags": 2, "backgroundColor": [1, 0, 0, 1]}}]})"));
  Render();
  EXPECT_TRUE(Near(At(300, 90), 255, 0, 0));
  // The rectangle is x, y, width and height as fractions of the screen, so the camera now draws
  // columns 0 to 159 only. Column 300 was red a frame ago and turns black only if the rest of the
  // screen is cleared as well.
  Get<Camera>("Cam")->rect = Vector4(0, 0, 0.5f, 1);
  Render();
  EXPECT_TRUE(Near(At(20, 90), 255, 0, 0));
  EXPECT_TRUE(Near(At(300, 90), 0, 0, 0));
}

TEST_F(GLRenderTest, UnderASkyNothingOfTheLastFrameShowsThrough) {
  // Under a sky only depth is cleared: the sky must still paint everything left open.
  WriteAsset("materials/sky.json", R"({"shader": "Skybox/Gradient", "properties": {
      "_TopColor": [0, 0, 1], "_HorizonColor": [0, 1, 0], "_BottomColor": [0, 0, 1], "_Exponent": 1}})");
  ASSERT_TRUE(LoadObjects(R"(
    {"name": "Cam", "components": [{"type": "Camera", "fields": {"clearFlags": 1, "backgroundColor": [0, 0, 0, 1]}},
                                   {"type": "Skybox", "fields": {"material": "materials/sky.json"}}]},
    {"name": "Wall", "position": [0, 0, 5], "scale": [12, 12, 1], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "box"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Unlit #ffffff"}}]})"));
  Render();
  // The wall is larger than the view, so this frame is white all over. Unless that holds, the
  // checks after hiding it could pass without proving anything.
  ASSERT_TRUE(Near(At(160, 90), 255, 255, 255));
  ASSERT_TRUE(Near(At(20, 20), 255, 255, 255));
  GameObject::Find("Wall")->SetActive(false);
  Render();
  EXPECT_TRUE(Near(At(160, 90), 0, 255, 0, 8));  // the horizon, not last frame's wall
  EXPECT_LT(At(20, 20).r, 20);
  EXPECT_GT(At(20, 20).b, 20);
}

// The pitch of 33.69 degrees is atan(4 / 6), so both cameras look from (0, 4, -6) straight at the
// origin, where the mark lies. Only the feed camera draws layer 8, so any yellow in the main
// picture has come through the reflection texture.
TEST_F(GLRenderTest, WaterSamplesItsReflectionThroughTheProjectionMatrixAtReflectiveDetail) {
  // The feed camera shares the main camera's view and renders a yellow box over red into the
  // reflection texture; the water should show the box where it projects.
  ASSERT_TRUE(LoadObjects(R"(
    {"name": "Main", "position": [0, 4, -6], "rotation": [33.69, 0, 0], "components": [
      {"type": "Camera", "fields": {"clearFlags": 2, "backgroundColor": [0, 0, 1, 1], "cullingMask": -257}}]},
    {"name": "Feed", "position": [0, 4, -6], "rotation": [33.69, 0, 0], "components": [
      {"type": "Camera", "fields": {"depth": -1, "clearFlags": 2, "backgroundColor": [1, 0, 0, 1],
                                    "cullingMask": 256, "targetTexture": "128x128@16"}}]},
    {"name": "Mark", "layer": 8, "scale": [0.6, 0.01, 0.6], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "box"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Unlit #ffff00"}}]},
    {"name": "Water", "layer": 4, "scale": [2, 1, 2], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "plane"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Water"}}]})"));
  Camera* main = Get<Camera>("Main");
  Camera* feed = Get<Camera>("Feed");
  // The feed's texture is square and would give an aspect of 1. Taking over the main camera's
  // aspect makes the two views match, which the lookup through the main camera's matrices depends
  // on.
  feed->SetAspect(main->aspect());
  Material* water = Get<MeshRenderer>("Water")->sharedMaterial.get();
  Transform* wt = GameObject::Find("Water")->transform();
  Vector3 s = wt->lossyScale();
  // Read from right to left: the inverse of the water's scale, the main camera's view, its
  // projection, then a step that halves and adds 0.5. That last step turns clip range into texture
  // range: -1 becomes 0 and 1 becomes 1.
  Matrix4x4 proj = Matrix4x4::TRS({0.5f, 0.5f, 0.5f}, Quaternion::identity(), {0.5f, 0.5f, 0.5f}) *
                   main->projectionMatrix() * main->worldToCameraMatrix() *
                   Matrix4x4::Scale({1 / s.x, 1 / s.y, 1 / s.z});
  water->SetMatrix("_ProjMatrix", proj);
  water->SetTexture("_ReflectionTex", feed->targetTexture.get());
  water->SetFloat("_ReflectionIntensity", 1.0f);
  auto pixelOf = [&](Vector3 world) {
    Vector3 p = main->WorldToScreenPoint(world);
    return At(static_cast<int>(p.x), 180 - static_cast<int>(p.y));
  };
  // The limit sits on the shader, not on the material, and stays until it is set again, so each
  // part of this test sets its own before rendering.
  water->shader()->maximumLOD = 200;
  Render();
  EXPECT_TRUE(Near(pixelOf({0, 0, 0}), 255, 255, 0, 20));
  EXPECT_TRUE(Near(pixelOf({0, 0, -2.5f}), 255, 0, 0, 20));
  EXPECT_TRUE(Near(pixelOf({3, 0, 2}), 255, 0, 0, 20));
  // Without reflection the water is its own plain (ambient-lit) colour.
  water->shader()->maximumLOD = 100;
  Render();
  Pixel plain = pixelOf({0, 0, -2.5f});
  // The reflected red was 255 here. A darker value with red and green about equal shows that the
  // reflection is gone.
  EXPECT_LT(plain.r, 160);
  EXPECT_NEAR(plain.r, plain.g, 20);
  // Translucent: half of the blue background shows through.
  water->SetFloat("_Alpha", 0.5f);
  water->shader()->maximumLOD = 150;
  Render();
  Pixel half = pixelOf({0, 0, -2.5f});
  // At alpha 0.5 each channel is the mean of the plain colour and the background (0, 0, 255). A
  // plain blue of 100 would give (100 + 255) / 2 = 177, and red, with nothing behind it, falls to
  // half.
  EXPECT_NEAR(half.b, (plain.b + 255) / 2, 20);
  EXPECT_NEAR(half.r, plain.r / 2, 20);
}

}  // namespace
}  // namespace wl::test
