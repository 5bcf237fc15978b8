// Geometry rebuilt every pass (particles, lines, world-space text) into the one dynamic vertex
// buffer, and its draws.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/render/ParticleSystem.h"
#include "platform/render/internal/GLBackendInternal.h"
#include "platform/ui/ImGuiLayer.h"

namespace wl {

using gl_detail::Byte;

// Appends six vertices per particle to dyn_: a square facing the camera, in world space. Rows 0
// and 1 of the view matrix are the camera's right and up axes in world space, so no inverse is
// needed. Like the other builders it only appends, so an item's vertex range is the growth of dyn_
// during its call.
void GLBackend::BuildParticles(const CameraPass& pass, const ParticleSystem& ps) {
  const Vector3 right{pass.view.at(0, 0), pass.view.at(0, 1), pass.view.at(0, 2)};
  const Vector3 up{pass.view.at(1, 0), pass.view.at(1, 1), pass.view.at(1, 2)};
  const Matrix4x4& world = ps.localToWorld();
  for (const ParticleSystem::Particle& p : ps.particles()) {
    // The world matrix moves only the centre of a local-space particle; the square's axes stay the
    // camera's and its size is SizeAt alone.
    Vector3 c = ps.worldSpace ? p.position : world.MultiplyPoint3x4(p.position);
    float h = ps.SizeAt(p) * 0.5f;
    Color col = ps.ColorAt(p);
    uint8_t r = Byte(col.r), g = Byte(col.g), b = Byte(col.b), a = Byte(col.a);
    Vector3 rr = right * h, uu = up * h;
    Vector3 q[4] = {c - rr - uu, c + rr - uu, c + rr + uu, c - rr + uu};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The buffer is drawn without indices, so corners 0 and 2 are repeated for the two triangles
    // that share that diagonal.
    for (int k : {0, 1, 2, 0, 2, 3}) dyn_.push_back({q[k].x, q[k].y, q[k].z, uv[k][0], uv[k][1], r, g, b, a});
  }
}

// Builds a ribbon turned towards the camera, six vertices per segment. Fewer than two positions
// add nothing, which leaves the item an empty range.
void GLBackend::BuildLine(const CameraPass& pass, const LineRenderer& lr) {
  const int n = lr.positionCount();
  if (n < 2) return;
  const Matrix4x4& world = lr.localToWorld();
  // A loop visits its first position again at the end: with 4 positions total is 5, and i = 4
  // wraps to position 0 with t = 1, so it takes the end width and colour.
  const int total = lr.loop ? n + 1 : n;
  auto point = [&](int i) {
    Vector3 p = lr.positions[static_cast<size_t>(i % n)];
    return lr.useWorldSpace ? p : world.MultiplyPoint3x4(p);
  };
  Vector3 prevL, prevR;
  uint8_t pr = 0, pg = 0, pb = 0, pa = 0;
  float prevV = 0;
  for (int i = 0; i < total; ++i) {
    Vector3 p = point(i);
    // Inner points take the direction from the previous to the next point, which spreads a bend
    // over both segments; the first and last use their one segment.
    Vector3 tangent = (i + 1 < total ? point(i + 1) : p) - (i > 0 ? point(i - 1) : p);
    Vector3 toCam = pass.position - p;
    // Perpendicular to both the line and the direction to the camera, so the ribbon shows its full
    // width. Both vectors must be in world space, as point() ensures.
    Vector3 side = Vector3::Cross(tangent, toCam).normalized();
    float t = total > 1 ? static_cast<float>(i) / (total - 1) : 0.0f;
    // Half the width, since each edge moves by w from the centre: widths 0.2 to 0.6 at t = 0.5
    // give w = 0.2, a ribbon 0.4 wide.
    float w = Mathf::LerpUnclamped(lr.startWidth, lr.endWidth, t) * 0.5f;
    Color c = Color::Lerp(lr.startColor, lr.endColor, t);
    uint8_t r = Byte(c.r), g = Byte(c.g), b = Byte(c.b), a = Byte(c.a);
    Vector3 L = p - side * w, R = p + side * w;
    if (i > 0) {
      // Reusing the previous point's edges makes neighbouring segments meet without a gap. The v
      // coordinate follows the point index, not the distance, so uneven spacing stretches the
      // texture.
      dyn_.push_back({prevL.x, prevL.y, prevL.z, 0, prevV, pr, pg, pb, pa});
      dyn_.push_back({prevR.x, prevR.y, prevR.z, 1, prevV, pr, pg, pb, pa});
      dyn_.push_back({R.x, R.y, R.z, 1, t, r, g, b, a});
      dyn_.push_back({prevL.x, prevL.y, prevL.z, 0, prevV, pr, pg, pb, pa});
      dyn_.push_back({R.x, R.y, R.z, 1, t, r, g, b, a});
      dyn_.push_back({L.x, L.y, L.z, 0, t, r, g, b, a});
    }
    prevL = L, prevR = R, prevV = t;
    pr = r, pg = g, pb = b, pa = a;
  }
}

// Lays the text out in font pixels and maps it to world space, in two passes: the block is
// measured first because its anchor and line alignment depend on the widest line. False means
// nothing was added; true only means the font was usable, as invisible glyphs add no vertices.
bool GLBackend::BuildText(const CameraPass& pass, const TextMesh& tm) {
  if (tm.text.empty() || !ImGui::GetCurrentContext()) return false;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (atlas->Fonts.Size == 0 || !atlas->TexID) return false;
  ImFont* font = ImGuiLayer::WidgetFont(96.0f);  // the largest bake: labels are often near
  if (!font) return false;
  const float s = tm.lineHeight() / font->FontSize;  // world units per font pixel
  const float lineStep = font->FontSize * tm.lineSpacing;
  const char* text = tm.text.c_str();
  const char* end = text + tm.text.size();
  // Measure lines to place the block by its anchor and each line by the alignment.
  float blockWidth = 0;
  int lines = 1;
  float w = 0;
  for (const char* c = text; c < end;) {
    unsigned int ch = 0;
    c += ImTextCharFromUtf8(&ch, c, end);
    if (ch == '\n') {
      blockWidth = std::max(blockWidth, w);
      w = 0;
      ++lines;
      continue;
    }
    w += font->GetCharAdvance(static_cast<ImWchar>(ch));
  }
  blockWidth = std::max(blockWidth, w);
  // The last line adds its font size, not a full step: 3 lines at size 96 and spacing 1.5 give 2 x
  // 144 + 96 = 384.
  const float blockHeight = lineStep * static_cast<float>(lines - 1) + font->FontSize;
  const int col = AnchorColumn(tm.anchor), row = AnchorRow(tm.anchor);
  const float left = -blockWidth * 0.5f * static_cast<float>(col);  // 0 left, half, whole
  const float top = blockHeight * 0.5f * static_cast<float>(row);   // 0 upper, half, whole

  Vector3 origin, ax, ay;
  // A billboard takes only its position from the object and its axes from the camera; otherwise
  // the world matrix also rotates and scales the text.
  if (tm.billboard) {
    origin = tm.transform()->position();
    ax = Vector3{pass.view.at(0, 0), pass.view.at(0, 1), pass.view.at(0, 2)} * s;
    ay = Vector3{pass.view.at(1, 0), pass.view.at(1, 1), pass.view.at(1, 2)} * s;
  } else {
    const Matrix4x4& m = tm.localToWorld();
    origin = m.MultiplyPoint3x4(Vector3::zero());
    ax = m.MultiplyVector(Vector3::right()) * s;
    ay = m.MultiplyVector(Vector3::up()) * s;
  }
  auto place = [&](float x, float y) { return origin + ax * x + ay * y; };
  // The glyphs once, shifted by (dx, dy) font pixels, in one colour.
  auto glyphs = [&](float dx, float dy, const Color& c) {
    const uint8_t r = Byte(c.r), g = Byte(c.g), b = Byte(c.b), a = Byte(c.a);
    float penY = top + dy;  // font pixels, y up, top of the current line
    const char* lineStart = text;
    // The <= lets a text ending in a newline run its empty last line, matching the line count
    // above; the break then stops the loop at the end.
    while (lineStart <= end) {
      const char* lineEnd =
          static_cast<const char*>(std::memchr(lineStart, '\n', static_cast<size_t>(end - lineStart)));
      if (!lineEnd) lineEnd = end;
      float lineW = 0;
      for (const char* c2 = lineStart; c2 < lineEnd;) {
        unsigned int ch = 0;
        c2 += ImTextCharFromUtf8(&ch, c2, lineEnd);
        lineW += font->GetCharAdvance(static_cast<ImWchar>(ch));
      }
      // Shifts the line by its share of the unused width: in a block of 300, a line of 200 moves
      // 50 for alignment 1 and 100 for 2.
      float penX = left + dx + (blockWidth - lineW) * 0.5f * static_cast<float>(tm.alignment);
      for (const char* c2 = lineStart; c2 < lineEnd;) {
        unsigned int ch = 0;
        c2 += ImTextCharFromUtf8(&ch, c2, lineEnd);
        const ImFontGlyph* gl = font->FindGlyph(static_cast<ImWchar>(ch));
        if (!gl) continue;
        // Invisible glyphs such as spaces add no vertices but still advance the pen.
        if (gl->Visible) {
          // Glyph offsets grow downwards while the pen's y grows upwards, hence the subtraction;
          // the lower corners pair Y1 with V1.
          Vector3 p00 = place(penX + gl->X0, penY - gl->Y1), p10 = place(penX + gl->X1, penY - gl->Y1);
          Vector3 p11 = place(penX + gl->X1, penY - gl->Y0), p01 = place(penX + gl->X0, penY - gl->Y0);
          dyn_.push_back({p00.x, p00.y, p00.z, gl->U0, gl->V1, r, g, b, a});
          dyn_.push_back({p10.x, p10.y, p10.z, gl->U1, gl->V1, r, g, b, a});
          dyn_.push_back({p11.x, p11.y, p11.z, gl->U1, gl->V0, r, g, b, a});
          dyn_.push_back({p00.x, p00.y, p00.z, gl->U0, gl->V1, r, g, b, a});
          dyn_.push_back({p11.x, p11.y, p11.z, gl->U1, gl->V0, r, g, b, a});
          dyn_.push_back({p01.x, p01.y, p01.z, gl->U0, gl->V0, r, g, b, a});
        }
        penX += gl->AdvanceX;
      }
      penY -= lineStep;
      if (lineEnd == end) break;
      lineStart = lineEnd + 1;
    }
  };
  // An outline: the glyphs four times diagonally behind, drawn first (text draws without depth
  // writes, so the later copy lies over the earlier one).
  if (tm.outlineColor.a > 0.0f && tm.outlineWidth > 0.0f) {
    const float w = tm.outlineWidth;
    const std::pair<float, float> offsets[] = {{w, w}, {-w, w}, {w, -w}, {-w, -w}};
    for (const auto& [dx, dy] : offsets) glyphs(dx, dy, tm.outlineColor);
  }
  glyphs(0.0f, 0.0f, tm.color);
  return true;
}

// Draws a range of dyn_ with the sprite program, whatever the material's own variant. It uploads
// nothing, so the vertices must already be in the dynamic buffer.
void GLBackend::DrawDynamic(const CameraPass& pass, const DrawItem& item, int first, int vertexCount) {
  Program& p = *programs_[static_cast<int>(ShaderProgram::Sprite)];
  UseProgram(p, pass);
  SetupMaterial(p, *item.material, *item.renderer);
  // Ribbons and flat text can be seen from either side, so neither winding may be culled.
  SetCull(false);
  SetBlend(true, item.material->shader()->additive() ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  // Blended surfaces must not fill the depth buffer, or they would hide others drawn later behind
  // them.
  SetDepthWrite(false);
  // The cached name must match the real binding; code that binds a vertex array directly has to
  // update or reset it, or this bind is wrongly skipped.
  if (state_.vao != dynVao_) {
    glBindVertexArray(dynVao_);
    state_.vao = dynVao_;
  }
  glDrawArrays(GL_TRIANGLES, first, vertexCount);
}

}  // namespace wl
