// The swell as drawn: the race's water lifts its grid by the same waves the hulls float on, so the
// line where the sea meets the sky moves and bends; a calm sea stays the flat plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/rendering/water/SwellSurface.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Water.h"
#include "platform/physics/Waves.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderers.h"
#include "support/PictureTest.h"

namespace wl::test {
namespace {

class SwellPictureTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    const std::string ocean = std::string(WL_SOURCE_DIR) + "/assets/materials/ocean.json";
    std::string error;
    // A camera just above the water looking along it at a magenta sky; the sea is the race's
    // plane with its swell component.
    ASSERT_TRUE(LoadScene(R"({"name": "test", "objects": [
      {"name": "Sun", "rotation": [40, 30, 0], "components": [{"type": "Light"}]},
      {"name": "Water", "components": [{"type": "Water"}]},
      {"name": "Viewer", "tag": "MainCamera", "position": [3, 1, -20], "components": [{"type": "Camera",
        "fields": {"clearFlags": 2, "backgroundColor": [1, 0, 1, 1], "farClipPlane": 1500}}]},
      {"name": "Sea", "layer": 4, "scale": [400, 1, 400], "components": [
        {"type": "MeshFilter", "fields": {"mesh": "plane"}},
        {"type": "MeshRenderer", "fields": {"sharedMaterial": ")" +
                              ocean + R"("}}, {"type": "SwellSurface"}]}]})",
                          &error))
        << error;
    water_ = GameObject::Find("Water")->GetComponent<Water>();
    sea_ = GameObject::Find("Sea");
  }
  void TearDown() override {
    QualitySettings::SetQualityLevel(2);
    PictureTest::TearDown();
  }
  // Per column, the first row from the top that is not sky: where the sea meets the sky.
  static std::vector<int> SeaLine(const std::vector<uint8_t>& px) {
    std::vector<int> rows;
    for (int x = 0; x < kW; x += 8) {
      int y = 0;
      for (; y < kH; ++y) {
        const uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
        if (!(p[0] > 200 && p[1] < 60 && p[2] > 200)) break;
      }
      rows.push_back(y);
    }
    return rows;
  }
  // A picture from just above the surface where the viewer stands (as the chase cameras keep).
  std::vector<uint8_t> Shot() {
    Transform* viewer = GameObject::Find("Viewer")->transform();
    const Vector3 p = viewer->position();
    viewer->SetPosition(
        {p.x, water_->SurfaceHeightAt(p.x, p.z, WaveClock(Time::time() + Time::deltaTime())) + 0.8f, p.z});
    Frames(1);
    return Screenshot();
  }
  static int Spread(const std::vector<int>& v) {
    return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
  }
  static int Moved(const std::vector<int>& a, const std::vector<int>& b) {
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
  }
  Water* water_ = nullptr;
  GameObject* sea_ = nullptr;
};

TEST_F(SwellPictureTest, TheSeaLineMovesAndBendsOnASwellAndStaysStraightOnACalm) {
  Frames(3);
  const std::vector<int> calmA = SeaLine(Shot());
  Frames(30);
  const std::vector<int> calmB = SeaLine(Shot());
  EXPECT_LE(Spread(calmA), 1) << "a flat horizon";
  EXPECT_EQ(Moved(calmA, calmB), 0) << "that stands still";
  EXPECT_EQ(sea_->GetComponent<MeshFilter>()->mesh.get(), Mesh::Builtin("plane")) << "the plane as it was";

  water_->swell = 4.0f;
  water_->length = 3.0f;
  for (int level : {2, 0}) {  // High, then Low with its coarser grid
    SCOPED_TRACE(level);
    QualitySettings::SetQualityLevel(level);
    Frames(3);
    EXPECT_EQ(sea_->GetComponent<MeshFilter>()->mesh.get(),
              Mesh::Builtin(level == 0 ? "ocean-grid-low" : "ocean-grid"));
    const Material* mat = sea_->GetComponent<MeshRenderer>()->sharedMaterial.get();
    EXPECT_EQ(mat->GetFloat("_Swell"), 4.0f) << "the shader lifts by the surface's own factor";
    EXPECT_EQ(mat->GetFloat("_SwellLength"), 3.0f);
    const std::vector<int> a = SeaLine(Shot());
    Frames(30);
    const std::vector<int> b = SeaLine(Shot());
    EXPECT_GE(Spread(a), 3) << "near crests stand above the far sea";
    EXPECT_GE(Moved(a, b), 2) << "and move on";
  }

  water_->swell = 0.0f;
  Frames(2);
  EXPECT_EQ(sea_->GetComponent<MeshFilter>()->mesh.get(), Mesh::Builtin("plane")) << "calm again: the plane";
  EXPECT_EQ(sea_->transform()->localScale(), Vector3(400, 1, 400));
  EXPECT_EQ(SeaLine(Shot()), calmA);
}

}  // namespace
}  // namespace wl::test
