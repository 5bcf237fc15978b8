// The OpenGL 3.3 core backend. Needs a current context; uploads meshes and textures on first
// use, keeps one framebuffer per render texture, and draws the UI's draw lists.
// Its code is in the GL*.cpp files beside this header, one concern each (docs/rendering.md).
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
  // Bakes the still renderers seen this frame into their static batches.
  void EndFrame() override;
  // Draws the UI's draw lists over the screen, stretched to its size.
  void RenderUI(ImDrawData* data);
  // The current screen (rgba, top row first, opaque).
  bool ReadScreen(std::vector<uint8_t>& rgba, int& width, int& height);

  // The GL texture of a texture, uploading or re-uploading it as needed.
  uint32_t TextureName(Texture& t);
  int uploadsSoFar() const { return uploads_; }
  // Static batches holding at least one renderer, and mesh draw calls of the last pass.
  int batchCount() const;
  int lastPassMeshDraws() const { return meshDraws_; }

 private:
  GLBackend() = default;
  struct Program;
  struct MeshGPU {
    uint32_t vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    uint32_t version = 0;
  };
  struct MeshVertex {
    float p[3], n[3], uv[2];
    uint8_t c[4];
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
  // Still opaque mesh renderers sharing a material and program, baked in world space into one
  // vertex and index buffer; a pass draws the visible members' index ranges in one call.
  struct BatchMember {
    Ref<Renderer> renderer;
    Ref<Mesh> mesh;  // a handle: a new mesh at a freed one's address is not mistaken for it
    uint32_t meshVersion = 0;
    Matrix4x4 world;
    uint32_t firstIndex = 0, indexCount = 0;
  };
  struct Batch {
    Material* material = nullptr;  // identity only
    ShaderProgram program = ShaderProgram::Lit;
    uint32_t vao = 0, vbo = 0, ibo = 0;
    uint32_t build = 0;
    std::vector<BatchMember> members;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;  // this pass's visible members
    std::vector<int> counts;
    std::vector<const void*> offsets;
    uint32_t pass = 0;
    bool drawn = false;
  };
  // What the context holds, so unchanged state is not set again; ~0u: unknown.
  struct StateCache {
    uint32_t program = ~0u, vao = ~0u;
    uint32_t textures[4] = {~0u, ~0u, ~0u, ~0u};
    int unit = -1;
    int blend = -1, cull = -1, depthWrite = -1;
    uint32_t blendDst = ~0u;
  };
  // The light, ambient and fog of a pass, uploaded once per program and pass.
  struct PassUniforms {
    Vector3 toLight;
    Color light, ambient, fog;
    Vector4 fogParams;
    float time = 0;  // game seconds: the waves and the clouds move with it
  };

  bool Init(std::string& error);
  const MeshGPU* UploadMesh(const Mesh& m);
  TargetGPU* TargetOf(RenderTexture& rt);
  void EnsureTarget(TargetGPU& t, int width, int height, int depthBits);
  void FreeTarget(TargetGPU& t);
  void SetupMaterial(Program& p, const Material& m, const Renderer& r);
  void UseProgram(Program& p, const CameraPass& pass);
  void BindTexture(int unit, uint32_t name);
  void SetBlend(bool on, uint32_t dst);
  void SetCull(bool on);
  void SetDepthWrite(bool on);
  void ForgetState() { state_ = StateCache{}; }
  void DrawSky(const CameraPass& pass, Material* sky);
  void DrawMesh(const CameraPass& pass, const DrawItem& item);
  static bool ReadsRenderTexture(const Material& m);
  Program& ProgramFor(ShaderProgram kind, const Material& m);
  int BatchOf(const DrawItem& item) const;
  bool Batchable(const DrawItem& item) const;
  void DrawBatch(const CameraPass& pass, Batch& b, const DrawItem& item);
  void RebuildBatch(Material* material, ShaderProgram program);
  void SweepBatches();
  void ClearScreenIfPending();
  void DrawDynamic(const CameraPass& pass, const DrawItem& item, int first, int vertexCount);
  void BuildParticles(const CameraPass& pass, const class ParticleSystem& ps);
  void BuildLine(const CameraPass& pass, const class LineRenderer& lr);
  bool BuildText(const CameraPass& pass, const class TextMesh& tm);
  void SweepTextures();
  static void OnMeshDestroyed(Mesh* m);
  static void OnTargetDestroyed(RenderTexture* rt);
  static uint64_t Uploader(Texture& t);

  std::vector<std::unique_ptr<Program>> programs_;
  // Without _MainTex, by program (the sky's: the low level's, without clouds or sun); none for the others.
  std::vector<std::unique_ptr<Program>> plain_;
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
  std::vector<Batch> batches_;
  std::vector<Ref<Renderer>> joining_;  // still renderers seen this frame in no valid batch
  std::vector<BatchMember> scratchMembers_;
  std::vector<MeshVertex> batchVerts_;
  std::vector<uint32_t> batchIndices_;
  std::vector<int> itemBatch_;  // per draw item of the pass: its batch, or -1
  std::vector<int> deferred_;   // opaque items drawn after the others of their pass
  StateCache state_;
  PassUniforms passUniforms_;
  uint32_t passSerial_ = 0;
  int meshDraws_ = 0;
  // The frame's screen clear waits for the first pass that clears the whole screen itself; any
  // other use of the screen (or the end of the cameras) clears it first.
  bool screenClearPending_ = false;
  int uploads_ = 0;
  int frames_ = 0;
  size_t uploadedFor_ = 0;  // how many renderers were enabled when their meshes were last uploaded
  bool imguiInit_ = false;
};

}  // namespace wl
