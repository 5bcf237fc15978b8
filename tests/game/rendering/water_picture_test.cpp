// The water and the sky as the player sees them, drawn by OpenGL on an offscreen context: pixels
// are checked, no stored pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/progress/PrefKeys.h"
#include "game/rendering/water/MirrorReflection.h"
#include "platform/core/Scene.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"
#include "support/PictureTest.h"

namespace wl::test {
namespace {

class WaterPictureTest : public PictureTest {
 protected:
  void TearDown() override {
    QualitySettings::SetQualityLevel(2);
    PictureTest::TearDown();
  }
  static Rgb At(const std::vector<uint8_t>& px, int x, int y) {
    const uint8_t* p = &px[(static_cast<size_t>(y) * 320 + x) * 4];
    return {double(p[0]), double(p[1]), double(p[2])};
  }
  // Mean colour and the spread of brightness over a rectangle.
  static Rgb Mean(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1, double* spread = nullptr) {
    Rgb m;
    double lo = 1e9, hi = -1e9;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgb c = At(px, x, y);
        m.r += c.r, m.g += c.g, m.b += c.b, ++n;
        const double l = (c.r + c.g + c.b) / 3;
        lo = std::min(lo, l), hi = std::max(hi, l);
      }
    if (spread) *spread = hi - lo;
    return {m.r / n, m.g / n, m.b / n};
  }
  static double Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1,
                           int y1) {
    double d = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int k = 0; k < 3; ++k) {
          const size_t i = (static_cast<size_t>(y) * 320 + x) * 4 + k;
          d += std::abs(int(a[i]) - int(b[i]));
        }
    return d / ((x1 - x0) * (y1 - y0));
  }
  static std::string Assets() { return std::string(WL_SOURCE_DIR) + "/assets"; }
};

TEST_F(WaterPictureTest, ARaceShowsMovingBlueGreenWaterUnderAGradientSky) {
  Application::SetAssetsPath(Assets());
  Prefs::SetInt(PrefKeys::Mode, 0);
  Prefs::SetInt(PrefKeys::QualityLevel, 3);
  std::string error;
  ASSERT_TRUE(SceneManager::LoadBuildList(error)) << error;
  ASSERT_TRUE(SceneManager::LoadSceneNow("game"));
  Frames(300);
  const std::vector<uint8_t> a = Screenshot();
  Frames(30);  // half a second later
  const std::vector<uint8_t> b = Screenshot();
  // Water left and right of the bike, clear of the touch controls.
  for (int x0 : {85, 200}) {
    SCOPED_TRACE(x0);
    double spread = 0;
    const Rgb w = Mean(a, x0, 75, x0 + 40, 100, &spread);
    EXPECT_GT(w.b, w.r + 40);  // blue-green, not grey
    EXPECT_GT(w.g, w.r + 15);
    EXPECT_GT(spread, 20);  // waves, not a flat colour
    EXPECT_GT(Difference(a, b, x0, 75, x0 + 40, 100), 2.0);
  }
  // The sky between the nitro bar and the timer: a deeper blue overhead than at the horizon.
  const Rgb top = Mean(a, 72, 1, 130, 5), low = Mean(a, 72, 45, 130, 52);
  EXPECT_GT(top.b - top.r, low.b - low.r + 25);
  EXPECT_GT(low.r + low.g, top.r + top.g);
}

TEST_F(WaterPictureTest, AnObjectAboveTheWaterShowsMirroredBelowItWithTheReflectionOnly) {
  const std::string ocean = Assets() + "/materials/ocean.json", sky = Assets() + "/materials/sky.json";
  std::string error;
  ASSERT_TRUE(LoadScene(R"({"name": "test", "objects": [
    {"name": "Lighting", "components": [{"type": "SceneLighting", "fields": {"skybox": ")" +
                            sky + R"("}}]},
    {"name": "Sun", "rotation": [40, 30, 0], "components": [{"type": "Light"}]},
    {"id": "viewer", "name": "Viewer", "position": [0, 2, -12], "rotation": [8, 0, 0], "components": [{"type": "Camera"}]},
    {"name": "Mark", "position": [0, 2.5, 0], "scale": [3, 3, 3], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "box"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Unlit #ff00ff"}}]},
    {"name": "Sea", "layer": 4, "scale": [20, 1, 20], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "plane"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": ")" +
                            ocean + R"("}},
      {"type": "MirrorReflection", "fields": {"cam": {"ref": "viewer"}}}, {"type": "WaterQuality"}]}]})",
                        &error))
      << error;
  Camera* viewer = GameObject::Find("Viewer")->GetComponent<Camera>();
  auto pixelOf = [&](const std::vector<uint8_t>& px, Vector3 world) {
    Vector3 p = viewer->WorldToScreenPoint(world);
    return At(px, static_cast<int>(p.x), 179 - static_cast<int>(p.y));
  };
  auto magenta = [](Rgb c) { return c.r > c.g + 60 && c.b > c.g + 60; };
  QualitySettings::SetQualityLevel(2);
  Frames(3);
  const std::vector<uint8_t> high = Screenshot();
  EXPECT_TRUE(magenta(pixelOf(high, {0, 2.5f, 0})));  // the box itself
  // Its mirror image, at the box's centre mirrored in the (lifted) water plane: the water there
  // turns towards magenta, beside it it stays water.
  const Rgb mirrored = pixelOf(high, {0, -2.3f, 0}), beside = pixelOf(high, {4.5f, -2.3f, 0});
  EXPECT_GT(mirrored.r, beside.r + 30) << mirrored.r << " " << mirrored.g << " " << mirrored.b;
  EXPECT_LT(mirrored.g, beside.g - 30);
  QualitySettings::SetQualityLevel(0);
  Frames(3);
  const std::vector<uint8_t> low = Screenshot();
  const Rgb plain = pixelOf(low, {0, -2.3f, 0}), plainBeside = pixelOf(low, {4.5f, -2.3f, 0});
  EXPECT_NEAR(plain.r, plainBeside.r, 15) << plain.r << " " << plain.g << " " << plain.b;
  EXPECT_GT(plain.b, plain.r + 30);  // still water-coloured
  EXPECT_GT(Difference(high, low, 0, 100, 320, 180), 3.0);
}

TEST_F(WaterPictureTest, TheLowLevelSkyIsTheGradientWithoutTheSun) {
  // Looking straight at the sun: medium and high show its disc over the sky; low draws the
  // gradient alone there, still bluer overhead than towards the horizon.
  const std::string sky = Assets() + "/materials/sky.json";
  std::string error;
  ASSERT_TRUE(LoadScene(R"({"name": "test", "objects": [
    {"name": "Lighting", "components": [{"type": "SceneLighting", "fields": {"skybox": ")" +
                            sky + R"("}}]},
    {"name": "Sun", "rotation": [40, 30, 0], "components": [{"type": "Light"}]},
    {"name": "Viewer", "rotation": [-40, 210, 0], "components": [{"type": "Camera"}]}]})",
                        &error))
      << error;
  for (int level : {2, 1, 0}) {
    SCOPED_TRACE(level);
    QualitySettings::SetQualityLevel(level);
    Frames(2);
    const std::vector<uint8_t> px = Screenshot();
    const Rgb sun = Mean(px, 155, 85, 165, 95);
    if (level > 0) {
      EXPECT_GT(sun.r, 230);
      EXPECT_GT(sun.g, 220);
    } else {
      EXPECT_GT(sun.b, sun.r + 30) << sun.r << " " << sun.g << " " << sun.b;
      const Rgb top = Mean(px, 0, 0, 320, 6), bottom = Mean(px, 0, 174, 320, 180);
      EXPECT_GT(top.b - top.r, bottom.b - bottom.r + 10);
    }
  }
}

}  // namespace
}  // namespace wl::test
