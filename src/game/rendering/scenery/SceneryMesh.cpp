/*
 * Turns a list of simple shapes and an optional shoreline into one mesh of flat-coloured
 * triangles. Prepare calls Build, which joins the parts with the lines that ParseShape can read,
 * sets the builder's matrix for each part and emits its shape. All geometry goes through
 * FlatBuilder::Tri, which places, orients and stores a triangle. The shore comes last, in the
 * object's own space. Variation comes from hashes of positions and indices, so equal input gives
 * equal geometry.
 */
#include "game/rendering/scenery/SceneryMesh.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderers.h"

namespace wl {

WL_REGISTER_STRUCT(SceneryPart) {
  WL_FIELD(shape);
  WL_FIELD(pos);
  WL_FIELD(rot);
  WL_FIELD(size);
  WL_FIELD(color);
}

WL_REGISTER(SceneryMesh) {
  WL_FIELD(parts);
  WL_FIELD(shapes);
  WL_FIELD(outline);
  WL_FIELD(shoreHeight);
  WL_FIELD(shoreWidth);
  WL_FIELD(sandColor);
  WL_FIELD(grassColor);
  WL_FIELD(forestColor);
}

namespace {

// A small integer hash: the same scene gives the same bumps on every run.
float Hash01(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  // Keeps the low 24 bits, which a float holds exactly, and scales them to 0 to 1 with both ends
  // included.
  return static_cast<float>(x & 0xffffff) / static_cast<float>(0xffffff);
}

// Rounds the position to tenths before hashing, so tiny float differences do not change the bumps:
// 1.23 becomes 12, as does 1.2. Negative values go through a signed integer first, because
// converting a negative float straight to unsigned is undefined.
uint32_t Seed(const Vector3& p) {
  auto q = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 10.0f))); };
  return q(p.x) * 73856093U ^ q(p.y) * 19349663U ^ q(p.z) * 83492791U;
}

// Flat-shaded triangles: every triangle has its own corners, its own normal and one colour.
struct FlatBuilder {
  Mesh& m;
  Matrix4x4 world;
  Quaternion turn;

  // Adds a, b, c (local to the part), turned to face away from `inside` when given, or upwards
  // when `up` (ground).
  void Tri(Vector3 a, Vector3 b, Vector3 c, const Color& col, const Vector3* inside = nullptr, bool up = false) {
    a = world.MultiplyPoint3x4(a);
    b = world.MultiplyPoint3x4(b);
    c = world.MultiplyPoint3x4(c);
    // The normal is taken after the transform, so uneven or mirrored sizes still give a right
    // angle to the face. Triangles with almost no area are dropped, since their normal could not
    // be normalised; shapes with points that meet at a pole rely on this.
    Vector3 n = Vector3::Cross(b - a, c - a);
    if (n.sqrMagnitude() < 1e-12f) return;
    if (up && n.y < 0) {
      std::swap(b, c);
      n = n * -1.0f;
    } else if (inside) {
      Vector3 in = world.MultiplyPoint3x4(*inside);
      // If the normal points from the triangle's centre back towards `inside`, the face is turned.
      // Swapping b and c reverses the winding and negating n matches it, so the two always change
      // together. Callers can therefore list corners in either direction, provided `inside` lies
      // behind the face.
      if (Vector3::Dot(n, (a + b + c) * (1.0f / 3.0f) - in) < 0) {
        std::swap(b, c);
        n = n * -1.0f;
      }
    }
    n = n.normalized();
    for (const Vector3& p : {a, b, c}) {
      // The index is the vertex count before the push, so it must be stored first. Corners are not
      // shared: that is what keeps neighbouring faces from blending their normals and colours.
      m.triangles.push_back(static_cast<uint32_t>(m.vertices.size()));
      m.vertices.push_back(p);
      m.normals.push_back(n);
      m.uv.push_back({0, 0});
      m.colors.push_back(col);
    }
  }
  // The corners must run round the edge, because the split is along a to c; crossed corners would
  // give two overlapping triangles.
  void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Color& col,
            const Vector3* inside = nullptr) {
    Tri(a, b, c, col, inside);
    Tri(a, c, d, col, inside);
  }
};

Color Shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

enum class Caps { None, Top, Both };

// A solid of revolution about y from rows of (radius, height); faces point away from the axis
// (caps away from the middle).
void Lathe(FlatBuilder& b, const std::vector<Vector2>& rows, int sides, const Color& col, Caps caps) {
  for (size_t r = 0; r + 1 < rows.size(); ++r) {
    for (int s = 0; s < sides; ++s) {
      float a0 = Mathf::PI * 2 * s / sides, a1 = Mathf::PI * 2 * (s + 1) / sides;
      Vector3 p00{rows[r].x * std::sin(a0), rows[r].y, rows[r].x * std::cos(a0)};
      Vector3 p01{rows[r].x * std::sin(a1), rows[r].y, rows[r].x * std::cos(a1)};
      Vector3 p10{rows[r + 1].x * std::sin(a0), rows[r + 1].y, rows[r + 1].x * std::cos(a0)};
      Vector3 p11{rows[r + 1].x * std::sin(a1), rows[r + 1].y, rows[r + 1].x * std::cos(a1)};
      Vector3 axis{0, (rows[r].y + rows[r + 1].y) * 0.5f, 0};
      // A row of radius zero is a single point, so one of the band's two triangles has no area and
      // is left out. The small threshold matters for a sphere, whose last radius comes from the
      // sine of a rounded pi and is not exactly zero.
      if (rows[r].x > 1e-5f) b.Tri(p00, p01, p11, col, &axis);
      if (rows[r + 1].x > 1e-5f) b.Tri(p00, p11, p10, col, &axis);
    }
  }
  if (caps == Caps::None) return;
  for (const Vector2& row : {rows.front(), rows.back()}) {
    // Scenery stands in the water or on the ground: its underside is never seen.
    if (row.x < 1e-5f || (caps == Caps::Top && row.y < std::max(rows.front().y, rows.back().y))) continue;
    Vector3 c{0, row.y, 0};
    Vector3 inside{0, (rows.front().y + rows.back().y) * 0.5f, 0};
    for (int s = 0; s < sides; ++s) {
      float a0 = Mathf::PI * 2 * s / sides, a1 = Mathf::PI * 2 * (s + 1) / sides;
      b.Tri(c, {row.x * std::sin(a0), row.y, row.x * std::cos(a0)}, {row.x * std::sin(a1), row.y, row.x * std::cos(a1)},
            col, &inside);
    }
  }
}

void Box(FlatBuilder& b, const Color& col) {
  const Vector3 o{0, 0, 0};
  float h = 0.5f;
  Vector3 v[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}};
  // The shade below goes by position in this table: entry 4 is the top and entry 5 the bottom. The
  // winding within an entry is free, because each face is turned away from the centre.
  int f[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
  for (int i = 0; i < 6; ++i) {
    // The top a touch lighter, the bottom darker: reads as sunlit even under flat light.
    float k = i == 4 ? 1.06f : (i == 5 ? 0.8f : 1.0f);
    b.Quad(v[f[i][0]], v[f[i][1]], v[f[i][2]], v[f[i][3]], Shade(col, k), &o);
  }
}

// Makes a ball of five rows with seven points each and pushes the points in or out by hash. The
// same seed gives the same rock.
void Rock(FlatBuilder& b, const Color& col, uint32_t seed) {
  const int sides = 7, rings = 4;
  std::vector<Vector3> pts;
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s < sides; ++s) {
      // Odd rows are turned by half a side, so the facets interlock instead of lining up in
      // columns.
      float t = Mathf::PI * r / rings, a = Mathf::PI * 2 * (s + 0.5f * (r % 2)) / sides;
      // The points of the first and last rows must coincide at the poles, so they get no bump. The
      // others end up 0.375 to 0.6 from the centre.
      float k = (r == 0 || r == rings) ? 1.0f : 0.75f + 0.45f * Hash01(seed + static_cast<uint32_t>(r * 31 + s));
      pts.push_back(Vector3{std::sin(t) * std::sin(a), std::cos(t), std::sin(t) * std::cos(a)} * (0.5f * k));
    }
  const Vector3 o{0, 0, 0};
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sides; ++s) {
      const Vector3& a = pts[r * sides + s];
      const Vector3& c = pts[r * sides + (s + 1) % sides];
      const Vector3& d = pts[(r + 1) * sides + s];
      const Vector3& e = pts[(r + 1) * sides + (s + 1) % sides];
      float k = 0.85f + 0.25f * Hash01(seed * 7 + static_cast<uint32_t>(r * sides + s));
      // In the first band a and c are the same pole point, so this triangle is empty and Tri drops
      // it; the second one fills the gap.
      b.Tri(a, c, e, Shade(col, k), &o);
      b.Tri(a, e, d, Shade(col, k * 0.95f), &o);
    }
}

// A palm leaf from the origin along +z, one unit long, drooping, folded along its rib.
void Frond(FlatBuilder& b, const Color& col) {
  const int segs = 3;
  for (int i = 0; i < segs; ++i) {
    float z0 = static_cast<float>(i) / segs, z1 = static_cast<float>(i + 1) / segs;
    // Half the width follows a sine that starts at 0.1 by the stem, is widest about two fifths
    // along and closes to nothing at the tip.
    float w0 = 0.22f * std::sin(Mathf::PI * (0.15f + 0.85f * z0)),
          w1 = 0.22f * std::sin(Mathf::PI * (0.15f + 0.85f * z1));
    // The rib rises slightly, is back at 0 a third of the way out and ends at -0.5. The edges lie
    // 0.07 under the rib, which makes the fold.
    float y0 = 0.25f * z0 - 0.75f * z0 * z0, y1 = 0.25f * z1 - 0.75f * z1 * z1;
    Vector3 r0{0, y0 + 0.04f, z0}, r1{0, y1 + 0.04f, z1};
    Vector3 l0{-w0, y0 - 0.03f, z0}, l1{-w1, y1 - 0.03f, z1}, q0{w0, y0 - 0.03f, z0}, q1{w1, y1 - 0.03f, z1};
    // A point far beneath the leaf turns both halves upwards, whatever the droop.
    Vector3 below{0, -10, 0.5f};
    Color c = Shade(col, 0.85f + 0.3f * z1);
    b.Quad(r0, l0, l1, r1, c, &below);
    b.Quad(r0, r1, q1, q0, Shade(c, 0.9f), &below);
  }
}

// A ramp along +z: the slope rises from the origin to height 1 at z = 1 over width 1.
void Wedge(FlatBuilder& b, const Color& col) {
  Vector3 a{-0.5f, 0, 0}, c{0.5f, 0, 0}, d{-0.5f, 0, 1}, e{0.5f, 0, 1}, f{-0.5f, 1, 1}, g{0.5f, 1, 1};
  // This point must stay inside the solid: at z 0.7 the slope is 0.7 high, well above 0.3.
  const Vector3 in{0, 0.3f, 0.7f};
  b.Quad(a, c, g, f, Shade(col, 1.05f), &in);
  b.Quad(d, e, g, f, Shade(col, 0.8f), &in);
  b.Tri(a, d, f, Shade(col, 0.9f), &in);
  b.Tri(c, e, g, Shade(col, 0.9f), &in);
  b.Quad(a, c, e, d, Shade(col, 0.7f), &in);
}

// An island: a beach ring under and above the waterline, then a grassy hump; radius 1, height 1.
void Mound(FlatBuilder& b, const SceneryMesh& scenery, const Color& tint, uint32_t seed) {
  const int sides = 14;
  const float radius[] = {1.0f, 0.86f, 0.7f, 0.48f, 0.22f, 0.0f};
  const float height[] = {-0.25f, 0.06f, 0.16f, 0.55f, 0.9f, 1.0f};
  const int rows = 6;
  std::vector<Vector3> pts;
  for (int r = 0; r < rows; ++r)
    for (int s = 0; s < sides; ++s) {
      float a = Mathf::PI * 2 * s / sides;
      // The factor, 0.92 to 1.08, depends on the side alone, so a bulge in the coast carries on up
      // the hill instead of twisting from row to row.
      float k = r == rows - 1 ? 0.0f : 1.0f + 0.16f * (Hash01(seed + static_cast<uint32_t>(s)) - 0.5f);
      // Only the rows from 3 up vary in height. The beach rows keep theirs, so the sand meets the
      // water evenly all round.
      float h = height[r] * (r >= 3 ? 0.85f + 0.3f * Hash01(seed * 3 + static_cast<uint32_t>(r * sides + s)) : 1.0f);
      pts.push_back({radius[r] * k * std::sin(a), h, radius[r] * k * std::cos(a)});
    }
  // The part's colour tints the sand only; white leaves it as the scenery has it. Grass and forest
  // above are used untinted.
  Color sand{scenery.sandColor.r * tint.r, scenery.sandColor.g * tint.g, scenery.sandColor.b * tint.b, 1};
  const Vector3 axisBase{0, -2, 0};
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < sides; ++s) {
      const Vector3& a = pts[r * sides + s];
      const Vector3& c = pts[r * sides + (s + 1) % sides];
      const Vector3& d = pts[(r + 1) * sides + s];
      const Vector3& e = pts[(r + 1) * sides + (s + 1) % sides];
      // The blend moves from grass to forest with height: 0 to 0.3 in band 2, 0.35 to 0.65 in band
      // 3 and 0.7 to 1 in band 4.
      Color col = r < 2
                      ? Shade(sand, r == 0 ? 0.8f : 1.0f)
                      : Color::Lerp(scenery.grassColor, scenery.forestColor, 0.35f * (r - 2) + 0.3f * Hash01(seed + s));
      b.Tri(a, c, e, col, &axisBase);
      if (r + 1 < rows - 1) b.Tri(a, e, d, Shade(col, 0.96f), &axisBase);
    }
}

// The land behind a shoreline: rows pushed away from the loop's middle.
void Shore(FlatBuilder& b, const SceneryMesh& scenery) {
  const auto& line = scenery.outline;
  const size_t n = line.size();
  // Fewer than three points enclose nothing. An empty outline is the usual way to have scenery
  // without a shore.
  if (n < 3) return;
  Vector2 mid{0, 0};
  for (const Vector2& p : line) mid = mid + p;
  mid = mid * (1.0f / static_cast<float>(n));
  const float H = scenery.shoreHeight, W = scenery.shoreWidth;
  // Distance out from the waterline and height of each row.
  const float out[] = {-10.0f, 0.0f, 9.0f, 0.16f * W, 0.4f * W, 0.7f * W, W};
  const float up[] = {-2.0f, 0.35f, 1.1f, 0.35f * H, 0.85f * H, 1.0f * H, 0.6f * H};
  const int rows = 7;
  // Points are stored row by row: row r, outline point i is at r * n + i.
  std::vector<Vector3> pts(static_cast<size_t>(rows) * n);
  for (size_t i = 0; i < n; ++i) {
    Vector2 d = line[i] - mid;
    float len = d.magnitude();
    // A point on the middle itself has no outward direction, so it takes a fixed one instead of
    // dividing by zero.
    Vector2 dir = len > 1e-4f ? d * (1.0f / len) : Vector2{1, 0};
    for (int r = 0; r < rows; ++r) {
      // The hill rows vary from 0.55 to 1.3 of their height; the beach rows stay exact. With the
      // swell at its peak, the tallest row of 18 reaches at most 23.4.
      float jitter = r >= 3 ? 0.55f + 0.75f * Hash01(static_cast<uint32_t>(i * 7 + r * 1013)) : 1.0f;
      // Long swells of hills: higher stretches and lower saddles round the loop.
      float swell = r >= 3 ? 0.7f + 0.3f * std::sin(static_cast<float>(i) * 0.37f) : 1.0f;
      Vector2 p = line[i] + dir * out[r];
      pts[r * n + i] = {p.x, up[r] * (r >= 3 ? jitter * swell : 1.0f), p.y};
    }
  }
  for (int r = 0; r + 1 < rows; ++r)
    for (size_t i = 0; i < n; ++i) {
      size_t j = (i + 1) % n;
      const Vector3 &a = pts[r * n + i], &c = pts[r * n + j], &d = pts[(r + 1) * n + i], &e = pts[(r + 1) * n + j];
      // The colour goes by band, from wet sand through dry sand to trees. In bands 3 and 4 a hash
      // picks bare rock for roughly 18 in 100 stretches; dividing i by 3 gives three neighbouring
      // segments the same answer, so rock appears in patches.
      Color col;
      if (r == 0)
        col = Shade(scenery.sandColor, 0.78f);
      else if (r == 1)
        col = scenery.sandColor;
      else if (r == 2)
        col = Color::Lerp(scenery.sandColor, scenery.grassColor, 0.6f);
      else if (r <= 4 && Hash01(static_cast<uint32_t>((i / 3) * 7 + r * 101)) < 0.18f)
        // Now and then a bare rocky slope breaks the green.
        col = Shade(Color{0.5f, 0.46f, 0.4f, 1}, 0.85f + 0.3f * Hash01(static_cast<uint32_t>(i * 5 + r)));
      else
        col = Color::Lerp(scenery.grassColor, scenery.forestColor,
                          0.25f * (r - 2) + 0.25f * Hash01(static_cast<uint32_t>(i * 3 + r)));
      // Land can slope either way, as where the last row drops to 0.6 H, so faces are turned
      // upwards instead of away from a point.
      b.Tri(a, c, e, col, nullptr, true);
      b.Tri(a, e, d, Shade(col, 0.95f), nullptr, true);
    }
}

}  // namespace

// Defined here because the header only declares Mesh, and destroying the unique_ptr needs the full
// type.
SceneryMesh::SceneryMesh() = default;
SceneryMesh::~SceneryMesh() = default;

// Resets `out`, then reads a name and up to 12 numbers. "rock 10 0 -5" gives a position of (10, 0,
// -5), no turn, size 1 and white. The name is not checked here; Build reports unknown ones. After
// a failure `out` may be partly filled, so use it only on true.
bool SceneryMesh::ParseShape(const std::string& line, SceneryPart& out, std::string& why) {
  out = SceneryPart{};
  const char* s = line.c_str();
  while (*s == ' ') ++s;
  const char* end = s;
  while (*end && *end != ' ') ++end;
  if (end == s) return why = "no shape name", false;
  out.shape.assign(s, end);
  // These defaults stand for numbers left off the end: zero for position and turn, one for size
  // and colour.
  float v[12] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
  int n = 0;
  s = end;
  while (*s) {
    while (*s == ' ') ++s;
    if (!*s) break;
    if (n == 12) return why = "more than 12 numbers", false;
    char* next = nullptr;
    v[n] = std::strtof(s, &next);
    // A number must end at a space or the end of the line, so "5x" fails. The finite test refuses
    // "nan", "inf" and values too large for a float.
    if (next == s || (*next && *next != ' ') || !std::isfinite(v[n]))
      return why = "not a number: " + std::string(s), false;
    ++n;
    s = next;
  }
  out.pos = {v[0], v[1], v[2]};
  out.rot = {v[3], v[4], v[5]};
  out.size = {v[6], v[7], v[8]};
  out.color = {v[9], v[10], v[11], 1};
  return true;
}

std::unique_ptr<Mesh> SceneryMesh::Build(const SceneryMesh& scenery) {
  auto m = std::make_unique<Mesh>();
  FlatBuilder b{*m, Matrix4x4::identity(), Quaternion::identity()};
  std::vector<SceneryPart> all = scenery.parts;
  for (const std::string& line : scenery.shapes) {
    SceneryPart p;
    std::string why;
    if (ParseShape(line, p, why))
      all.push_back(std::move(p));
    else
      Debug::LogWarning("SceneryMesh on " +
                        (scenery.gameObject() ? scenery.gameObject()->name() : std::string("a scenery mesh")) +
                        ": shape line '" + line + "' does not read (" + why + "); skipped");
  }
  for (const SceneryPart& p : all) {
    Quaternion q = Quaternion::Euler(p.rot);
    // A part is sized first, then turned, then moved, so its size works along the shape's own
    // axes.
    b.world = Matrix4x4::TRS(p.pos, q, p.size);
    b.turn = q;
    const std::string& s = p.shape;
    if (s == "box") {
      Box(b, p.color);
    } else if (s == "cylinder") {
      // The cap is at the shape's own +y end, chosen before the turn: a part turned upside down
      // shows its open end.
      Lathe(b, {{0.5f, 0.5f}, {0.5f, -0.5f}}, 8, p.color, Caps::Top);
    } else if (s == "disc") {
      // A round cylinder seen from both sides (coins, docks): sixteen sides, both faces.
      Lathe(b, {{0.5f, 0.5f}, {0.5f, -0.5f}}, 16, p.color, Caps::Both);
    } else if (s == "cone") {
      Lathe(b, {{0.0f, 0.5f}, {0.5f, -0.5f}}, 8, p.color, Caps::None);
    } else if (s == "sphere") {
      std::vector<Vector2> rows;
      for (int r = 0; r <= 5; ++r)
        rows.push_back({0.5f * std::sin(Mathf::PI * r / 5), 0.5f * std::cos(Mathf::PI * r / 5)});
      Lathe(b, rows, 8, p.color, Caps::None);
    } else if (s == "dome") {
      // The rows run from the top at 0.5 down to an open rim at 0, so a dome of size 10 is 10 wide
      // but 5 high.
      std::vector<Vector2> rows;
      for (int r = 0; r <= 3; ++r)
        rows.push_back({0.5f * std::sin(Mathf::PI * 0.5f * r / 3), 0.5f * std::cos(Mathf::PI * 0.5f * r / 3)});
      Lathe(b, rows, 10, p.color, Caps::None);
    } else if (s == "ring") {
      // A life ring or a float collar: a flat-sided torus of eight by four.
      std::vector<Vector2> rows;
      // The fifth row repeats the first, a full turn later, which closes the tube. Its radii run
      // from 0.26 to 0.5.
      for (int r = 0; r <= 4; ++r) {
        float a = Mathf::PI * 2 * r / 4;
        rows.push_back({0.38f + 0.12f * std::cos(a), 0.12f * std::sin(a)});
      }
      for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (int k = 0; k < 8; ++k) {
          float a0 = Mathf::PI * 2 * k / 8, a1 = Mathf::PI * 2 * (k + 1) / 8;
          auto at = [&](const Vector2& row, float a) {
            return Vector3{row.x * std::sin(a), row.y, row.x * std::cos(a)};
          };
          // Faces on the inner side look towards the axis, so they are oriented from the middle of
          // the tube instead.
          Vector3 tube{0.38f * std::sin((a0 + a1) * 0.5f), 0, 0.38f * std::cos((a0 + a1) * 0.5f)};
          Color col = (k % 2) ? p.color : Color{0.97f, 0.97f, 0.95f, 1};
          b.Quad(at(rows[r], a0), at(rows[r], a1), at(rows[r + 1], a1), at(rows[r + 1], a0), col, &tube);
        }
    } else if (s == "rock") {
      // The bumps come from the position: moving a rock by a tenth or more may reshape it, while
      // turning or resizing it does not.
      Rock(b, p.color, Seed(p.pos));
    } else if (s == "frond") {
      Frond(b, p.color);
    } else if (s == "wedge") {
      Wedge(b, p.color);
    } else if (s == "mound") {
      Mound(b, scenery, p.color, Seed(p.pos));
    } else {
      Debug::LogWarning("SceneryMesh on " +
                        (scenery.gameObject() ? scenery.gameObject()->name() : std::string("a scenery mesh")) +
                        ": unknown shape '" + s +
                        "' (box, cylinder, disc, cone, sphere, dome, ring, rock, frond, wedge, mound); skipped");
    }
  }
  // The outline is in the object's space, so the last part's matrix must be cleared before the
  // shore is added.
  b.world = Matrix4x4::identity();
  Shore(b, scenery);
  m->RecalculateBounds();
  return m;
}

void SceneryMesh::Prepare() {
  mesh_ = Build(*this);
  mesh_->SetName("scenery:" + gameObject()->name());
  mesh_->MarkChanged();
  auto* filter = GetComponent<MeshFilter>();
  if (!filter) filter = gameObject()->AddComponent<MeshFilter>();
  // The component owns the mesh through mesh_ and hands the filter a plain pointer, so a rebuilt
  // mesh has to be assigned again, as here.
  filter->mesh = mesh_.get();
  // A renderer that is already there keeps its own material; only a new one gets the plain white,
  // which leaves the vertex colours unchanged.
  if (!GetComponent<MeshRenderer>()) {
    auto* r = gameObject()->AddComponent<MeshRenderer>();
    std::string err;
    r->sharedMaterial = dynamic_cast<Material*>(AssetRegistry::Load("Material", "Lit #ffffff", err));
  }
}

}  // namespace wl
