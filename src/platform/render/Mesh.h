// Triangle meshes and the procedural shapes the game's scenes are built from.
// Winding: a triangle (a, b, c) faces the side that cross(b - a, c - a) points to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace wl {

class Mesh : public Asset {
 public:
  static const char* AssetTypeName() { return "Mesh"; }
  ~Mesh() override;

  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;    // v = 0 at the bottom of a texture
  std::vector<Color> colors;  // optional, white when empty
  std::vector<uint32_t> triangles;

  // Axis-aligned bounds in local space.
  Vector3 boundsCenter;
  Vector3 boundsExtents;
  // Bumped by MarkChanged; the GPU copy is refreshed when it differs.
  uint32_t version = 1;

  void RecalculateBounds();
  void RecalculateNormals();
  // Call after editing the arrays: recomputes bounds and schedules a re-upload.
  void MarkChanged();
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }

  // Procedural shapes (centred on the origin unless stated).
  static Mesh* Box(const Vector3& size = Vector3::one());
  static Mesh* Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
  // Along y, from -height/2 to height/2.
  static Mesh* Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
  static Mesh* Capsule(float radius = 0.5f, float height = 2.0f, int segments = 16);
  // In the xz plane facing +y, size x size, split into cells along both axes.
  static Mesh* Plane(float size = 10.0f, int cells = 10);
  // A disc of water in the xz plane facing +y: `rings` rings of `sectors` cells round the centre,
  // densest at the centre (the camera stands there) and widening out to `radius`.
  static Mesh* OceanGrid(float radius = 1400.0f, int rings = 44, int sectors = 64);
  // A 1 x 1 square in the xy plane facing -z (towards a camera that looks along +z).
  static Mesh* Quad();
  // A ring in the xy plane around the z axis (a checkpoint hoop).
  static Mesh* Torus(float radius = 1.0f, float tube = 0.15f, int segments = 32, int sides = 12);
  // A small boat hull along +z: pointed bow, flat stern, closed deck.
  static Mesh* Hull(float length = 2.0f, float width = 0.8f, float height = 0.4f);

  // A shared procedural mesh by name ("box", "cube", "sphere", "sphere-low" (12 sides),
  // "cylinder", "capsule", "capsule-low" (6 sides), "plane", "quad", "torus", "ring", "hull",
  // "ocean-grid" and its coarser "ocean-grid-low");
  // nullptr for an unknown name. Owned by the asset cache.
  static Mesh* Builtin(const std::string& name);

  // Set by the GPU backend so a destroyed mesh frees its buffers.
  static void (*onDestroyed)(Mesh*);
};

}  // namespace wl
