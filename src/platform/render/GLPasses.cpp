// One camera pass: the state cache, material set-up, the sky, single meshes, and the order in
// which a pass draws its items.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/Waves.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/internal/GLBackendInternal.h"

namespace wl {

namespace {

void Mat3FromUpperLeft(const Matrix4x4& m, float out[9]) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = m.at(r, c);
}

}  // namespace

// ---- State -------------------------------------------------------------------------------------

// Each draw used to set every piece of state and every uniform again; the software driver
// re-derives its shader state for each change, so only what differs is set now.
void GLBackend::UseProgram(Program& p, const CameraPass& pass) {
  if (state_.program != p.id) {
    glUseProgram(p.id);
    state_.program = p.id;
  }
  if (p.pass == passSerial_) return;
  p.pass = passSerial_;
  const PassUniforms& u = passUniforms_;
  if (p.viewProj >= 0) glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, pass.viewProjection.m);
  if (p.cameraPos >= 0) glUniform3f(p.cameraPos, pass.position.x, pass.position.y, pass.position.z);
  if (p.lightDir >= 0) glUniform3f(p.lightDir, u.toLight.x, u.toLight.y, u.toLight.z);
  if (p.lightColor >= 0) glUniform3f(p.lightColor, u.light.r, u.light.g, u.light.b);
  if (p.ambient >= 0) glUniform3f(p.ambient, u.ambient.r, u.ambient.g, u.ambient.b);
  if (p.fogColor >= 0) glUniform4f(p.fogColor, u.fog.r, u.fog.g, u.fog.b, u.fog.a);
  if (p.fogParams >= 0) glUniform4f(p.fogParams, u.fogParams.x, u.fogParams.y, u.fogParams.z, u.fogParams.w);
  if (p.time >= 0) glUniform1f(p.time, u.time);
}

void GLBackend::BindTexture(int unit, uint32_t name) {
  if (unit < 0 || unit >= 4) return;
  if (state_.textures[unit] == name) return;
  if (state_.unit != unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    state_.unit = unit;
  }
  glBindTexture(GL_TEXTURE_2D, name);
  state_.textures[unit] = name;
}

void GLBackend::SetBlend(bool on, uint32_t dst) {
  if (state_.blend != static_cast<int>(on)) {
    if (on)
      glEnable(GL_BLEND);
    else
      glDisable(GL_BLEND);
    state_.blend = on;
  }
  if (on && state_.blendDst != dst) {
    glBlendFunc(GL_SRC_ALPHA, dst);
    state_.blendDst = dst;
  }
}

void GLBackend::SetCull(bool on) {
  if (state_.cull == static_cast<int>(on)) return;
  if (on)
    glEnable(GL_CULL_FACE);
  else
    glDisable(GL_CULL_FACE);
  state_.cull = on;
}

void GLBackend::SetDepthWrite(bool on) {
  if (state_.depthWrite == static_cast<int>(on)) return;
  glDepthMask(on ? GL_TRUE : GL_FALSE);
  state_.depthWrite = on;
}

// ---- Passes ------------------------------------------------------------------------------------

void GLBackend::SetupMaterial(Program& p, const Material& m, const Renderer& r) {
  const bool upload = p.materialRevision != m.revision();
  p.materialRevision = m.revision();
  for (const Program::MatUniform& u : p.uniforms) {
    if (u.type != MaterialPropertyType::Texture && !upload) continue;
    const MaterialProperty* prop = m.Find(u.prop);
    switch (u.type) {
      case MaterialPropertyType::Vector: {
        Vector4 v = prop && prop->type == MaterialPropertyType::Vector ? prop->v : u.vec;
        glUniform4f(u.loc, v.x, v.y, v.z, v.w);
        break;
      }
      case MaterialPropertyType::Float:
        glUniform1f(u.loc, prop && prop->type == MaterialPropertyType::Float ? prop->f : u.f);
        break;
      case MaterialPropertyType::Matrix:
        glUniformMatrix4fv(u.loc, 1, GL_FALSE,
                           prop && prop->type == MaterialPropertyType::Matrix ? prop->m.m : Matrix4x4::identity().m);
        break;
      case MaterialPropertyType::Texture: {
        Texture* t = prop ? prop->texture.get() : nullptr;
        uint32_t name;
        bool flip = true;
        if (t) {
          name = TextureName(*t);
          flip = !t->isRenderTexture;
        } else if (r.kind() == RendererKind::Particles) {
          name = TextureName(*dot_);
        } else if (r.kind() == RendererKind::Text) {
          name = static_cast<uint32_t>(reinterpret_cast<intptr_t>(ImGui::GetIO().Fonts->TexID));
        } else {
          name = TextureName(u.defaultTexture == 1 ? *black_ : *white_);
        }
        BindTexture(u.unit, name);
        if (u.st >= 0 && upload) {
          Vector2 s = prop ? prop->scale : Vector2{1, 1}, o = prop ? prop->offset : Vector2{0, 0};
          glUniform4f(u.st, s.x, s.y, o.x, o.y);
        }
        if (u.mainTex && p.mainTexFlip >= 0 && p.flip != (flip ? 1.0f : 0.0f)) {
          p.flip = flip ? 1.0f : 0.0f;
          glUniform1f(p.mainTexFlip, p.flip);
        }
        break;
      }
    }
  }
}

void GLBackend::DrawSky(const CameraPass& pass, Material* sky) {
  const auto kind = static_cast<size_t>(ShaderProgram::Skybox);
  Program& p = QualitySettings::GetQualityLevel() == 0 ? *plain_[kind] : *programs_[kind];
  if (state_.program != p.id) {
    glUseProgram(p.id);
    state_.program = p.id;
  }
  Matrix4x4 rot = pass.view;  // the sky turns with the camera but never comes nearer
  rot.at(0, 3) = rot.at(1, 3) = rot.at(2, 3) = 0;
  Matrix4x4 vp = pass.projection * rot;
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, vp.m);
  const PassUniforms& u = passUniforms_;
  if (p.lightDir >= 0) glUniform3f(p.lightDir, u.toLight.x, u.toLight.y, u.toLight.z);
  if (p.time >= 0) glUniform1f(p.time, u.time);
  if (p.materialRevision != sky->revision()) {
    p.materialRevision = sky->revision();
    for (const Program::MatUniform& u : p.uniforms) {
      const MaterialProperty* prop = sky->Find(u.prop);
      if (u.type == MaterialPropertyType::Vector) {
        Vector4 v = prop && prop->type == MaterialPropertyType::Vector ? prop->v : u.vec;
        glUniform4f(u.loc, v.x, v.y, v.z, v.w);
      } else if (u.type == MaterialPropertyType::Float) {
        glUniform1f(u.loc, prop && prop->type == MaterialPropertyType::Float ? prop->f : u.f);
      }
    }
  }
  const MeshGPU* dome = UploadMesh(*dome_);
  SetDepthWrite(false);
  SetCull(false);
  SetBlend(false, 0);
  if (state_.vao != dome->vao) {
    glBindVertexArray(dome->vao);
    state_.vao = dome->vao;
  }
  glDrawElements(GL_TRIANGLES, dome->indexCount, GL_UNSIGNED_INT, nullptr);
}

void GLBackend::RenderPass(const CameraPass& pass, const DrawItem* items, int count) {
  RenderTexture* rt = pass.target.get();
  uint32_t fbo = rt ? TargetOf(*rt)->fbo : screen_.fbo;
  if (!rt && screenClearPending_) {
    // A pass that clears the whole screen stands in for the frame's clear.
    const bool whole = pass.viewport[0] == 0 && pass.viewport[1] == 0 && pass.viewport[2] == screen_.width &&
                       pass.viewport[3] == screen_.height;
    const bool clears = pass.clearFlags == CameraClearFlags::Skybox || pass.clearFlags == CameraClearFlags::SolidColor;
    if (whole && clears)
      screenClearPending_ = false;
    else
      ClearScreenIfPending();
  }
  ForgetState();  // the UI's renderer and texture uploads change state behind the cache
  ++passSerial_;
  meshDraws_ = 0;
  Light* sun = Light::sun();
  passUniforms_.toLight = sun ? -sun->transform()->forward() : Vector3::up();
  passUniforms_.light = sun ? sun->color * sun->intensity : Color(0, 0, 0, 1);
  passUniforms_.ambient = RenderSettings::ambientLight;
  passUniforms_.fog = RenderSettings::fogColor;
  passUniforms_.fogParams = {RenderSettings::fog ? static_cast<float>(RenderSettings::fogMode) : 0.0f,
                             RenderSettings::fogDensity, RenderSettings::fogStartDistance,
                             RenderSettings::fogEndDistance};
  passUniforms_.time = WaveClock(Time::time());

  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(pass.viewport[0], pass.viewport[1], pass.viewport[2], pass.viewport[3]);
  glScissor(pass.viewport[0], pass.viewport[1], pass.viewport[2], pass.viewport[3]);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  state_.depthWrite = 1;
  // The sky dome paints every pixel that no depth-writing (opaque) draw covered, so under a sky
  // only depth needs clearing: filling the colour buffer too would be a full-screen memory pass,
  // and memory is what the software rasteriser runs short of.
  const bool colourCovered = pass.clearFlags == CameraClearFlags::Skybox && pass.skybox;
  switch (pass.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
      glClearColor(pass.background.r, pass.background.g, pass.background.b, pass.background.a);
      glClear(colourCovered ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
  }
  // Every draw of a pass tests depth the same way.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);

  // Meshes are wound so their outside is clockwise as seen through the camera; a mirrored view
  // swaps that, which is what the culling switch is for.
  glFrontFace(pass.invertCulling ? GL_CCW : GL_CW);
  glCullFace(GL_BACK);
  // Particles, lines and text of the whole pass go up in one buffer: updating a buffer that
  // queued draws still read would make the driver wait for them. Batched meshes gather the
  // index ranges of their visible members at the same time.
  dyn_.clear();
  ranges_.assign(static_cast<size_t>(count), {0, 0});
  itemBatch_.assign(static_cast<size_t>(count), -1);
  for (int i = 0; i < count; ++i) {
    const DrawItem& it = items[i];
    const size_t first = dyn_.size();
    switch (it.renderer->kind()) {
      case RendererKind::Particles: BuildParticles(pass, static_cast<const ParticleSystem&>(*it.renderer)); break;
      case RendererKind::Line: BuildLine(pass, static_cast<const LineRenderer&>(*it.renderer)); break;
      case RendererKind::Text:
        if (!BuildText(pass, static_cast<const TextMesh&>(*it.renderer))) dyn_.resize(first);
        break;
      case RendererKind::Mesh: {
        const int b = BatchOf(it);
        if (b >= 0) {
          Batch& batch = batches_[static_cast<size_t>(b)];
          if (batch.pass != passSerial_) {
            batch.pass = passSerial_;
            batch.ranges.clear();
            batch.drawn = false;
          }
          const BatchMember& m = batch.members[static_cast<size_t>(it.renderer->batchMember_)];
          batch.ranges.push_back({m.firstIndex, m.indexCount});
          itemBatch_[static_cast<size_t>(i)] = b;
        } else if (Batchable(it)) {
          joining_.push_back(it.renderer);
        }
        break;
      }
    }
    ranges_[static_cast<size_t>(i)] = {static_cast<int>(first), static_cast<int>(dyn_.size() - first)};
  }
  if (!dyn_.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    const size_t bytes = dyn_.size() * sizeof(DynVertex);
    dynCapacity_ = std::max(bytes, dynCapacity_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynCapacity_), nullptr, GL_STREAM_DRAW);  // orphan
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), dyn_.data());
  }
  // The sky goes after the opaque things (the list is sorted by queue) so it is only shaded where
  // nothing covers it.
  bool skyDrawn = !(pass.clearFlags == CameraClearFlags::Skybox && pass.skybox);
  // Opaque meshes that sample a render texture (the water showing its reflection) go last among
  // the opaque ones: the driver makes the first draw that reads a texture still being rendered
  // wait for it, and until then everything else can be queued.
  deferred_.clear();
  size_t deferredDone = 0;
  auto drawItem = [&](int i) {
    const DrawItem& it = items[i];
    const int b = itemBatch_[static_cast<size_t>(i)];
    if (b >= 0) {
      Batch& batch = batches_[static_cast<size_t>(b)];
      if (!batch.drawn) DrawBatch(pass, batch, it);
    } else if (it.renderer->kind() == RendererKind::Mesh) {
      DrawMesh(pass, it);
    } else if (ranges_[static_cast<size_t>(i)].second > 0) {
      DrawDynamic(pass, it, ranges_[static_cast<size_t>(i)].first, ranges_[static_cast<size_t>(i)].second);
    }
  };
  auto drawDeferred = [&] {
    for (; deferredDone < deferred_.size(); ++deferredDone) drawItem(deferred_[deferredDone]);
  };
  for (int i = 0; i < count; ++i) {
    const DrawItem& it = items[i];
    if (it.queue >= 2500) drawDeferred();
    if (!skyDrawn && it.queue >= 2500) {
      DrawSky(pass, pass.skybox);
      skyDrawn = true;
    }
    if (it.queue < 2500 && itemBatch_[static_cast<size_t>(i)] < 0 && it.renderer->kind() == RendererKind::Mesh &&
        ReadsRenderTexture(*it.material)) {
      deferred_.push_back(i);
      continue;
    }
    drawItem(i);
  }
  drawDeferred();
  if (!skyDrawn) DrawSky(pass, pass.skybox);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
  ForgetState();
  glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
}

void GLBackend::DrawMesh(const CameraPass& pass, const DrawItem& item) {
  auto* mr = static_cast<MeshRenderer*>(item.renderer);
  Mesh* mesh = mr->mesh();
  if (!mesh) return;
  const MeshGPU* g = UploadMesh(*mesh);
  if (g->indexCount == 0) return;
  Program& p = ProgramFor(item.variant->program, *item.material);
  UseProgram(p, pass);
  const Matrix4x4& model = mr->localToWorld();
  glUniformMatrix4fv(p.model, 1, GL_FALSE, model.m);
  float nm[9];
  Mat3FromUpperLeft(model.inverse().transpose(), nm);
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, nm);
  SetupMaterial(p, *item.material, *mr);
  SetCull(true);
  if (item.variant->transparent) {
    SetBlend(true, item.material->shader()->additive() ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    SetDepthWrite(false);
  } else {
    SetBlend(false, 0);
    SetDepthWrite(true);
  }
  if (state_.vao != g->vao) {
    glBindVertexArray(g->vao);
    state_.vao = g->vao;
  }
  glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
  ++meshDraws_;
}

bool GLBackend::ReadsRenderTexture(const Material& m) {
  for (const MaterialProperty& p : m.properties())
    if (p.type == MaterialPropertyType::Texture)
      if (const Texture* t = p.texture.get(); t && t->isRenderTexture) return true;
  return false;
}

}  // namespace wl
