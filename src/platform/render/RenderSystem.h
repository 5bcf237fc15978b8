// The renderer: every frame (engine drawing phase, before the UI) it renders the enabled cameras
// in depth order. For each camera it calls OnPreRender on the behaviours of the camera's object,
// culls renderers by layer mask and view, hands the sorted draw list to the backend, then calls
// OnPostRender. The null backend (headless) draws nothing but the record of what each camera
// drew is kept for tests either way. The OpenGL backend is attached by the window front end, or
// started on an offscreen context for picture tests and headless screenshots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderers.h"

struct SDL_Window;

namespace wl {

struct DrawItem {
  Renderer* renderer = nullptr;
  Material* material = nullptr;
  const Shader::Variant* variant = nullptr;
  float distance = 0;  // from the camera, for sorting
  int queue = 2000;
};

// One camera's render of a frame, as the backend receives it and tests read it.
struct CameraPass {
  Camera* camera = nullptr;
  Ref<RenderTexture> target;  // none: the screen
  bool invertCulling = false;
  Matrix4x4 view, projection, viewProjection;
  Vector3 position;                // of the camera, from the view matrix
  int viewport[4] = {0, 0, 0, 0};  // x, y, width, height in target pixels
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color background;
  Material* skybox = nullptr;        // when clearing to the sky
  int firstItem = 0, itemCount = 0;  // range in FrameRecord::items
  // A later camera clears all of this one's pixels again: nothing was drawn (no items, the
  // backend never saw the pass; the camera's render call-backs ran as usual).
  bool hidden = false;
};

struct FrameRecord {
  int frame = 0;
  std::vector<CameraPass> passes;
  std::vector<DrawItem> items;  // the draw lists of every pass, back to back
  // Whether the camera drew the renderer in this frame (in any of its passes).
  bool Drew(const Camera* camera, const Renderer* renderer) const;
  int PassCount(const Camera* camera) const;
  const CameraPass* FirstPass(const Camera* camera) const;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void BeginFrame() {}
  virtual void RenderPass(const CameraPass& pass, const DrawItem* items, int count) = 0;
  virtual void EndFrame() {}
};

class GLBackend;

class RenderSystem : public EngineSystem {
 public:
  static RenderSystem& Get();

  int order() const override { return 0; }
  void Draw() override;
  void EndFrame() override;
  void EngineStarted() override;
  void EngineStopping() override;

  // What the cameras drew in the last frame.
  const FrameRecord& lastFrame() const { return record_; }
  // Whether a frame that reaches no pixels (the null backend) still places and culls every
  // renderer and lists what each camera would draw (on by default: tests read that list). A
  // headless game run reads nothing of it and turns it off (until the engine stops); the cameras'
  // passes and render call-backs run either way, and a screenshot draws in full.
  void SetListUnseenFrames(bool on) { listUnseen_ = on; }
  // Whether anything this frame looks at where things are drawn: OpenGL draws it, the null
  // backend lists it, or a screenshot was asked for before the cameras render. Otherwise the
  // riders' IK is not solved (no game code reads a bone).
  bool posesSeen() const { return (gl_ && glEveryFrame_) || listUnseen_ || !captures_.empty(); }

  // ---- OpenGL ----
  // Uses the GL context current on this window: renders every frame and presents the UI.
  bool AttachWindow(SDL_Window* window, std::string& error);
  // Creates a hidden window with its own GL context (the offscreen video driver when there is no
  // display). With everyFrame the renderer draws every frame into an offscreen screen buffer;
  // otherwise GL only serves screenshots.
  bool StartOffscreen(bool everyFrame, std::string& error);
  // Releases every GL object (and the hidden window, if one was made).
  void StopGL();
  bool glActive() const { return gl_ != nullptr; }
  bool rendersEveryFrame() const { return glEveryFrame_; }
  GLBackend* gl() const { return gl_.get(); }

  // The screen as last drawn (rgba, top row first). Needs GL rendering every frame.
  bool ReadScreen(std::vector<uint8_t>& rgba, int& width, int& height, std::string& error);
  // Writes a PNG of the screen at superSize times its resolution. A frame drawn on screen this
  // frame is read back as it is (superSize 1); otherwise the cameras and the UI are drawn again
  // offscreen. Headless runs start an offscreen GL context for this on first use.
  bool CaptureToFile(const std::string& file, int superSize, std::string& error);
  // Queues a capture for the end of this frame (after the UI has drawn).
  void RequestCapture(std::string file, int superSize);

 private:
  RenderSystem() = default;
  void RenderCameras(RenderBackend& backend, int screenWidth, int screenHeight, FrameRecord& out);
  void CallRenderCallbacks(Camera* cam, bool before);
  void CollectDrawList(const CameraPass& pass, uint32_t mask, FrameRecord& out);
  bool EnsureCaptureGL(std::string& error);

  FrameRecord record_;
  FrameRecord captureRecord_;
  std::vector<uint8_t> pixels_;
  SDL_Window* window_ = nullptr;     // attached window (not owned)
  SDL_Window* ownWindow_ = nullptr;  // hidden window of an offscreen context
  void* ownContext_ = nullptr;
  std::vector<Camera*> order_;
  std::vector<Behaviour*> callbacks_;
  std::unique_ptr<RenderBackend> null_;
  std::unique_ptr<GLBackend> gl_;
  bool glEveryFrame_ = false;
  bool listUnseen_ = true;
  uint16_t unlistedFrames_ = 0;  // frames since the renderers were last placed
  bool drewScreenThisFrame_ = false;
  struct PendingCapture {
    std::string file;
    int superSize;
  };
  std::vector<PendingCapture> captures_;
};

// Screenshots as game code takes them: written at the end of the current frame.
struct ScreenCapture {
  static void CaptureScreenshot(const std::string& file, int superSize = 1);
};

}  // namespace wl
