// The dressed course as the player sees it, drawn by OpenGL on an offscreen context: the first pair
// of marker buoys of a real checkpoint level is red on the left of the line and green on the right,
// at the pixels where they stand; between them is open water. Pixels are checked, no stored pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/rendering/scenery/SceneryMesh.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "support/PictureTest.h"

namespace wl::test {
namespace {

class SceneryPictureTest : public PictureTest {};

TEST_F(SceneryPictureTest, TheFirstMarkerBuoysShowRedLeftAndGreenRightWhereTheyStand) {
  std::string error;
  WriteAsset("scenes/test.json", R"({"name": "test", "objects": [
    {"name": "Sun", "rotation": [40, -30, 0], "components": [{"type": "Light", "fields": {"type": 1}}]},
    {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {
      "clearFlags": 2, "backgroundColor": [0.6, 0.75, 0.9, 1], "farClipPlane": 400}}]},
    {"prefab": "prefabs/levels/checkpoint_0.json"}]})");
  // The scene from the test's folder, the course from the game's own assets.
  Application::SetAssetsPath(std::string(WL_SOURCE_DIR) + "/assets");
  ASSERT_TRUE(SceneManager::LoadSceneFile((dir_ / "scenes/test.json").string(), "test", 0, &error)) << error;
  GameObject* buoys = GameObject::Find("CheckpointLevel0/Markers/Buoys0");
  ASSERT_TRUE(buoys);
  auto* scenery = buoys->GetComponent<SceneryMesh>();
  ASSERT_TRUE(scenery && scenery->shapes.size() >= 6u);
  // The first pair: three shapes for the red buoy (float, body, top mark), three for the green.
  SceneryPart red, green;
  ASSERT_TRUE(SceneryMesh::ParseShape(scenery->shapes[0], red, error)) << error;
  ASSERT_TRUE(SceneryMesh::ParseShape(scenery->shapes[3], green, error)) << error;
  ASSERT_GT(red.color.r, 0.8f);
  ASSERT_LT(red.color.g, 0.3f);
  ASSERT_GT(green.color.g, 0.5f);
  ASSERT_LT(green.color.r, 0.2f);
  // Stand back along the line from the middle of the pair, looking forward between them.
  const Vector3 middle = (red.pos + green.pos) * 0.5f;
  const Vector3 across = (green.pos - red.pos).normalized();  // to the right of the line
  const Vector3 forward = Vector3::Cross(across, Vector3::up()).normalized();
  ASSERT_GT(Vector3::Dot(Vector3::Cross(Vector3::up(), forward), across), 0.9f);  // green on the right
  Camera* eye = Camera::main();
  ASSERT_TRUE(eye);
  eye->transform()->SetPosition(middle - forward * 16.0f + Vector3{0, 2.5f, 0});
  eye->transform()->LookAt(middle + Vector3{0, 0.8f, 0});
  Frames(3);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(RenderSystem::Get().ReadScreen(px, w, h, error)) << error;
  ASSERT_EQ(w, 320);
  auto mean = [&](const Vector3& world) {
    Vector3 s = eye->WorldToScreenPoint(world);
    EXPECT_GT(s.z, 0);
    const int cx = static_cast<int>(std::lround(s.x)), cy = h - 1 - static_cast<int>(std::lround(s.y));
    Rgb m;
    int n = 0;
    for (int y = cy - 1; y <= cy + 1; ++y)
      for (int x = cx - 1; x <= cx + 1; ++x) {
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        m.r += p[0], m.g += p[1], m.b += p[2], ++n;
      }
    EXPECT_GT(n, 0) << "off screen";
    return n ? Rgb{m.r / n, m.g / n, m.b / n} : m;
  };
  // The floats' middles: the bottom band of each buoy is its own colour.
  const Rgb left = mean(red.pos), right = mean(green.pos), between = mean(middle + across * 3.0f + Vector3{0, 0.1f, 0});
  EXPECT_GT(left.r, left.g + 60) << left.r << " " << left.g << " " << left.b;
  EXPECT_GT(left.r, left.b + 60);
  EXPECT_GT(right.g, right.r + 40) << right.r << " " << right.g << " " << right.b;
  EXPECT_GT(right.g, right.b + 20);
  // Between the buoys lies the line, open (background-coloured, no water in this scene) and not red.
  EXPECT_LT(between.r, between.b);
  // The screen's left half holds the red buoy, the right half the green one.
  EXPECT_LT(eye->WorldToScreenPoint(red.pos).x, w / 2.0f);
  EXPECT_GT(eye->WorldToScreenPoint(green.pos).x, w / 2.0f);
}

}  // namespace
}  // namespace wl::test
