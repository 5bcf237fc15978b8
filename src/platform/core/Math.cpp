/*
 * Converts rotations between quaternions, matrices, Euler angles and direction vectors, blends
 * them, and builds or inverts 4x4 matrices. Matrices act on column vectors, with translation in
 * the last column. Rotate supplies the matrix that eulerAngles reads its angles from, while
 * LookRotation goes the other way, building three perpendicular axes that FromBasis turns into a
 * quaternion. Nothing here keeps state between calls, and near-degenerate directions or angles
 * branch to a separate formula.
 */
#include "platform/core/Math.h"

namespace wl {

namespace {
// Brings an angle into [0, 360). fmod keeps the sign, so -90 stays -90 and then becomes 270.
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative such as -1e-6 rounds to exactly 360 when 360 is added, so it is folded to 0
  // here.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

// The axes must be unit length, perpendicular and right-handed. Each branch first finds a
// quaternion component that is at least about 0.5 in size, and s is four times it, so the
// divisions stay well away from zero. The identity has trace 3, giving s = 4 and w = 1.
Quaternion FromBasis(const Vector3& xa, const Vector3& ya, const Vector3& za) {
  // Columns are the rotated axes.
  float m00 = xa.x, m01 = ya.x, m02 = za.x;
  float m10 = xa.y, m11 = ya.y, m12 = za.y;
  float m20 = xa.z, m21 = ya.z, m22 = za.z;
  float tr = m00 + m11 + m22;
  Quaternion q;
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    // A half turn about x has diagonal (1, -1, -1) and trace -1, so w is 0 and cannot be the
    // divisor; here s = 4 and x = 1.
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}
}  // namespace

// Assumes a unit quaternion and the order z, then x, then y, for which at(1, 2) is -sin(x). The
// asin keeps x within 90 degrees of zero before wrapping, so -30 is returned as 330.
Vector3 Quaternion::eulerAngles() const {
  Matrix4x4 r = Matrix4x4::Rotate(*this);
  float sx = -r.at(1, 2);
  // Rounding can push the sine just past 1, where asin would give NaN.
  sx = Mathf::Clamp(sx, -1.0f, 1.0f);
  float ex = std::asin(sx);
  float ey, ez;
  // Beyond about 89.2 degrees of pitch cos(x) nearly vanishes, and both atan2 calls would work on
  // noise.
  if (std::fabs(sx) < 0.9999f) {
    ey = std::atan2(r.at(0, 2), r.at(2, 2));
    ez = std::atan2(r.at(1, 0), r.at(1, 1));
  } else {
    // Gimbal lock: fold z into y.
    ey = std::atan2(-r.at(2, 0), r.at(0, 0));
    // At x = 90 only the difference y - z can be recovered: y = 30, z = 10 comes back as y = 20, z
    // = 0, the same rotation.
    ez = 0.0f;
  }
  return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 z = forward.normalized();
  if (z.sqrMagnitude() < 1e-12f) return identity();
  // up need not be unit length or perpendicular to forward; a zero up takes the same fallback as a
  // parallel one.
  Vector3 x = Vector3::Cross(up, z);
  if (x.sqrMagnitude() < 1e-12f) {
    // Forward parallel to up: pick any perpendicular.
    x = Vector3::Cross(std::fabs(z.y) < 0.9f ? Vector3::up() : Vector3::right(), z);
  }
  x = x.normalized();
  // z and x are perpendicular unit vectors, so y needs no normalizing.
  Vector3 y = Vector3::Cross(z, x);
  return FromBasis(x, y, z);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = from.normalized(), b = to.normalized();
  float d = Vector3::Dot(a, b);
  if (d > 0.999999f) return identity();
  // For opposite directions both the cross product and 1 + d vanish, so a half turn about an axis
  // perpendicular to a is used instead.
  if (d < -0.999999f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // This is the half-angle quaternion up to scale, found without trigonometry. For a right angle d
  // = 0 and c has length 1, so w becomes 0.707, the cosine of 45 degrees.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

// t is not clamped, so values outside 0 to 1 extrapolate along the arc.
Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b0, float t) {
  Quaternion b = b0;
  float d = Dot(a, b);
  // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Below roughly 3.6 degrees of rotation sin(th) is too small to divide by, so a straight blend
  // stands in. This also keeps a dot product rounded above 1 away from acos.
  if (d > 0.9995f) {
    Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

// Cheaper than the spherical blend, but the turn runs faster in the middle than at the ends. After
// the sign flip, unit inputs are at most 90 degrees apart as 4D vectors, so the sum never comes
// near zero before normalizing.
Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b0, float t) {
  t = Mathf::Clamp01(t);
  Quaternion b = Dot(a, b0) < 0 ? Quaternion{-b0.x, -b0.y, -b0.z, -b0.w} : b0;
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

// q must be unit length, or the result is not a pure rotation. A quarter turn about y has y = w =
// 0.707, so at(0, 2) is 1 and forward lands on +x.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  Matrix4x4 r = identity();
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.at(0, 0) = 1 - 2 * (yy + zz);
  r.at(0, 1) = 2 * (xy - wz);
  r.at(0, 2) = 2 * (xz + wy);
  r.at(1, 0) = 2 * (xy + wz);
  r.at(1, 1) = 1 - 2 * (xx + zz);
  r.at(1, 2) = 2 * (yz - wx);
  r.at(2, 0) = 2 * (xz - wy);
  r.at(2, 1) = 2 * (yz + wx);
  r.at(2, 2) = 1 - 2 * (xx + yy);
  return r;
}

// Divides the matrix of transposed cofactors by the determinant, so it handles projections as well
// as rigid or scaled transforms.
Matrix4x4 Matrix4x4::inverse() const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  // Expands along the first four elements, reusing cofactors already computed.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4x4 r;
  // A singular matrix, such as one with a zero scale on an axis, yields a default-constructed
  // result. The test is for exact zero, so nearly singular input gives very large entries.
  if (det == 0) return r;
  det = 1.0f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
  return r;
}

// The camera looks down -z and depth maps to -1 at zNear and 1 at zFar. With planes 1 and 3 the
// depth row is -2, -3: z = -3 gives 3, divided by w = 3. fovDeg is the full vertical angle, and
// the planes must differ.
Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float zNear, float zFar) {
  Matrix4x4 r;
  float f = 1.0f / std::tan(fovDeg * Mathf::Deg2Rad * 0.5f);
  r.at(0, 0) = f / aspect;
  r.at(1, 1) = f;
  r.at(2, 2) = (zFar + zNear) / (zNear - zFar);
  r.at(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
  r.at(3, 2) = -1.0f;
  return r;
}

// Maps the box to -1..1 on each axis, with n and f as distances along -z. For l = 0 and rt = 800
// the scale is 0.0025 and the offset -1, so 800 lands on 1. Opposite edges must differ.
Matrix4x4 Matrix4x4::Ortho(float l, float rt, float b, float t, float n, float f) {
  Matrix4x4 r = identity();
  r.at(0, 0) = 2.0f / (rt - l);
  r.at(1, 1) = 2.0f / (t - b);
  r.at(2, 2) = -2.0f / (f - n);
  r.at(0, 3) = -(rt + l) / (rt - l);
  r.at(1, 3) = -(t + b) / (t - b);
  r.at(2, 3) = -(f + n) / (f - n);
  return r;
}

}  // namespace wl
