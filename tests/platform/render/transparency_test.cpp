// Lit/Transparent: lit like Lit, blended over what is behind by the colour's alpha (the ghost bike).
#include "RenderTest.h"
#include "platform/render/Material.h"

namespace wl::test {
namespace {

TEST_F(GLRenderTest, ALitTransparentMaterialLetsTheBackgroundThroughByItsAlpha) {
  Shader* shader = Shader::Find("Lit/Transparent");
  ASSERT_TRUE(shader);
  EXPECT_EQ(shader->renderQueue(), 3000);  // drawn after the opaque queue, far to near
  ASSERT_TRUE(LoadObjects(R"(
    {"name": "Cam", "position": [0, 0, -10], "components": [
      {"type": "Camera", "fields": {"clearFlags": 2, "backgroundColor": [0, 0, 1, 1]}}]},
    {"name": "Sun", "rotation": [30, 0, 0], "components": [{"type": "Light", "fields": {"type": 1, "intensity": 1}}]},
    {"name": "Solid", "position": [-2.5, 0, 0], "scale": [3, 3, 3], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "box"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Lit #ff0000"}}]},
    {"name": "Ghost", "position": [2.5, 0, 0], "scale": [3, 3, 3], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "box"}},
      {"type": "MeshRenderer", "fields": {"sharedMaterial": "Lit/Transparent #ff000080"}}]})"));
  Render();
  const Vector3 solid = Get<Camera>("Cam")->WorldToScreenPoint({-2.5f, 0, -1.5f});
  const Vector3 ghost = Get<Camera>("Cam")->WorldToScreenPoint({2.5f, 0, -1.5f});
  const Pixel s = At(static_cast<int>(solid.x), 180 - static_cast<int>(solid.y));
  const Pixel g = At(static_cast<int>(ghost.x), 180 - static_cast<int>(ghost.y));
  EXPECT_GT(s.r, 60);
  EXPECT_LT(s.b, 10);  // opaque: nothing of the blue behind
  EXPECT_GT(g.r, 30);
  EXPECT_GT(g.b, 90);  // about half of the blue shows through
  EXPECT_LT(g.b, 170);
  EXPECT_LT(g.r, s.r);
}

}  // namespace
}  // namespace wl::test
