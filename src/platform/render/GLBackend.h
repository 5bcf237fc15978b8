// The OpenGL 3.3 core backend. Needs a current context; uploads meshes and textures on first
// use, keeps one framebuffer per render texture, and draws the UI's draw lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderSystem.h"

struct ImDrawData;

namespace wl {

class GLBackend : public RenderBackend {
 public:
  // Compiles the programs; fails (with the reason) without a usable 3.3 context.
  static std::unique_ptr<GLBackend> Create(std::string& error);
  ~GLBackend() override;

  // Where camera passes without a target go. Window: framebuffer 0 at the drawable size.
  // Offscreen: an internal framebuffer that follows the given size.
  void SetScreen(bool windowFramebuffer, int width, int height);
  int screenWidth() const { return screen_.width; }
  int screenHeight() const { return screen_.height; }
  // Redirects the screen to a capture buffer of this size until EndCapture.
  void BeginCapture(int width, int height);
  void EndCapture();

  void BeginFrame() override;
  void RenderPass(const CameraPass& pass, const DrawItem* items, int count) override;
  // Draws the UI's draw lists over the screen, stretched to its size.
  void RenderUI(ImDrawData* data);
  // The current screen (rgba, top row first, opaque).
  bool ReadScreen(std::vector<uint8_t>& rgba, int& width, int& height);

  // The GL texture of a texture, uploading or re-uploading it as needed.
  uint32_t TextureName(Texture& t);
  int uploadsSoFar() const { return uploads_; }

 private:
  GLBackend() = default;
  struct Program;
  struct MeshGPU {
    uint32_t vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    uint32_t version = 0;
  };
  struct TextureGPU {
    uint32_t name = 0;
    uint32_t version = 0;
    Ref<Texture> alive;
  };
  struct TargetGPU {
    uint32_t fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };
  struct Screen {
    uint32_t fbo = 0;
    int width = 0, height = 0;
    bool window = true;
    TargetGPU own;
  };

  bool Init(std::string& error);
  const MeshGPU* UploadMesh(const Mesh& m);
  TargetGPU* TargetOf(RenderTexture& rt);
  void EnsureTarget(TargetGPU& t, int width, int height, int depthBits);
  void FreeTarget(TargetGPU& t);
  void SetupMaterial(const Program& p, const Material& m, const Renderer& r);
  void DrawSky(const CameraPass& pass, Material* sky);
  void DrawMesh(const CameraPass& pass, const DrawItem& item);
  void DrawDynamic(const CameraPass& pass, const DrawItem& item, int first, int vertexCount);
  void BuildParticles(const CameraPass& pass, const class ParticleSystem& ps);
  void BuildLine(const CameraPass& pass, const class LineRenderer& lr);
  bool BuildText(const CameraPass& pass, const class TextMesh& tm);
  void SweepTextures();
  static void OnMeshDestroyed(Mesh* m);
  static void OnTargetDestroyed(RenderTexture* rt);
  static uint64_t Uploader(Texture& t);

  std::vector<std::unique_ptr<Program>> programs_;
  std::unordered_map<const Mesh*, MeshGPU> meshes_;
  std::unordered_map<const Texture*, TextureGPU> textures_;
  std::unordered_map<const RenderTexture*, TargetGPU> targets_;
  Screen screen_;
  Screen saved_;
  TargetGPU capture_;
  bool capturing_ = false;
  uint32_t dynVao_ = 0, dynVbo_ = 0;
  std::unique_ptr<Mesh> dome_;  // the sky
  size_t dynCapacity_ = 0;
  struct DynVertex {
    float x, y, z, u, v;
    uint8_t r, g, b, a;
  };
  std::vector<DynVertex> dyn_;
  std::vector<std::pair<int, int>> ranges_;  // per draw item: first vertex and count in dyn_
  std::unique_ptr<Texture> white_, black_, dot_;
  int uploads_ = 0;
  int frames_ = 0;
  bool imguiInit_ = false;
};

}  // namespace wl
