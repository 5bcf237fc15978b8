// Where passes without a target draw (the window, an offscreen buffer or a capture), the frame's
// deferred screen clear, reading the screen back, and the UI's draw lists.
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <vector>

#include "platform/render/internal/GLBackendInternal.h"

namespace wl {

void GLBackend::SetScreen(bool windowFramebuffer, int width, int height) {
  Screen& s = capturing_ ? saved_ : screen_;
  s.window = windowFramebuffer;
  s.width = std::max(1, width);
  s.height = std::max(1, height);
  if (windowFramebuffer) {
    FreeTarget(s.own);
    s.fbo = 0;
  } else {
    EnsureTarget(s.own, s.width, s.height, 24);
    s.fbo = s.own.fbo;
  }
}

void GLBackend::BeginCapture(int width, int height) {
  if (capturing_) return;
  if (imguiInit_ && ImGui::GetCurrentContext() && !ImGui::GetIO().Fonts->TexID) ImGui_ImplOpenGL3_NewFrame();
  EnsureTarget(capture_, width, height, 24);
  ClearScreenIfPending();
  saved_ = screen_;
  screen_.fbo = capture_.fbo;
  screen_.width = capture_.width;
  screen_.height = capture_.height;
  screen_.own = TargetGPU{};  // the capture buffer stays owned by capture_
  capturing_ = true;
  glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
  glViewport(0, 0, screen_.width, screen_.height);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLBackend::EndCapture() {
  if (!capturing_) return;
  capturing_ = false;
  screen_ = saved_;
  saved_ = Screen{};
  glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
}

void GLBackend::BeginFrame() {
  if (++frames_ % 300 == 0) {
    SweepTextures();
    SweepBatches();
  }
  // A mesh uploads the first time it is drawn, and a long course brings new ones into view all
  // race long (each upload allocates): renderers are uploaded as they are enabled instead.
  if (const std::vector<Renderer*>& all = Renderer::all(); all.size() != uploadedFor_) {
    for (Renderer* r : all)
      if (r->kind() == RendererKind::Mesh)
        if (const Mesh* m = static_cast<const MeshRenderer*>(r)->mesh(); m && m->triangles.size() >= 3) UploadMesh(*m);
    state_.vao = 0;  // an upload leaves no vertex array bound
    uploadedFor_ = all.size();
  }
  if (imguiInit_ && ImGui::GetCurrentContext()) {
    if (!ImGui::GetIO().BackendRendererUserData) imguiInit_ = ImGui_ImplOpenGL3_Init("#version 330");
    if (imguiInit_) ImGui_ImplOpenGL3_NewFrame();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
  // Usually the main camera clears the whole screen anyway: clearing here too would cost the
  // software rasteriser a full-screen pass.
  screenClearPending_ = true;
}

void GLBackend::ClearScreenIfPending() {
  if (!screenClearPending_) return;
  screenClearPending_ = false;
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
  glViewport(0, 0, screen_.width, screen_.height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  state_.depthWrite = 1;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

bool GLBackend::ReadScreen(std::vector<uint8_t>& rgba, int& width, int& height) {
  ClearScreenIfPending();
  width = screen_.width;
  height = screen_.height;
  rgba.resize(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
  if (screen_.fbo == 0) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows start at the bottom; images start at the top. Screenshots are opaque.
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(rgba.begin() + y * row, rgba.begin() + (y + 1) * row, rgba.begin() + (height - 1 - y) * row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return glGetError() == GL_NO_ERROR;
}

void GLBackend::RenderUI(ImDrawData* data) {
  if (!data || !data->Valid || !imguiInit_ || !ImGui::GetCurrentContext()) return;
  if (data->DisplaySize.x <= 0 || data->DisplaySize.y <= 0) return;
  if (!ImGui::GetIO().Fonts->TexID) ImGui_ImplOpenGL3_NewFrame();  // font texture
  ClearScreenIfPending();
  glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
  // The UI lays out in screen pixels; stretch it over the screen buffer (larger in a supersized
  // capture).
  ImVec2 saved = data->FramebufferScale;
  data->FramebufferScale = ImVec2(screen_.width / data->DisplaySize.x, screen_.height / data->DisplaySize.y);
  // Lists built before the font texture existed (a headless run's first capture) name texture 0
  // where they mean the font atlas.
  const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer)
      if (!cmd.TextureId) cmd.TextureId = atlas;
  ImGui_ImplOpenGL3_RenderDrawData(data);
  data->FramebufferScale = saved;
}

}  // namespace wl
