// Reflecting frames allocate nothing once the reflection camera and texture exist, on the null
// backend and on OpenGL.
#include <gtest/gtest.h>

#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"
#include "support/AllocCounter.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

class WaterAllocTest : public EngineTest {
 protected:
  void TearDown() override {
    QualitySettings::SetQualityLevel(2);
    EngineTest::TearDown();
    RenderSystem::Get().StopGL();
  }
  long long AllocationsOver(int frames) {
    const long long before = wl::alloc::count.load();
    Frames(frames);
    return wl::alloc::count.load() - before;
  }
};

TEST_F(WaterAllocTest, ReflectingFramesAllocateNothingHeadlessAndDrawn) {
  const std::string scene = R"({"name": "test", "objects": [
    {"name": "Viewer", "tag": "MainCamera", "position": [0, 5, -12], "rotation": [15, 0, 0], "components": [
      {"type": "Camera"}, {"type": "Skybox", "fields": {"material": "Skybox/Gradient"}}]},
    {"name": "Box", "position": [0, 2, 0], "components": [{"type": "MeshFilter", "fields": {"mesh": "box"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Lit #ff00ff"}}]},
    {"name": "Sea", "layer": 4, "scale": [10, 1, 10], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "plane"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Water #2060a0"}},
      {"type": "MirrorReflection"}]}]})";
  for (bool gl : {false, true}) {
    SCOPED_TRACE(gl ? "OpenGL" : "null backend");
    std::string error;
    if (gl) {
      ASSERT_TRUE(RenderSystem::Get().StartOffscreen(true, error)) << error;
    }
    ASSERT_TRUE(LoadScene(scene, &error)) << error;
    Frames(60);
    EXPECT_EQ(RenderSystem::Get().lastFrame().passes.size(), 2u);
    EXPECT_EQ(AllocationsOver(120), 0);
  }
}

// A sea with a swell draws its grid round the camera at every Graphics level, switching level
// and all, without allocating once the grids are made.
TEST_F(WaterAllocTest, ASwellSeaAllocatesNothingAtAnyLevel) {
  std::string error;
  ASSERT_TRUE(RenderSystem::Get().StartOffscreen(true, error)) << error;
  ASSERT_TRUE(LoadScene(R"({"name": "test", "objects": [
    {"name": "Water", "components": [{"type": "Water", "fields": {"swell": 2, "length": 3}}]},
    {"name": "Viewer", "tag": "MainCamera", "position": [0, 3, -12], "rotation": [10, 0, 0], "components": [
      {"type": "Camera"}]},
    {"name": "Sea", "layer": 4, "scale": [10, 1, 10], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "plane"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Water #2060a0"}}, {"type": "SwellSurface"}]}]})",
                        &error))
      << error;
  // Each level once first: long enough for a still grid to be baked into the static batches.
  for (int level : {0, 2, 1}) {
    QualitySettings::SetQualityLevel(level);
    Frames(40);
  }
  for (int level : {0, 2, 1}) {
    SCOPED_TRACE(level);
    QualitySettings::SetQualityLevel(level);
    EXPECT_EQ(AllocationsOver(60), 0);
  }
}

}  // namespace
}  // namespace wl::test
