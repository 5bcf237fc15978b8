// Static scenery (islands, palms, rocks, buildings, buoys, a course's distant shore) built at load
// into one flat-shaded, vertex-coloured mesh per object. Every piece of scenery shares one plain
// white material, so the renderer's static batching draws all of a course's scenery in one call
// per pass while culling stays per object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace wl {

class Mesh;

struct SceneryPart {
  WL_STRUCT(SceneryPart)
  // box, cylinder (8 sides), disc (16), cone, sphere, dome, rock, frond, wedge, mound, ring: unit shapes centred on
  // the origin (mound and dome stand on y = 0; frond and wedge start at the origin along +z).
  std::string shape = "box";
  Vector3 pos;
  Vector3 rot;  // Euler degrees
  Vector3 size = Vector3::one();
  Color color = Color::white();
};

class SceneryMesh : public Behaviour {
 public:
  WL_COMPONENT(SceneryMesh, Behaviour)
  std::vector<SceneryPart> parts;
  // The same, one part a line, as generators write them to keep course files small:
  // "shape px py pz rx ry rz sx sy sz r g b" (trailing numbers may be left off: no turn, unit size,
  // white). A line that does not read is logged and skipped.
  std::vector<std::string> shapes;
  // A shore: the waterline as a closed loop (x, z) in this object's space; the land rises away
  // from the loop's middle: a wet beach, dunes, then wooded hills shoreHeight tall, shoreWidth deep.
  std::vector<Vector2> outline;
  float shoreHeight = 18.0f;
  float shoreWidth = 160.0f;
  // Sand, grass and the hills' trees (the shore's and the mounds' colours).
  Color sandColor{0.87f, 0.80f, 0.60f, 1};
  Color grassColor{0.42f, 0.62f, 0.25f, 1};
  Color forestColor{0.20f, 0.40f, 0.18f, 1};

  SceneryMesh();
  ~SceneryMesh() override;
  // Builds the mesh into the MeshFilter on this object (adding one and a renderer if missing).
  void Prepare() override;
  // The built mesh (none before Prepare or when nothing was listed).
  Mesh* builtMesh() const { return mesh_.get(); }
  // The mesh for these parts and this outline; bad shape names are logged and skipped.
  static std::unique_ptr<Mesh> Build(const SceneryMesh& scenery);
  // Reads one line of `shapes`; false (with the reason) when it does not read.
  static bool ParseShape(const std::string& line, SceneryPart& out, std::string& why);

 private:
  std::unique_ptr<Mesh> mesh_;
};

}  // namespace wl
