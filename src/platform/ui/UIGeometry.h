// Plain geometry of the widget layer: rectangles, 2D affine maps, vertex colours and the vertex
// stream a widget builds (and mesh effects may rewrite) before it is drawn.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace wl {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vector2 size() const { return {width, height}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

// x' = a*x + b*y + tx, y' = c*x + d*y + ty. Maps a widget's local space to its parent's (or the screen).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  Vector2 ApplyVector(Vector2 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d,        c * o.a + d * o.c,
            c * o.b + d * o.d, a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
  }
  float Determinant() const { return a * d - b * c; }
  // A degenerate map (a zero scale) inverts to one that sends everything to the origin.
  Affine2 Inverse() const {
    float det = Determinant();
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ib * ty), -(ic * tx + id * ty)};
  }
  static Affine2 Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 Scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  // Translation, then a rotation by degrees (counter-clockwise, y up), then a scale.
  static Affine2 TRS(Vector2 t, float degrees, Vector2 s) {
    float r = degrees * Mathf::Deg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * s.x, -sn * s.y, sn * s.x, cs * s.y, t.x, t.y};
  }
};

// An 8-bit RGBA colour, as vertex streams carry it.
struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color32&) const = default;
  static uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }
  static Color32 From(const Color& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
  // Per-channel linear blend, t clamped to 0..1.
  static Color32 Lerp(Color32 x, Color32 y, float t) {
    t = Mathf::Clamp01(t);
    auto ch = [t](uint8_t p, uint8_t q) { return static_cast<uint8_t>(std::lround(p + (q - p) * t)); };
    return {ch(x.r, y.r), ch(x.g, y.g), ch(x.b, y.b), ch(x.a, y.a)};
  }
};

struct UIVertex {
  Vector3 position;  // widget-local units (the canvas's reference pixels), y up; z unused
  Color32 color;
  Vector2 uv0;  // texture coordinates, v = 0 at the top of the picture
};

// A widget's triangles in its own local space.
struct UIMesh {
  std::vector<UIVertex> vertices;
  std::vector<uint32_t> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  // Corners in order bottom-left, top-left, top-right, bottom-right.
  void AddQuad(Vector2 bl, Vector2 tr, Vector2 uvBl, Vector2 uvTr, Color32 col) {
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back({{bl.x, bl.y, 0}, col, uvBl});
    vertices.push_back({{bl.x, tr.y, 0}, col, {uvBl.x, uvTr.y}});
    vertices.push_back({{tr.x, tr.y, 0}, col, uvTr});
    vertices.push_back({{tr.x, bl.y, 0}, col, {uvTr.x, uvBl.y}});
    for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) indices.push_back(base + i);
  }
};

}  // namespace wl
