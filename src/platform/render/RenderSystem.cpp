/*
 * Draws the game's cameras each frame and records what each one drew, through either a GL backend
 * or one that draws nothing. Draw picks the backend and RenderCameras does the rest: it sorts the
 * cameras, places the renderers, then culls, sorts and submits one list per live camera between
 * its two call-backs. Screenshots are queued during the frame and written in EndFrame, by reading
 * the screen back or by running RenderCameras again into a capture buffer. The GL half creates,
 * upgrades and tears down the context that both paths share.
 */
#include "platform/render/RenderSystem.h"

#include <SDL.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/render/Animator.h"
#include "platform/render/GLBackend.h"
#include "platform/ui/ImGuiLayer.h"
#include "platform/ui/UISystem.h"

namespace wl {

namespace {
class NullBackend : public RenderBackend {
 public:
  void RenderPass(const CameraPass&, const DrawItem*, int) override {}
};

// Registers the renderer with the engine during static initialisation. Get() builds its object on
// first use, so this does not depend on the initialisation order of other source files.
[[maybe_unused]] const bool kSystem = [] {
  Engine::Get().AddSystem(&RenderSystem::Get());
  return true;
}();

// `lens` are the planes' normal lengths, worked out once per pass rather than per renderer.
bool SphereVisible(const Vector4 planes[6], const float lens[6], const Vector3& c, float r) {
  // The planes are not normalised, so the radius is scaled by the normal's length instead of
  // dividing the distance. Plane (0, 0, 2, -2) has length 2: a sphere at the origin with r = 0.5
  // gives -2 < -1 and is culled. Near a frustum corner a sphere outside the view may still pass,
  // which costs a draw but loses nothing.
  for (int i = 0; i < 6; ++i) {
    const Vector4& p = planes[i];
    const float len = lens[i];
    // A plane with no usable normal has no side to test against, so it culls nothing.
    if (len < 1e-12f) continue;
    if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r * len) return false;
  }
  return true;
}

// Skips the UI when GL serves only screenshots; CaptureToFile draws the UI itself then.
void PresentUI(ImDrawData* data) {
  RenderSystem& rs = RenderSystem::Get();
  if (rs.gl() && rs.rendersEveryFrame()) rs.gl()->RenderUI(data);
}
}  // namespace

bool FrameRecord::Drew(const Camera* camera, const Renderer* renderer) const {
  for (const CameraPass& p : passes) {
    if (p.camera != camera) continue;
    for (int i = p.firstItem; i < p.firstItem + p.itemCount; ++i)
      if (items[i].renderer == renderer) return true;
  }
  return false;
}

int FrameRecord::PassCount(const Camera* camera) const {
  int n = 0;
  // Hidden passes count too: each is recorded even though it drew nothing.
  for (const CameraPass& p : passes) n += p.camera == camera;
  return n;
}

// The pointer leads into `passes` and holds only until the record is next filled or cleared.
const CameraPass* FrameRecord::FirstPass(const Camera* camera) const {
  for (const CameraPass& p : passes)
    if (p.camera == camera) return &p;
  return nullptr;
}

RenderSystem& RenderSystem::Get() {
  static RenderSystem s;
  return s;
}

void RenderSystem::EngineStarted() {
  RenderSettings::Reset();
  Shader::ResetBuiltins();
  GL::invertCulling = false;
  record_ = FrameRecord{};
  captures_.clear();
  if (!null_) null_ = std::make_unique<NullBackend>();
}

// Render textures go first, while a context still exists. The records hold references to targets
// and raw pointers to cameras, renderers and materials, so they are emptied before the next run.
void RenderSystem::EngineStopping() {
  RenderTexture::DestroyAll();
  // A context made only for headless screenshots goes with the run.
  if (gl_ && !glEveryFrame_) StopGL();
  record_.passes.clear();
  record_.items.clear();
  captureRecord_.passes.clear();
  captureRecord_.items.clear();
  GL::invertCulling = false;
  listUnseen_ = true;  // each run chooses again
  unlistedFrames_ = 0;
}

// ---- Frames ------------------------------------------------------------------------------------

void RenderSystem::Draw() {
  if (!null_) null_ = std::make_unique<NullBackend>();
  Renderer::lastRenderedFrame_ = Time::frameCount();
  // Set again only once the cameras have been drawn by GL, so CaptureToFile never reads back a
  // screen left from an earlier frame.
  drewScreenThisFrame_ = false;
  if (gl_ && glEveryFrame_) {
    gl_->SetScreen(window_ != nullptr, Screen::width, Screen::height);
    gl_->BeginFrame();
    RenderCameras(*gl_, Screen::width, Screen::height, record_);
    drewScreenThisFrame_ = true;
  } else {
    RenderCameras(*null_, Screen::width, Screen::height, record_);
  }
}

// A capture that fails is logged and dropped; the others in the queue are still written.
void RenderSystem::EndFrame() {
  if (captures_.empty()) return;
  for (PendingCapture& c : captures_) {
    std::string error;
    if (!CaptureToFile(c.file, c.superSize, error)) Debug::LogError("screenshot " + c.file + " failed: " + error);
  }
  captures_.clear();
}

void RenderSystem::RenderCameras(RenderBackend& backend, int sw, int sh, FrameRecord& out) {
  out.frame = Time::frameCount();
  out.passes.clear();
  out.items.clear();
  // Depth order; cameras of equal depth keep their enabling order. Insertion sort: few cameras,
  // and no temporary buffer.
  order_.assign(Camera::allCameras().begin(), Camera::allCameras().end());
  // The strict < is what keeps equal depths in order: A(1), B(0), C(0) becomes B, A, C and then B,
  // C, A, where C stops behind B.
  for (size_t i = 1; i < order_.size(); ++i)
    for (size_t j = i; j > 0 && order_[j]->depth < order_[j - 1]->depth; --j) std::swap(order_[j], order_[j - 1]);
  if (order_.empty()) return;  // no one looks: nothing to place
  // A GL backend gets full lists whatever listUnseen_ says; the setting matters only to the null
  // backend.
  const bool list = &backend != null_.get() || listUnseen_;
  if (!list) {
    // Placed in the next frame that lists: a renderer found where it was then counts these frames
    // as still too, so the static batches of a later screenshot are the ones it would have had.
    if (unlistedFrames_ < UINT16_MAX) ++unlistedFrames_;
  } else {
    // After 3 unlisted frames `still` is 4, so an unmoved renderer at 10 goes to 14.
    const int still = 1 + unlistedFrames_;
    unlistedFrames_ = 0;
    for (Renderer* r : Renderer::all()) {
      const Matrix4x4 w = r->transform()->localToWorldMatrix();
      // Compares bits, not values: the smallest change in the matrix counts as movement and
      // restarts the count.
      if (std::memcmp(&w, &r->world_, sizeof w) != 0) {
        r->world_ = w;
        r->stillFrames_ = 0;
      } else {
        // Saturates at 65535; wrapping round would make a long-still renderer look as if it had
        // just moved.
        r->stillFrames_ = static_cast<uint16_t>(std::min<int>(UINT16_MAX, r->stillFrames_ + still));
      }
    }
  }

  // Asked again for each camera as its turn comes, since an earlier camera's call-backs may have
  // disabled it or requested its destruction.
  auto live = [](const Camera* c) { return c->isActiveAndEnabled() && !c->gameObject()->destroyRequested(); };
  auto viewport = [sw, sh](const Camera* c, int v[4]) {
    // `rect` holds fractions of the target: (0.5, 0, 0.5, 1) on 1280 x 720 gives x 640, y 0, width
    // 640, height 720. A larger screenshot scales only cameras that draw to the screen; a render
    // texture keeps its own size. Width and height stay at least 1.
    const RenderTexture* rt = c->targetTexture.get();
    const float W = static_cast<float>(rt ? rt->width : sw), H = static_cast<float>(rt ? rt->height : sh);
    v[0] = static_cast<int>(std::lround(c->rect.x * W));
    v[1] = static_cast<int>(std::lround(c->rect.y * H));
    v[2] = std::max(1, static_cast<int>(std::lround(c->rect.z * W)));
    v[3] = std::max(1, static_cast<int>(std::lround(c->rect.w * H)));
  };
  // A camera whose every pixel a later camera clears again (same target, a full clear over a
  // viewport that contains this one's) would draw a picture nobody sees: it is recorded, with an
  // empty draw list, but not drawn. Its render call-backs still run (they may aim it elsewhere,
  // as a reflection camera does after its first render), and it is judged after its OnPreRender.
  auto covered = [&](size_t i) {
    const Camera* a = order_[i];
    int va[4];
    viewport(a, va);
    for (size_t j = i + 1; j < order_.size(); ++j) {
      const Camera* b = order_[j];
      if (!live(b) || b->targetTexture.get() != a->targetTexture.get()) continue;
      // Other clear modes leave this camera's colours in place, so its picture would still show.
      if (b->clearFlags != CameraClearFlags::Skybox && b->clearFlags != CameraClearFlags::SolidColor) continue;
      int vb[4];
      viewport(b, vb);
      // Containment on all four edges: (0, 0, 640, 360) covers (100, 50, 200, 100), as 640 >= 300
      // and 360 >= 150.
      if (vb[0] <= va[0] && vb[1] <= va[1] && vb[0] + vb[2] >= va[0] + va[2] && vb[1] + vb[3] >= va[1] + va[3])
        return true;
    }
    return false;
  };

  for (size_t ci = 0; ci < order_.size(); ++ci) {
    Camera* cam = order_[ci];
    if (!live(cam)) continue;
    // Must run before anything is read from the camera, so that a target, matrix or
    // GL::invertCulling changed in OnPreRender applies to this very pass.
    CallRenderCallbacks(cam, true);
    const bool hidden = covered(ci);

    CameraPass pass;
    pass.camera = cam;
    RenderTexture* rt = cam->targetTexture.get();
    pass.target = rt;
    pass.invertCulling = GL::invertCulling;
    pass.view = cam->worldToCameraMatrix();
    pass.projection = cam->projectionMatrix();
    pass.viewProjection = pass.projection * pass.view;
    // Taken from the view matrix, so the sorting distances agree with the view the pass is drawn
    // with.
    pass.position = pass.view.inverse().MultiplyPoint3x4(Vector3::zero());
    viewport(cam, pass.viewport);
    pass.hidden = hidden;
    pass.clearFlags = cam->clearFlags;
    pass.background = cam->backgroundColor;
    if (pass.clearFlags == CameraClearFlags::Skybox) {
      // An active Skybox on the camera's object wins if it has a material; otherwise the
      // scene-wide one is used, which may be null.
      Skybox* sky = cam->GetComponent<Skybox>();
      Material* m = sky && sky->isActiveAndEnabled() ? sky->material.get() : nullptr;
      pass.skybox = m ? m : RenderSettings::skybox.get();
    }
    // Kept as an index because `items` may reallocate as later passes add to it. The pointer given
    // to RenderPass is therefore good only for that call.
    pass.firstItem = static_cast<int>(out.items.size());
    if (!hidden && list) {
      CollectDrawList(pass, static_cast<uint32_t>(cam->cullingMask), out);
      pass.itemCount = static_cast<int>(out.items.size()) - pass.firstItem;
      backend.RenderPass(pass, out.items.data() + pass.firstItem, pass.itemCount);
    }
    out.passes.push_back(pass);

    CallRenderCallbacks(cam, false);
  }
  backend.EndFrame();
}

void RenderSystem::CallRenderCallbacks(Camera* cam, bool before) {
  callbacks_.clear();
  for (auto& c : cam->gameObject()->components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b != cam && b->isActiveAndEnabled() && !b->destroyRequested())
      callbacks_.push_back(b);
  // The behaviours were gathered first, so a call-back may add or remove components without
  // disturbing a walk over the object's list. An exception derived from std::exception is logged
  // under the behaviour's type name, and the remaining call-backs still run.
  for (Behaviour* b : callbacks_) {
    try {
      if (before)
        b->OnPreRender();
      else
        b->OnPostRender();
    } catch (const std::exception& e) {
      Debug::LogError(b->GetType().name() + (before ? ".OnPreRender" : ".OnPostRender") + " failed: " + e.what());
    }
  }
}

void RenderSystem::CollectDrawList(const CameraPass& pass, uint32_t mask, FrameRecord& out) {
  // Frustum planes from the clip matrix (works for oblique and explicit projections too).
  const Matrix4x4& m = pass.viewProjection;
  // A point is inside the clip volume when -w <= x, y, z <= w. Each bound becomes a sum or
  // difference of rows that is positive inside: -w <= x, for instance, is (r3 + r0) . p >= 0.
  Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
  const Vector4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  float lens[6];
  for (int i = 0; i < 6; ++i)
    lens[i] = std::sqrt(planes[i].x * planes[i].x + planes[i].y * planes[i].y + planes[i].z * planes[i].z);
  // Room for every renderer in this pass and the next, so more in view than ever before (a
  // shattered crate, a burst) does not grow the list mid-race.
  const size_t need = out.items.size() + 2 * Renderer::all().size();
  if (need > out.items.capacity()) out.items.reserve(need + 256);
  for (Renderer* r : Renderer::all()) {
    GameObject* go = r->gameObject();
    if (r->destroyRequested() || go->destroyRequested()) continue;
    const int layer = go->layer();
    // The range test comes first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined. With mask 5, layer 2 is drawn (5 >> 2 = 1) and layer 1 is not (5 >> 1 =
    // 2, low bit clear).
    if (layer < 0 || layer > 31 || !((mask >> layer) & 1u)) continue;
    Vector3 c;
    float radius = 0;
    // A renderer without bounds cannot be culled by view; it is listed and sorted by its origin
    // instead.
    const bool bounded = r->WorldBounds(c, radius);
    if (bounded && !SphereVisible(planes, lens, c, radius)) continue;
    if (r->kind() == RendererKind::Mesh && !static_cast<MeshRenderer*>(r)->mesh()) continue;
    DrawItem it;
    it.renderer = r;
    it.material = r->drawMaterial();
    it.variant = &it.material->shader()->ActiveVariant();
    // A material's own queue wins when it is 0 or more; a negative one takes the default for its
    // shader variant.
    it.queue = it.material->renderQueue >= 0 ? it.material->renderQueue : (it.variant->transparent ? 3000 : 2000);
    it.distance = Vector3::Distance(bounded ? c : r->localToWorld().MultiplyPoint3x4(Vector3::zero()), pass.position);
    // Reached only by renderers that passed every test above, so the stamp marks those listed for
    // some camera in this frame.
    r->visibleFrame_ = out.frame;
    out.items.push_back(it);
  }
  // Opaque near to far (less overdraw), transparent far to near (correct blending).
  std::sort(out.items.begin() + pass.firstItem, out.items.end(), [](const DrawItem& a, const DrawItem& b) {
    // Queue 2500 is the divide: at distances 5 and 9, queue 2000 draws 5 first and queue 3000
    // draws 9 first. std::sort is not stable, so full ties may land in either order.
    if (a.queue != b.queue) return a.queue < b.queue;
    return a.queue < 2500 ? a.distance < b.distance : a.distance > b.distance;
  });
}

// ---- OpenGL ------------------------------------------------------------------------------------

bool RenderSystem::AttachWindow(SDL_Window* window, std::string& error) {
  // An earlier backend is torn down first. If creation then fails, gl_ stays null and frames go to
  // the null backend.
  if (gl_) StopGL();
  gl_ = GLBackend::Create(error);
  if (!gl_) return false;
  window_ = window;
  int w = 0, h = 0;
  // The drawable size is in pixels, which on high-density displays is larger than the window size.
  SDL_GL_GetDrawableSize(window, &w, &h);
  gl_->SetScreen(true, w, h);
  glEveryFrame_ = true;
  ImGuiLayer::Presenter() = &PresentUI;
  return true;
}

bool RenderSystem::StartOffscreen(bool everyFrame, std::string& error) {
  if (gl_) {
    // A context made for screenshots can be raised to drawing every frame; asking for less never
    // lowers a running one.
    if (everyFrame && !glEveryFrame_) {
      glEveryFrame_ = true;
      ImGuiLayer::Presenter() = &PresentUI;
    }
    return true;
  }
  // Headless runs and machines without a display use the offscreen driver (EGL) unless the
  // environment names one.
  const char* env = std::getenv("SDL_VIDEODRIVER");
  // The hint has to be set before the video subsystem starts, as SDL chooses its driver then. An
  // empty variable counts as unset.
  if (!env || !*env) {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if (Application::headless() || ((!x || !*x) && (!wl || !*wl))) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  }
  // SDL counts subsystem starts, so each failure after this one gives its start back with
  // SDL_QuitSubSystem.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no video driver could start (") + SDL_GetError() + ")";
    return false;
  }
  // These attributes take effect when the window and context are created, so they must come before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* win = SDL_CreateWindow("wakeline", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!win) {
    error = std::string("no OpenGL window could be made (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    error = std::string("no OpenGL 3.3 context could be made (") + SDL_GetError() + ")";
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GL_MakeCurrent(win, ctx);
  gl_ = GLBackend::Create(error);
  if (!gl_) {
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // From here StopGL owns the clean-up. A null window_ makes Draw tell the backend that there is
  // no window to show.
  ownWindow_ = win;
  ownContext_ = ctx;
  window_ = nullptr;
  gl_->SetScreen(false, Screen::width, Screen::height);
  glEveryFrame_ = everyFrame;
  if (everyFrame) ImGuiLayer::Presenter() = &PresentUI;
  return true;
}

// The presenter is unhooked and the backend destroyed before the context, since GL objects can be
// freed only while their context exists. An attached window's context belongs to the caller and is
// left alone. A second call finds ownContext_ null and frees nothing twice.
void RenderSystem::StopGL() {
  if (ImGuiLayer::Presenter()) ImGuiLayer::Presenter() = nullptr;
  gl_.reset();
  glEveryFrame_ = false;
  drewScreenThisFrame_ = false;
  window_ = nullptr;
  if (ownContext_) {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(ownContext_));
    SDL_DestroyWindow(ownWindow_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownContext_ = nullptr;
    ownWindow_ = nullptr;
  }
}

// The context started here stays for later captures, until EngineStopping or another StopGL.
bool RenderSystem::EnsureCaptureGL(std::string& error) {
  if (gl_) return true;
  if (!StartOffscreen(false, error)) {
    error = "screenshots need OpenGL: " + error;
    return false;
  }
  return true;
}

bool RenderSystem::ReadScreen(std::vector<uint8_t>& rgba, int& width, int& height, std::string& error) {
  if (!gl_ || !glEveryFrame_) {
    error = "the screen is only kept when OpenGL renders every frame";
    return false;
  }
  if (!gl_->ReadScreen(rgba, width, height)) {
    error = "reading the screen failed";
    return false;
  }
  return true;
}

bool RenderSystem::CaptureToFile(const std::string& file, int superSize, std::string& error) {
  // 0 becomes 1 and 20 becomes 8. At 2, a 1280 x 720 screen gives a 2560 x 1440 picture.
  superSize = std::clamp(superSize, 1, 8);
  if (!EnsureCaptureGL(error)) return false;
  Animator::SolveSkippedIK();  // the poses as a drawn frame would have had them
  int w = 0, h = 0;
  if (superSize == 1 && glEveryFrame_ && drewScreenThisFrame_) {
    if (!gl_->ReadScreen(pixels_, w, h)) return error = "reading the screen failed", false;
  } else {
    // Draw the frame again into a buffer of the wanted size, the UI on top.
    gl_->BeginCapture(Screen::width * superSize, Screen::height * superSize);
    // Uses its own record so that lastFrame() still describes the game's frame. The cameras'
    // render call-backs run a second time here.
    RenderCameras(*gl_, Screen::width * superSize, Screen::height * superSize, captureRecord_);
    UISystem::Get().EnsureDrawData();
    if (ImGui::GetCurrentContext()) gl_->RenderUI(ImGui::GetDrawData());
    bool ok = gl_->ReadScreen(pixels_, w, h);
    // Ends the capture before the result is checked, so a failed read does not leave the backend
    // in capture mode.
    gl_->EndCapture();
    if (!ok) return error = "reading the capture failed", false;
  }
  std::error_code ec;
  std::filesystem::path path(file);
  // An error in `ec` is not reported here; a missing folder shows up as the failed write below.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // The last argument is the bytes per row, 4 per pixel: 2560 for a width of 640.
  if (!stbi_write_png(file.c_str(), w, h, 4, pixels_.data(), w * 4)) {
    error = "cannot write " + file;
    return false;
  }
  return true;
}

// A waiting request also makes posesSeen() true, so one made before the cameras render gets its
// poses solved.
void RenderSystem::RequestCapture(std::string file, int superSize) {
  captures_.push_back({std::move(file), superSize});
}

void ScreenCapture::CaptureScreenshot(const std::string& file, int superSize) {
  RenderSystem::Get().RequestCapture(file, superSize);
}

}  // namespace wl
