// Vector, quaternion and matrix maths for a y-up, z-forward, left-handed world.
// Angles at the API are in degrees; bearings are atan2(x, z).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace wl {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Smallest normal float, not the gap between adjacent floats near 1; far too small to serve as a
// general tolerance.
inline constexpr float Epsilon = 1.17549435e-38f;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
  // fmod keeps the sign of its dividend, so the result is first lifted into 0..360 and then
  // folded. From 350 to 10: -340 becomes 20. From 10 to 350: 340 becomes -20.
  float d = std::fmod(target - current, 360.0f);
  if (d < 0) d += 360.0f;
  if (d > 180.0f) d -= 360.0f;
  return d;
}
// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
inline float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // 3t^2 - 2t^3 has zero slope at both ends; t=0.25 becomes 0.1875 - 0.03125 = 0.15625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}
inline float MoveTowards(float current, float target, float maxDelta) {
  // Returning target itself prevents overshoot and lets callers compare for arrival exactly. This
  // holds for maxDelta >= 0; a negative value steps away from the target.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
// Steps along the shorter arc without wrapping: 350 towards 10 by 5 aims at 370 and returns 355.
// Once the target is within reach it is returned as given, so the value can jump by a full turn,
// here from 355 to 10.
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
  float d = DeltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  return MoveTowards(current, current + d, maxDelta);
}
// floor rather than truncation makes negative input wrap upwards: t=-1, length=3 gives -1 + 3 = 2.
// The clamp catches rounding that would land just outside the range. length must not be zero.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Triangle wave with period 2 * length: for length 3, t=4 is one past the peak and gives 3 - |4 -
// 3| = 2.
inline float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}
// Zero counts as positive, so the result is never 0.
inline float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
inline bool Approximately(float a, float b) {
  // The tolerance grows with the larger operand. The Epsilon floor is needed because the
  // comparison is strict: without it 0 and 0 would test 0 < 0 and come out different.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
inline int RoundToInt(float f) { return static_cast<int>(std::nearbyint(f)); }
// The cast alone truncates towards zero; flooring first turns -1.5 into -2 rather than -1.
inline int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
inline int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  Vector2 operator-() const { return {-x, -y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
  Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  bool operator==(const Vector2&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
  float sqrMagnitude() const { return x * x + y * y; }
  Vector2 normalized() const {
    float m = magnitude();
    // Vectors too short to have a reliable direction become zero, so callers can't assume the
    // result has length 1.
    return m > 1e-5f ? *this / m : Vector2{};
  }
  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  static Vector2 MoveTowards(Vector2 c, Vector2 t, float maxDelta) {
    Vector2 d = t - c;
    float m = d.magnitude();
    // Arrival returns the exact target. The separate zero test matters when maxDelta is negative,
    // where the first test fails and the step below would divide by zero.
    if (m <= maxDelta || m == 0.0f) return t;
    return c + d / m * maxDelta;
  }
  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
};
inline Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // Valid indexes are 0 to 2; there is no range check, and whatever is not 0 or 1 selects z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
  Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  bool operator==(const Vector3&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vector3{};
  }
  static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters: swapping the operands flips the sign. With these axes right x up = forward.
  static Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
  static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
  static Vector3 MoveTowards(const Vector3& c, const Vector3& t, float maxDelta) {
    Vector3 d = t - c;
    float m = d.magnitude();
    if (m <= maxDelta || m == 0.0f) return t;
    return c + d / m * maxDelta;
  }
  // Dividing by the squared length of n means n need not be normalised. A near-zero n gives zero,
  // which makes ProjectOnPlane return v unchanged.
  static Vector3 Project(const Vector3& v, const Vector3& n) {
    float s = Dot(n, n);
    return s < 1e-12f ? Vector3{} : n * (Dot(v, n) / s);
  }
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n) { return v - Project(v, n); }
  // Unsigned angle in degrees.
  static float Angle(const Vector3& a, const Vector3& b) {
    float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (d < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns NaN;
    // hence the clamp.
    return std::acos(Mathf::Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  // The sign comes from which side of axis the cross product falls on: forward to right about up
  // is +90, right to forward is -90. Opposite vectors have no cross product to decide by and give
  // +180 whatever the axis.
  static float SignedAngle(const Vector3& a, const Vector3& b, const Vector3& axis) {
    float ang = Angle(a, b);
    return Dot(axis, Cross(a, b)) < 0 ? -ang : ang;
  }
  static Vector3 ClampMagnitude(const Vector3& v, float maxLen) {
    float m = v.magnitude();
    // The m > 0 test keeps a zero vector from being divided by its length if maxLen is negative.
    return m > maxLen && m > 0 ? v / m * maxLen : v;
  }
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
};
inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  bool operator==(const Vector4&) const = default;
  static float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
};

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  // Alpha is scaled along with the colour channels, and nothing is clamped to 0..1.
  Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  static Color Lerp(const Color& x, const Color& y, float t) {
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  bool operator==(const Quaternion&) const = default;

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  // Composition runs right to left: (a * b) * v equals a * (b * v), so b turns the vector first.
  // The product is not commutative.
  Quaternion operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  Vector3 operator*(const Vector3& v) const {
    // v' = v + 2w(u x v) + 2 u x (u x v)
    Vector3 u{x, y, z};
    // t holds 2(u x v), shared by both terms of the formula, which assumes a unit quaternion. For
    // 90 degrees about up applied to forward, t is (1.414, 0, 0), t * w adds (1, 0, 0) and the
    // last cross product adds (0, 0, -1), giving right.
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }
  static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  Quaternion normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    // A quaternion with no usable length falls back to identity, so the result can still be used
    // as a rotation.
    return m < 1e-12f ? identity() : Quaternion{x / m, y / m, z / m, w / m};
  }
  // This is the conjugate, which equals the inverse only for unit quaternions; normalise first if
  // the length may have drifted.
  static Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
  static Quaternion AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = axis.normalized();
    // Half the angle, because rotating a vector applies the quaternion on both sides. The axis may
    // have any length; if it is too short to normalise, x, y and z are zero and vectors come
    // through unrotated.
    float h = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
  }
  // Rotation about z, then x, then y (degrees).
  static Quaternion Euler(float ex, float ey, float ez) {
    return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
  }
  static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
  // Euler angles in degrees, each in [0, 360), inverse of Euler().
  Vector3 eulerAngles() const;
  static float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped. Above the cutoff
    // the answer snaps to 0, which means differences under about 0.16 degrees read as none.
    float d = std::fabs(Dot(a, b));
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(std::min(d, 1.0f)) * Mathf::Rad2Deg;
  }
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float ang = Angle(from, to);
    // Avoids dividing by zero below, and snaps to the exact target once Angle can no longer tell
    // the two apart.
    if (ang == 0.0f) return to;
    // The allowed turn becomes a fraction of the whole: 30 of 90 degrees gives t = 1/3. Capping at
    // 1 stops it passing the target.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / ang));
  }
};

// 4x4 matrix, column-vector convention. m[k] is row k % 4, column k / 4.
struct Matrix4x4 {
  // A default matrix is all zeros, not identity; start from identity() when building a transform.
  // Columns are contiguous, so the translation sits in m[12], m[13] and m[14].
  float m[16] = {0};
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  float& operator[](int k) { return m[k]; }
  float operator[](int k) const { return m[k]; }
  // Exact comparison without tolerance: matrices computed by different routes may differ in the
  // last bits and compare unequal.
  bool operator==(const Matrix4x4& o) const {
    for (int i = 0; i < 16; ++i)
      if (m[i] != o.m[i]) return false;
    return true;
  }
  static Matrix4x4 identity() {
    Matrix4x4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
  }
  // In a * b the right-hand matrix acts on a vector first. The result is built in a separate
  // matrix, so an operand can safely be assigned from its own product.
  Matrix4x4 operator*(const Matrix4x4& b) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rr, k) * b.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }
  Vector4 operator*(const Vector4& v) const {
    Vector4 r;
    for (int rr = 0; rr < 4; ++rr) r[rr] = at(rr, 0) * v.x + at(rr, 1) * v.y + at(rr, 2) * v.z + at(rr, 3) * v.w;
    return r;
  }
  Vector4 GetRow(int r) const { return {at(r, 0), at(r, 1), at(r, 2), at(r, 3)}; }
  Vector4 GetColumn(int c) const { return {at(0, c), at(1, c), at(2, c), at(3, c)}; }
  void SetRow(int r, const Vector4& v) {
    at(r, 0) = v.x;
    at(r, 1) = v.y;
    at(r, 2) = v.z;
    at(r, 3) = v.w;
  }
  void SetColumn(int c, const Vector4& v) {
    at(0, c) = v.x;
    at(1, c) = v.y;
    at(2, c) = v.z;
    at(3, c) = v.w;
  }
  // Treats p as a position (w = 1) and divides by the resulting w, as projection matrices need.
  // With w = 0 there is no finite point, and the undivided coordinates are returned.
  Vector3 MultiplyPoint(const Vector3& p) const {
    Vector4 r = *this * Vector4(p, 1.0f);
    return r.w != 0 ? Vector3{r.x / r.w, r.y / r.w, r.z / r.w} : Vector3{r.x, r.y, r.z};
  }
  // Skips the bottom row and the divide, so it agrees with MultiplyPoint only when that row is 0,
  // 0, 0, 1, as in a TRS matrix; don't use it with a perspective projection.
  Vector3 MultiplyPoint3x4(const Vector3& p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
  // Leaves out the translation column, which suits directions and offsets. Scale still applies, so
  // a unit vector may not stay unit length.
  Vector3 MultiplyVector(const Vector3& v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
  }
  Matrix4x4 transpose() const {
    Matrix4x4 r;
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) r.at(a, b) = at(b, a);
    return r;
  }
  Matrix4x4 inverse() const;
  static Matrix4x4 Scale(const Vector3& s) {
    Matrix4x4 r = identity();
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
  }
  static Matrix4x4 Translate(const Vector3& t) {
    Matrix4x4 r = identity();
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
    // Read right to left: scale, rotate, then translate. With scale 2, no rotation and translation
    // 5 along x, the point x=1 lands at 2 + 5 = 7; translating first would give 12.
    return Translate(t) * Rotate(q) * Scale(s);
  }
  // Projection into clip space with z in -1..1 and the camera looking down -z in view space.
  static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
};

}  // namespace wl
