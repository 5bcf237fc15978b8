// A jet ski and its rider of known colours, drawn by OpenGL offscreen from the side: the hull,
// the rider's body, helmet and hands show where the scene puts them, and move with the ski.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "support/PictureTest.h"

namespace wl::test {
namespace {

class SkiPictureTest : public PictureTest {
 protected:
  // What the camera shows at a world point: 'h' hull magenta, 'r' rider green, 'k' background
  // black, '?' anything else.
  char At(const Camera* cam, const std::vector<uint8_t>& px, const Vector3& world) {
    const Vector3 s = cam->WorldToScreenPoint(world);
    const int x = static_cast<int>(s.x), y = kH - 1 - static_cast<int>(s.y);
    if (x < 0 || y < 0 || x >= kW || y >= kH) return 'x';
    const uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
    if (p[0] > 200 && p[1] < 60 && p[2] > 200) return 'h';
    if (p[0] < 60 && p[1] > 200 && p[2] < 60) return 'r';
    if (p[0] < 30 && p[1] < 30 && p[2] < 30) return 'k';
    return '?';
  }
};

TEST_F(SkiPictureTest, HullAndRiderOfKnownColoursShowWhereTheyStand) {
  // Unlit, so the colours come through as they are; every part of the rider is green.
  const std::string green = "\"Unlit #00ff00\"";
  const std::string scene = R"({"objects": [
    {"name": "Cam", "position": [7, 0.9, 0], "rotation": [0, -90, 0], "components": [
      {"type": "Camera", "fields": {"clearFlags": 2, "backgroundColor": [0, 0, 0, 1], "fieldOfView": 50}}]},
    {"id": "ski", "name": "Ski", "children": [{"name": "Model", "components": [{"type": "JetSkiBody", "fields": {
        "length": 2.6, "width": 1.0, "hullColor": [1, 0, 1], "deckColor": [1, 0, 1], "trimColor": [1, 0, 1],
        "seatColor": [1, 0, 1], "bottomColor": [1, 0, 1], "material": "Unlit #ffffff", "rideWaves": false,
        "seatBack": -0.8, "seatFront": 0.12, "seatTop": 0.63, "handlebar": {"ref": "bar"}}}],
      "children": [
        {"id": "bar", "name": "Handlebar", "position": [0, 0.93, 0.24], "children": [
          {"id": "lg", "name": "LeftGrip", "position": [-0.3, 0.02, 0]}, {"id": "rg", "name": "RightGrip", "position": [0.3, 0.02, 0]}]},
        {"id": "lf", "name": "LeftFootrest", "position": [-0.31, 0.35, 0.25]},
        {"id": "rf", "name": "RightFootrest", "position": [0.31, 0.35, 0.25]},
        {"name": "Rider", "position": [0, 0.65, -0.25], "components": [
          {"type": "RiderRig", "fields": {"scale": 0.92, "bodyMaterial": )" +
                            green + R"(, "skinMaterial": )" + green + R"(, "helmetMaterial": )" + green +
                            R"(, "vestMaterial": )" + green + R"(, "gearMaterial": )" + green + R"(}},
          {"type": "Animator", "fields": {"layers": [{"iKPass": true}]}},
          {"type": "AnimatorIK", "fields": {"leftHandPos": {"ref": "lg"}, "rightHandPos": {"ref": "rg"},
            "leftFootPos": {"ref": "lf"}, "rightFootPos": {"ref": "rf"}}}]}]}]}]})";
  std::string error;
  ASSERT_TRUE(LoadScene(scene, &error)) << error;
  auto* cam = GameObject::Find("Cam")->GetComponent<Camera>();
  auto* rider = GameObject::Find("Ski/Model/Rider")->GetComponent<Animator>();
  Transform* ski = GameObject::Find("Ski")->transform();
  ASSERT_TRUE(cam && rider);
  for (float z : {0.0f, 2.5f}) {
    SCOPED_TRACE(z);
    ski->SetPosition({0, 0, z});
    Frames(2);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(RenderSystem::Get().ReadScreen(px, w, h, error)) << error;
    ASSERT_EQ(w, kW);
    const Vector3 at{0, 0, z};
    // The hull's side amidships and towards the bow, the seat under the rider.
    EXPECT_EQ(At(cam, px, at + Vector3(0.6f, 0.0f, 0)), 'h');
    EXPECT_EQ(At(cam, px, at + Vector3(0.6f, 0.05f, 0.8f)), 'h');
    // The rider: chest and head (helmet).
    EXPECT_EQ(At(cam, px, rider->GetBoneTransform(HumanBodyBones::Chest)->position() + Vector3(0.2f, 0, 0)), 'r');
    EXPECT_EQ(At(cam, px, rider->GetBoneTransform(HumanBodyBones::Head)->position() + Vector3(0.2f, 0.1f, 0)), 'r');
    // The near forearm, on its way to the grip (a glove is smaller than a pixel here).
    const Vector3 forearm = Vector3::Lerp(rider->GetBoneTransform(HumanBodyBones::RightLowerArm)->position(),
                                          rider->GetBoneTransform(HumanBodyBones::RightHand)->position(), 0.5f);
    EXPECT_EQ(At(cam, px, forearm), 'r');
    // Open sky over the seat behind the rider and off the bow.
    EXPECT_EQ(At(cam, px, at + Vector3(0, 1.6f, -1.0f)), 'k');
    EXPECT_EQ(At(cam, px, at + Vector3(0, 0.2f, 2.2f)), 'k');
  }
}

}  // namespace
}  // namespace wl::test
