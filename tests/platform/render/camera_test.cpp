// Camera matrices, screen mapping and the planar-reflection helpers.
#include "RenderTest.h"

namespace wl::test {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

Vector3 Ndc(const Matrix4x4& clip, const Vector3& p) {
  Vector4 c = clip * Vector4(p, 1.0f);
  return {c.x / c.w, c.y / c.w, c.z / c.w};
}

class CameraTest : public RenderTest {
 protected:
  Camera* MakeCamera(const Vector3& pos, const Vector3& euler = {}) {
    GameObject* go = GameObject::Create("Cam");
    go->transform()->SetPosition(pos);
    go->transform()->SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }
};

TEST_F(CameraTest, MapsWorldToScreenAndBack) {
  Camera* cam = MakeCamera({0, 1, -5});
  // Straight ahead is the middle of the screen, 5 units away; +x is right and +y is up.
  ExpectNear(cam->WorldToScreenPoint({0, 1, 0}), {160, 90, 5});
  Vector3 right = cam->WorldToScreenPoint({1, 1, 0}), up = cam->WorldToScreenPoint({0, 2, 0});
  EXPECT_GT(right.x, 160.0f);
  EXPECT_NEAR(right.y, 90.0f, 1e-3f);
  EXPECT_GT(up.y, 90.0f);
  // The vertical field of view spans the screen height: tan(30 deg) x 5 above the centre is the top.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 1 + 5 * std::tan(30 * Mathf::Deg2Rad), 0}).y, 180.0f, 0.01f);

  for (bool ortho : {false, true}) {
    cam->orthographic = ortho;
    for (Vector3 p : {Vector3(0, 1, 0), Vector3(2, -1, 7), Vector3(-3, 4, 20)})
      ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)), p, 2e-3f);
  }
  // Orthographic size is half the view's height in world units.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 1 + 5, 3}).y, 180.0f, 1e-3f);
}

TEST_F(CameraTest, ExplicitMatricesOverrideTheTransformUntilReset) {
  Camera* cam = MakeCamera({0, 0, 0});
  Matrix4x4 view = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::Translate({0, -3, 0});
  Matrix4x4 proj = Matrix4x4::Perspective(30, 2.0f, 1, 50);
  cam->SetWorldToCameraMatrix(view);
  cam->SetProjectionMatrix(proj);
  cam->transform()->SetPosition({10, 10, 10});
  cam->fieldOfView = 90;
  EXPECT_EQ(cam->worldToCameraMatrix(), view);
  EXPECT_EQ(cam->projectionMatrix(), proj);
  cam->ResetWorldToCameraMatrix();
  cam->ResetProjectionMatrix();
  ExpectNear(cam->worldToCameraMatrix().MultiplyPoint3x4({10, 10, 11}), {0, 0, -1});
  EXPECT_EQ(cam->projectionMatrix(),
            Matrix4x4::Perspective(90, 320.0f / 180.0f, cam->nearClipPlane, cam->farClipPlane));

  // Aspect follows the target texture unless set.
  cam->targetTexture = RenderTexture::Create(512, 256, 16);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
  cam->SetAspect(1.5f);
  EXPECT_FLOAT_EQ(cam->aspect(), 1.5f);
}

TEST_F(CameraTest, ReflectionMatrixMirrorsAboutTheLiftedWaterPlane) {
  const float h = 2.0f;
  // A horizontal water plane at height h, lifted by the 0.1 clip offset.
  Matrix4x4 m = RenderMath::ReflectionMatrix({0, 1, 0, -h - 0.1f});
  ExpectNear(m.MultiplyPoint3x4({3, h + 5, -7}), {3, h - 4.8f, -7});
  // A tilted plane: points on it stay, the normal flips.
  Vector3 n = Vector3(1, 2, 0.5f).normalized(), p{1, -2, 4};
  Matrix4x4 t = RenderMath::ReflectionMatrix({n.x, n.y, n.z, -Vector3::Dot(n, p)});
  ExpectNear(t.MultiplyPoint3x4(p), p);
  ExpectNear(t.MultiplyPoint3x4(p + n * 2), p - n * 2);
}

TEST_F(CameraTest, ObliqueProjectionPutsTheNearPlaneOnTheWater) {
  Camera* cam = MakeCamera({0, 5, -10}, {20, 0, 0});
  Matrix4x4 view = cam->worldToCameraMatrix();
  Matrix4x4 proj = cam->projectionMatrix();
  Vector4 c = RenderMath::CameraSpacePlane(view, {0, 0, 0}, Vector3::up(), 1.0f, 0.1f);
  Matrix4x4 oblique = RenderMath::ObliqueProjection(proj, c);
  EXPECT_EQ(cam->CalculateObliqueMatrix(c), oblique);
  Matrix4x4 clip = oblique * view;
  // On the lifted plane: depth -1 (the near plane). Above it: inside. Below: clipped.
  EXPECT_NEAR(Ndc(clip, {1, 0.1f, 5}).z, -1.0f, 1e-3f);
  EXPECT_NEAR(Ndc(clip, {-2, 0.1f, 12}).z, -1.0f, 1e-3f);
  float above = Ndc(clip, {0, 2, 6}).z;
  EXPECT_GT(above, -1.0f);
  EXPECT_LT(above, 1.0f);
  EXPECT_LT(Ndc(clip, {0, -1, 6}).z, -1.0f);
  // Where things land on screen does not change.
  Vector3 a = Ndc(clip, {0.5f, 2, 6}), b = Ndc(proj * view, {0.5f, 2, 6});
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
}

}  // namespace
}  // namespace wl::test
