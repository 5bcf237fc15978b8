/*
 * Builds the engine's procedural meshes and keeps a mesh's derived data, its bounds and normals,
 * in step with its vertices. Each shape function fills a local Builder with vertices and
 * triangles, partly through the Lathe and Cap helpers, and Done computes the bounds and hands the
 * mesh out. A static initialiser registers a "Mesh" loader, so a shape can also be asked for by
 * name: Builtin goes to the asset registry, whose loader calls MakeBuiltin and gives the registry
 * the result. Code that edits a mesh's vertices afterwards has to call MarkChanged.
 */
#include "platform/render/Mesh.h"

#include <cmath>
#include <memory>

namespace wl {

// One hook shared by all meshes; while it is null, destruction notifies nobody.
void (*Mesh::onDestroyed)(Mesh*) = nullptr;

Mesh::~Mesh() {
  // Runs in the destructor body, so the mesh's own arrays can still be read, but the pointer must
  // not be kept after the hook returns.
  if (onDestroyed) onDestroyed(this);
}

void Mesh::RecalculateBounds() {
  // Without vertices there is no first point to start from, so the box becomes a point at the
  // origin.
  if (vertices.empty()) {
    boundsCenter = boundsExtents = Vector3::zero();
    return;
  }
  Vector3 lo = vertices[0], hi = vertices[0];
  for (const Vector3& v : vertices)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], v[k]);
      hi[k] = std::max(hi[k], v[k]);
    }
  // Stored as centre and half size: x from 1 to 5 gives centre 3 and extent 2.
  boundsCenter = (lo + hi) * 0.5f;
  boundsExtents = (hi - lo) * 0.5f;
}

void Mesh::RecalculateNormals() {
  // Starts every sum at zero and matches the vertex count, whatever normals were there before.
  normals.assign(vertices.size(), Vector3::zero());
  // Leftover indices that do not make a full triangle are ignored; the others must be valid vertex
  // indices, as they are not checked here.
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    // Unnormalised: larger triangles weigh more.
    Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  // Vertices shared between triangles come out smooth; a hard edge needs separate vertices at the
  // same position, as FlatTri makes them.
  for (Vector3& n : normals) n = n.normalized();
}

// Normals are left as they are, so an edit that bends the surface also needs RecalculateNormals.
void Mesh::MarkChanged() {
  RecalculateBounds();
  ++version;
}

namespace {

// Builds a mesh; each triangle is turned to face along the normals of its corners, so the
// generators only have to list corners.
struct Builder {
  // Owned here until Done releases it, so a builder dropped early frees its mesh.
  std::unique_ptr<Mesh> m = std::make_unique<Mesh>();
  // Appends to the three arrays together so that one index fits them all, and returns that index
  // for use in Tri and Quad.
  uint32_t Vert(const Vector3& p, const Vector3& n, const Vector2& uv) {
    m->vertices.push_back(p);
    m->normals.push_back(n);
    m->uv.push_back(uv);
    return static_cast<uint32_t>(m->vertices.size() - 1);
  }
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    const auto& v = m->vertices;
    Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
    // The cross product is twice the triangle's area, so this squared limit drops areas below
    // about 5e-8.
    if (face.sqrMagnitude() < 1e-14f) return;  // collapsed at a pole
    Vector3 want = m->normals[a] + m->normals[b] + m->normals[c];
    if (Vector3::Dot(face, want) < 0) std::swap(b, c);
    m->triangles.insert(m->triangles.end(), {a, b, c});
  }
  // Corners go round the edge in either direction; the split runs along a to c, and Tri settles
  // the winding of each half.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  // A flat quad face: centre, outward normal, half axes.
  void Face(const Vector3& c, const Vector3& n, const Vector3& u, const Vector3& v) {
    uint32_t a = Vert(c - u - v, n, {0, 0});
    uint32_t b = Vert(c + u - v, n, {1, 0});
    uint32_t d = Vert(c + u + v, n, {1, 1});
    uint32_t e = Vert(c - u + v, n, {0, 1});
    Quad(a, b, d, e);
  }
  // Flat-shaded triangle facing away from the point `inside`.
  void FlatTri(Vector3 a, Vector3 b, Vector3 c, const Vector3& inside) {
    Vector3 n = Vector3::Cross(b - a, c - a);
    if (n.sqrMagnitude() < 1e-14f) return;
    if (Vector3::Dot(n, (a + b + c) * (1.0f / 3.0f) - inside) < 0) {
      std::swap(b, c);
      n = -n;
    }
    n = n.normalized();
    // Three new vertices per triangle keep the normal flat; the texture coordinates are the x and
    // z position, seen from above.
    uint32_t i = Vert(a, n, {a.x, a.z});
    uint32_t j = Vert(b, n, {b.x, b.z});
    uint32_t k = Vert(c, n, {c.x, c.z});
    m->triangles.insert(m->triangles.end(), {i, j, k});
  }
  // Ownership passes to the caller as a raw pointer, and the builder is empty afterwards.
  Mesh* Done() {
    m->RecalculateBounds();
    return m.release();
  }
};

constexpr float kTau = 2.0f * Mathf::PI;

// Rows of rings around the y axis: each row gives a radius and a height; normals are given.
struct Row {
  float radius, y;
  Vector3 normalAt0;  // normal at angle 0 (in the xy plane), rotated around y for the others
};

// Sweeps the rows round the y axis and joins each to the one before. Needs at least two rows,
// because the v coordinate, 1 on the first row and 0 on the last, divides by their count less one.
void Lathe(Builder& b, const std::vector<Row>& rows, int segments) {
  std::vector<uint32_t> prev, cur;
  for (size_t r = 0; r < rows.size(); ++r) {
    cur.clear();
    // One vertex more than there are segments: the last lies on the first, but has u = 1 instead
    // of 0, so the texture does not run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
      float ca = std::cos(a), sa = std::sin(a);
      Vector3 p{rows[r].radius * ca, rows[r].y, rows[r].radius * sa};
      const Vector3& n0 = rows[r].normalAt0;
      Vector3 n{n0.x * ca, n0.y, n0.x * sa};
      cur.push_back(b.Vert(p, n, {static_cast<float>(s) / segments, 1.0f - static_cast<float>(r) / (rows.size() - 1)}));
    }
    if (r > 0)
      for (int s = 0; s < segments; ++s) b.Quad(prev[s], prev[s + 1], cur[s + 1], cur[s]);
    // The row just built becomes the previous one; cur then holds old indices, which the next pass
    // clears.
    std::swap(prev, cur);
  }
}

// Closes a lathe with a fan round a centre vertex. It makes its own rim vertices because their
// normals point along y, which keeps the edge to the side hard.
void Cap(Builder& b, float radius, float y, float ny, int segments) {
  Vector3 n{0, ny, 0};
  uint32_t c = b.Vert({0, y, 0}, n, {0.5f, 0.5f});
  uint32_t first = 0;
  for (int s = 0; s <= segments; ++s) {
    float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
    uint32_t v = b.Vert({radius * std::cos(a), y, radius * std::sin(a)}, n,
                        {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    if (s == 0)
      first = v;
    else
      b.Tri(c, v - 1, v);
  }
  (void)first;
}

}  // namespace

Mesh* Mesh::Box(const Vector3& size) {
  Builder b;
  Vector3 h = size * 0.5f;
  b.Face({h.x, 0, 0}, {1, 0, 0}, {0, 0, h.z}, {0, h.y, 0});
  b.Face({-h.x, 0, 0}, {-1, 0, 0}, {0, 0, -h.z}, {0, h.y, 0});
  b.Face({0, h.y, 0}, {0, 1, 0}, {h.x, 0, 0}, {0, 0, h.z});
  b.Face({0, -h.y, 0}, {0, -1, 0}, {h.x, 0, 0}, {0, 0, -h.z});
  b.Face({0, 0, h.z}, {0, 0, 1}, {-h.x, 0, 0}, {0, h.y, 0});
  b.Face({0, 0, -h.z}, {0, 0, -1}, {h.x, 0, 0}, {0, h.y, 0});
  return b.Done();
}

Mesh* Mesh::Sphere(float radius, int segments, int rings) {
  Builder b;
  std::vector<Row> rows;
  for (int r = 0; r <= rings; ++r) {
    float t = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
    // On a sphere the normal is the position divided by the radius. At the poles the ring shrinks
    // to a point, and Tri drops the half of each quad that collapses there.
    rows.push_back({radius * std::sin(t), radius * std::cos(t), {std::sin(t), std::cos(t), 0}});
  }
  Lathe(b, rows, segments);
  return b.Done();
}

Mesh* Mesh::Cylinder(float radius, float height, int segments) {
  Builder b;
  float h = height * 0.5f;
  Lathe(b, {{radius, h, {1, 0, 0}}, {radius, -h, {1, 0, 0}}}, segments);
  Cap(b, radius, h, 1, segments);
  Cap(b, radius, -h, -1, segments);
  return b.Done();
}

Mesh* Mesh::Capsule(float radius, float height, int segments) {
  Builder b;
  // The height includes both round ends: radius 0.5 and height 2 leave h = 0.5, a straight part
  // from -0.5 to 0.5. A height below two radii gives a plain sphere.
  float h = std::max(0.0f, height * 0.5f - radius);
  const int half = std::max(2, segments / 2);
  std::vector<Row> rows;
  for (int r = 0; r <= half; ++r) {
    float t = 0.5f * Mathf::PI * static_cast<float>(r) / static_cast<float>(half);
    rows.push_back({radius * std::sin(t), h + radius * std::cos(t), {std::sin(t), std::cos(t), 0}});
  }
  // Starts at half again, so the equator appears twice, at +h and at -h, and the quads between the
  // two rows form the straight side. With 6 segments half is 3, which makes 8 rows.
  for (int r = half; r <= 2 * half; ++r) {
    float t = 0.5f * Mathf::PI * static_cast<float>(r) / static_cast<float>(half);
    rows.push_back({radius * std::sin(t), -h + radius * std::cos(t), {std::sin(t), std::cos(t), 0}});
  }
  Lathe(b, rows, segments);
  return b.Done();
}

Mesh* Mesh::Plane(float size, int cells) {
  Builder b;
  cells = std::max(1, cells);
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      float u = static_cast<float>(x) / cells, v = static_cast<float>(z) / cells;
      b.Vert({(u - 0.5f) * size, 0, (v - 0.5f) * size}, {0, 1, 0}, {u, v});
    }
  // Vertices per row, one more than cells. With 2 cells w is 3, and the cell at x = 1, z = 1 uses
  // vertices 4, 5, 8 and 7.
  const uint32_t w = static_cast<uint32_t>(cells + 1);
  for (uint32_t z = 0; z < static_cast<uint32_t>(cells); ++z)
    for (uint32_t x = 0; x < static_cast<uint32_t>(cells); ++x)
      b.Quad(z * w + x, z * w + x + 1, (z + 1) * w + x + 1, (z + 1) * w + x);
  return b.Done();
}

Mesh* Mesh::OceanGrid(float radius, int rings, int sectors) {
  Builder b;
  rings = std::max(1, rings);
  sectors = std::max(3, sectors);
  b.Vert({0, 0, 0}, {0, 1, 0}, {0.5f, 0.5f});
  for (int k = 1; k <= rings; ++k) {
    // Rings spread with the square of their number: fine cells under the camera, wide ones far off.
    const float u = static_cast<float>(k) / static_cast<float>(rings);
    // With radius 1400 and 44 rings the first ring lies about 0.7 from the centre, while the last
    // two are about 63 apart.
    const float r = radius * u * u;
    // No doubled seam vertex is needed here: the texture coordinates come from the position, so
    // the last sector can wrap to the first with the modulo below.
    for (int j = 0; j < sectors; ++j) {
      const float a = kTau * static_cast<float>(j) / static_cast<float>(sectors);
      const float x = r * std::sin(a), z = r * std::cos(a);
      b.Vert({x, 0, z}, {0, 1, 0}, {0.5f + 0.5f * x / radius, 0.5f + 0.5f * z / radius});
    }
  }
  const uint32_t n = static_cast<uint32_t>(sectors);
  for (uint32_t j = 0; j < n; ++j) b.Tri(0, 1 + j, 1 + (j + 1) % n);
  for (uint32_t k = 1; k < static_cast<uint32_t>(rings); ++k) {
    // Vertex 0 is the centre, so ring k starts at 1 + (k - 1) * n; with 64 sectors ring 2 starts
    // at 65.
    const uint32_t in = 1 + (k - 1) * n, out = 1 + k * n;
    for (uint32_t j = 0; j < n; ++j) b.Quad(in + j, out + j, out + (j + 1) % n, in + (j + 1) % n);
  }
  return b.Done();
}

Mesh* Mesh::Quad() {
  Builder b;
  // A unit square in the xy plane that faces -z.
  b.Face({0, 0, 0}, {0, 0, -1}, {0.5f, 0, 0}, {0, 0.5f, 0});
  return b.Done();
}

// The ring lies in the xy plane around the z axis. Both loops double their last vertex on the
// first, for the texture seam round the ring and round the tube.
Mesh* Mesh::Torus(float radius, float tube, int segments, int sides) {
  Builder b;
  for (int s = 0; s <= segments; ++s) {
    float u = kTau * static_cast<float>(s) / static_cast<float>(segments);
    Vector3 radial{std::cos(u), std::sin(u), 0};
    for (int k = 0; k <= sides; ++k) {
      float v = kTau * static_cast<float>(k) / static_cast<float>(sides);
      Vector3 n = radial * std::cos(v) + Vector3(0, 0, std::sin(v));
      b.Vert(radial * radius + n * tube, n, {static_cast<float>(s) / segments, static_cast<float>(k) / sides});
    }
  }
  const uint32_t w = static_cast<uint32_t>(sides + 1);
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
    for (uint32_t k = 0; k < static_cast<uint32_t>(sides); ++k)
      b.Quad(s * w + k, (s + 1) * w + k, (s + 1) * w + k + 1, s * w + k + 1);
  return b.Done();
}

Mesh* Mesh::Hull(float length, float width, float height) {
  Builder b;
  constexpr int kStations = 8;
  const float hw = width * 0.5f, hh = height * 0.5f;
  // Cross-sections from stern to bow: deck edge, chine and keel, narrowing to a point at the bow.
  Vector3 sec[kStations + 1][5];
  for (int k = 0; k <= kStations; ++k) {
    float t = static_cast<float>(k) / kStations;
    float z = -length * 0.5f + length * t;
    // Full width up to 55% of the length, then a quarter cosine down to zero: at t = 0.75 the
    // angle is 40 degrees and the factor about 0.77. The curve starts at 1, so the sides have no
    // step.
    float wf = t < 0.55f ? 1.0f : std::cos((t - 0.55f) / 0.45f * Mathf::PI * 0.5f);
    float rise = std::max(0.0f, (t - 0.4f) / 0.6f);
    // The keel is level up to 40% of the length, then rises with the square to -0.2 * hh at the
    // bow.
    float keel = -hh + hh * 0.8f * rise * rise;
    // The chine sits 35% of the way from keel to deck, so it climbs with the keel: from -0.3 * hh
    // at the stern to 0.22 * hh at the bow.
    float chineY = keel + (hh - keel) * 0.35f;
    sec[k][0] = {-hw * wf, hh, z};
    sec[k][1] = {-hw * wf * 0.8f, chineY, z};
    sec[k][2] = {0, keel, z};
    sec[k][3] = {hw * wf * 0.8f, chineY, z};
    sec[k][4] = {hw * wf, hh, z};
  }
  // The origin lies inside the hull, so facing away from it means facing outwards.
  const Vector3 inside{0, 0, 0};
  for (int k = 0; k < kStations; ++k) {
    for (int p = 0; p < 4; ++p) {
      b.FlatTri(sec[k][p], sec[k][p + 1], sec[k + 1][p + 1], inside);
      b.FlatTri(sec[k][p], sec[k + 1][p + 1], sec[k + 1][p], inside);
    }
    // Deck
    b.FlatTri(sec[k][0], sec[k][4], sec[k + 1][4], inside);
    b.FlatTri(sec[k][0], sec[k + 1][4], sec[k + 1][0], inside);
  }
  // Transom
  for (int p = 1; p < 4; ++p) b.FlatTri(sec[0][0], sec[0][p], sec[0][p + 1], inside);
  return b.Done();
}

Mesh* Mesh::Builtin(const std::string& name) {
  std::string err;
  // The loader's message is dropped: an unknown name, or an asset that is not a Mesh, gives
  // nullptr.
  return dynamic_cast<Mesh*>(AssetRegistry::Load("Mesh", name, err));
}

namespace {
// Makes a new mesh on each call, owned by the caller; names must match exactly.
Mesh* MakeBuiltin(const std::string& n) {
  if (n == "box" || n == "cube") return Mesh::Box();
  if (n == "sphere") return Mesh::Sphere();
  if (n == "sphere-low") return Mesh::Sphere(0.5f, 12, 8);
  if (n == "cylinder") return Mesh::Cylinder();
  if (n == "capsule") return Mesh::Capsule();
  if (n == "capsule-low") return Mesh::Capsule(0.5f, 2.0f, 6);
  if (n == "plane") return Mesh::Plane();
  if (n == "quad") return Mesh::Quad();
  if (n == "torus" || n == "ring") return Mesh::Torus();
  if (n == "hull") return Mesh::Hull();
  // The swell's surface round the camera, and the low Graphics level's coarser one of the same shape.
  if (n == "ocean-grid") return Mesh::OceanGrid(1400.0f, 44, 64);
  if (n == "ocean-grid-low") return Mesh::OceanGrid(1400.0f, 22, 32);
  return nullptr;
}

// The variable exists only so that its initialiser registers the loader during static
// initialisation.
[[maybe_unused]] const bool kMeshLoader = [] {
  AssetRegistry::RegisterLoader("Mesh", [](const std::string& ref, std::string& error) -> Asset* {
    Mesh* m = MakeBuiltin(ref);
    if (!m) {
      error = "unknown mesh '" + ref +
              "' (box, sphere, sphere-low, cylinder, capsule, capsule-low, plane, quad, torus, ring, hull, ocean-grid, "
              "ocean-grid-low)";
      return nullptr;
    }
    // The mesh is named as it was asked for, so "cube" stays "cube" although it has the shape of
    // "box".
    m->SetName(ref);
    return AssetRegistry::Adopt(std::unique_ptr<Asset>(m));
  });
  return true;
}();
}  // namespace

}  // namespace wl
