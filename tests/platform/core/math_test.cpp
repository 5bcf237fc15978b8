// Conventions the gameplay code relies on: Euler order, bearings, matrix layout.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace wl {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Every x angle here stays clear of 90 and 270 degrees, where y and z would turn about the same
// axis and the triple could not be recovered uniquely.
TEST(MathTest, EulerAnglesRoundTripInZxyOrder) {
  for (Vector3 e : {Vector3(10, 20, 30), Vector3(0, 270, 0), Vector3(300, 45, 10), Vector3(80, 0, 350)}) {
    Quaternion q = Quaternion::Euler(e);
    ExpectNear(q.eulerAngles(), e);
    // z first, then x, then y
    Quaternion byParts = Quaternion::AngleAxis(e.y, Vector3::up()) * Quaternion::AngleAxis(e.x, Vector3::right()) *
                         Quaternion::AngleAxis(e.z, Vector3::forward());
    // The rotations are compared by what they do to a vector, because q and -q are the same
    // rotation with different components.
    ExpectNear(q * Vector3(0.3f, 0.5f, 0.7f), byParts * Vector3(0.3f, 0.5f, 0.7f));
  }
}

TEST(MathTest, YawTurnsForwardTowardsRightAndBearingsUseAtan2XZ) {
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
  // (1, 0, 1) lies halfway between forward (+z) and right (+x), so its bearing is atan2(1, 1),
  // which is 45 degrees.
  Quaternion look = Quaternion::LookRotation(Vector3(1, 0, 1));
  EXPECT_NEAR(look.eulerAngles().y, 45.0f, 1e-3f);
  Vector3 d = look * Vector3::forward();
  EXPECT_NEAR(std::atan2(d.x, d.z) * Mathf::Rad2Deg, 45.0f, 1e-3f);
  ExpectNear(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
}

TEST(MathTest, MatrixIndexKIsRowKMod4ColumnKDiv4) {
  Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
  // Element (0, 3) sits at 0 + 3 * 4 = 12, so a translation fills 12, 13 and 14.
  EXPECT_EQ(t[12], 1.0f);
  EXPECT_EQ(t[13], 2.0f);
  EXPECT_EQ(t[14], 3.0f);
  EXPECT_EQ(t.at(0, 3), 1.0f);
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
  Matrix4x4 id = m * m.inverse();
  // The diagonal falls at k = 0, 5, 10 and 15.
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(id[k], (k % 5 == 0) ? 1.0f : 0.0f, 1e-5f);
  ExpectNear(m.MultiplyPoint3x4({0, 0, 0}), {1, 2, 3});
}

TEST(MathTest, InterpolationClampsItsFactor) {
  EXPECT_EQ(Mathf::Lerp(0, 10, 2), 10.0f);
  EXPECT_EQ(Mathf::Lerp(0, 10, -1), 0.0f);
  EXPECT_EQ(Mathf::SmoothStep(0, 1, 0.5f), 0.5f);
  // The short way from 350 to 10 is +20, so halfway is 360, not wrapped to 0.
  EXPECT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
  EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10.0f);
  EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {2, 0, 0}, 5), Vector3(2, 0, 0));
  EXPECT_NEAR(Mathf::DeltaAngle(10, 350), -20.0f, 1e-4f);
}

}  // namespace
}  // namespace wl
