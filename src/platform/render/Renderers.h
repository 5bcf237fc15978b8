// Things cameras draw: meshes, lines and world-space text (particle systems are in
// ParticleSystem.h). A renderer draws with its shared material unless it was given its own
// instance through material().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/TextAnchor.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace wl {

class Camera;

enum class RendererKind : uint8_t { Mesh, Particles, Line, Text };

class Renderer : public Behaviour {
 public:
  WL_COMPONENT(Renderer, Behaviour)
  Ref<Material> sharedMaterial;

  // This renderer's own copy of its material, made on first use; it then becomes the shared
  // material of this renderer only. Changes to it affect nothing else.
  Material* material();

  virtual RendererKind kind() const = 0;
  // World-space bounding sphere for culling; false when the renderer is never culled.
  virtual bool WorldBounds(Vector3& center, float& radius) const;
  // The material drawn with: the shared material, else the shader's plain default.
  Material* drawMaterial() const;

  // Drawn by at least one camera in the last rendered frame.
  bool isVisible() const { return visibleFrame_ == lastRenderedFrame_ && visibleFrame_ != 0; }
  // World matrix as of this frame's drawing.
  const Matrix4x4& localToWorld() const { return world_; }

  static const std::vector<Renderer*>& all();

  void OnEnable() override;
  void OnDisable() override;
  ~Renderer() override;

 protected:
  virtual Material* DefaultMaterial() const;
  // One plain material per built-in shader, shared by every renderer that has none.
  static Material* BuiltinDefault(const char* shader);

 private:
  friend class RenderSystem;
  friend class GLBackend;
  void Unregister();
  std::unique_ptr<Material> instance_;
  Matrix4x4 world_ = Matrix4x4::identity();
  int visibleFrame_ = 0;
  // Frames the world matrix has stayed bit for bit the same (saturating): still renderers are
  // baked into the GL backend's static batches.
  uint16_t stillFrames_ = 0;
  // Where the GL backend baked this renderer: batch, member, and that batch's build.
  int batch_ = -1, batchMember_ = -1;
  uint32_t batchBuild_ = 0;
  static int lastRenderedFrame_;
  bool registered_ = false;
};

// The mesh a MeshRenderer on the same object draws.
class MeshFilter : public Behaviour {
 public:
  WL_COMPONENT(MeshFilter, Behaviour)
  Ref<Mesh> mesh;
};

class MeshRenderer : public Renderer {
 public:
  WL_COMPONENT(MeshRenderer, Renderer)
  RendererKind kind() const override { return RendererKind::Mesh; }
  bool WorldBounds(Vector3& center, float& radius) const override;
  // The MeshFilter's mesh, or none.
  Mesh* mesh() const;

 private:
  mutable Ref<MeshFilter> filter_;
};

// A strip of camera-facing segments through a list of points.
class LineRenderer : public Renderer {
 public:
  WL_COMPONENT(LineRenderer, Renderer)
  std::vector<Vector3> positions;
  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 1.0f;
  float endWidth = 1.0f;
  Color startColor = Color::white();
  Color endColor = Color::white();

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int n) { positions.resize(static_cast<size_t>(std::max(0, n))); }
  void SetPosition(int i, const Vector3& p);
  Vector3 GetPosition(int i) const;
  void SetPositions(const std::vector<Vector3>& ps) { positions = ps; }
  RendererKind kind() const override { return RendererKind::Line; }

 protected:
  Material* DefaultMaterial() const override;
};

enum class TextAlignment : int { Left, Center, Right };

// Text placed in the world (the floating rank labels above the vehicles). One line of text is
// characterSize x fontSize / 10 world units tall; the text lies in the object's xy plane, read
// from -z, or faces the camera when billboard is set.
class TextMesh : public Renderer {
 public:
  WL_COMPONENT(TextMesh, Renderer)
  std::string text;
  int fontSize = 13;
  float characterSize = 0.1f;
  float lineSpacing = 1.0f;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  TextAlignment alignment = TextAlignment::Center;
  Color color = Color::white();
  bool billboard = false;
  // Drawn behind the text, offset diagonally by outlineWidth font pixels (of the 96-pixel bake)
  // each way, when its alpha is above 0: readable over both water and sky.
  Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
  float outlineWidth = 3.0f;

  // Sets the text and reports a change to the trace.
  void SetText(const std::string& t);
  RendererKind kind() const override { return RendererKind::Text; }
  float lineHeight() const { return characterSize * static_cast<float>(fontSize > 0 ? fontSize : 13) * 0.1f; }

 protected:
  Material* DefaultMaterial() const override;
};

}  // namespace wl
