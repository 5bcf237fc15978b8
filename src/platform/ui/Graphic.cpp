#include "platform/ui/Graphic.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImGuiLayer.h"
#include "platform/ui/ScaleWithText.h"
#include "platform/ui/UISystem.h"

namespace wl {

WL_REGISTER(Graphic) {
  WL_FIELD(color);
  WL_FIELD(raycastTarget);
}

WL_REGISTER(BaseMeshEffect) {}

WL_REGISTER(Image) {
  WL_FIELD(sprite);
  WL_FIELD(type);
  WL_FIELD(fillMethod);
  WL_FIELD(fillOrigin);
  WL_FIELD(fillAmount);
  WL_FIELD(fillClockwise);
  WL_FIELD(preserveAspect);
}

WL_REGISTER(RawImage) {
  WL_FIELD(texture);
  WL_FIELD(uvRect);
}

WL_REGISTER(Text) {
  WL_FIELD(text);
  WL_FIELD(fontSize);
  WL_FIELD(alignment);
  WL_FIELD(lineSpacing);
  WL_FIELD(horizontalOverflow);
  WL_METHOD(SetText);
}

// A script dump of a text reference shows what the label says.
[[maybe_unused]] static const bool kTextDumpsItsText = [] {
  Text::StaticType().dumpText = [](const Component& c) { return static_cast<const Text&>(c).text; };
  return true;
}();

namespace {
Vector2 WhiteUv() {
  ImGuiLayer::EnsureContext();
  ImVec2 w = ImGui::GetIO().Fonts->TexUvWhitePixel;
  return {w.x, w.y};
}

// Maps points of a rectangle to texture coordinates between two corners' coordinates.
struct UvMap {
  Rect r;
  Vector2 bl, tr;
  Vector2 operator()(Vector2 p) const {
    float fx = r.width != 0 ? (p.x - r.x) / r.width : 0;
    float fy = r.height != 0 ? (p.y - r.y) / r.height : 0;
    return {bl.x + (tr.x - bl.x) * fx, bl.y + (tr.y - bl.y) * fy};
  }
};

uint64_t HandleOf(Texture* t) { return t ? t->Handle() : 0; }
}  // namespace

// ---- Graphic ---------------------------------------------------------------------------------

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

// Built once at load, hidden or not: a pop-up first shown mid-race then reuses this storage.
// The UI system's node list points at graphics: one going away means a fresh layout first.
Graphic::~Graphic() { UISystem::InvalidateLayout(); }

void Graphic::Prepare() {
  EnsureRectTransform(gameObject());
  mesh();
}

void Graphic::Awake() { EnsureRectTransform(gameObject()); }

const UIMesh& Graphic::mesh() {
  RectTransform* rt = rectTransform();
  if (!rt) return mesh_;
  Rect r = rt->rect();
  bool changed = InputsChanged();  // always runs: it records the inputs of this build
  if (!dirty_ && !changed && r == builtRect_ && color == builtColor_ && scale_ == builtScale_) return mesh_;
  dirty_ = false;
  builtRect_ = r;
  builtColor_ = color;
  builtScale_ = scale_;
  mesh_.Clear();
  OnPopulateMesh(mesh_, r);
  for (auto& c : gameObject()->components()) {
    auto* fx = dynamic_cast<BaseMeshEffect*>(c.get());
    if (!fx || fx->destroyRequested() || !fx->isActiveAndEnabled()) continue;
    try {
      fx->ModifyMesh(mesh_);
    } catch (const std::exception& ex) {
      Debug::LogError(fx->GetType().name() + ".ModifyMesh failed: " + ex.what());
    }
  }
  transparent_ = true;
  for (const UIVertex& v : mesh_.vertices)
    if (v.color.a != 0) {
      transparent_ = false;
      break;
    }
  ++rebuilds_;
  return mesh_;
}

void BaseMeshEffect::OnEnable() {
  if (Graphic* g = graphic()) g->SetVerticesDirty();
}
void BaseMeshEffect::OnDisable() {
  if (Graphic* g = graphic()) g->SetVerticesDirty();
}

// ---- Image -----------------------------------------------------------------------------------

uint64_t Image::textureId() { return HandleOf(sprite.get()); }

bool Image::InputsChanged() {
  Inputs now{sprite.get(), type, fillMethod, fillOrigin, fillAmount, fillClockwise, preserveAspect};
  if (now == built_) return false;
  built_ = now;
  return true;
}

void Image::OnPopulateMesh(UIMesh& m, const Rect& rect) {
  Texture* tex = sprite.get();
  Rect r = rect;
  if (preserveAspect && tex && tex->width > 0 && tex->height > 0 && r.width > 0 && r.height > 0) {
    float aspect = static_cast<float>(tex->width) / static_cast<float>(tex->height);
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    }
  }
  UvMap uv{r, {0, 1}, {1, 0}};  // v = 0 at the top of the picture
  if (!tex) {
    Vector2 w = WhiteUv();
    uv.bl = uv.tr = w;
  } else if (tex->isRenderTexture) {
    uv.bl = {0, 0};  // render targets are stored bottom row first
    uv.tr = {1, 1};
  }
  const Color32 col = Color32::From(color);
  auto quad = [&](Vector2 bl, Vector2 tr) { m.AddQuad(bl, tr, uv(bl), uv(tr), col); };

  float amount = Mathf::Clamp01(fillAmount);
  if (type != Type::Filled || amount >= 1.0f) {
    quad(r.min(), r.max());
    return;
  }
  if (amount <= 0.0f) return;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      if (fillOrigin == 1)
        quad({r.xMax() - r.width * amount, r.y}, r.max());
      else
        quad(r.min(), {r.x + r.width * amount, r.yMax()});
      return;
    case FillMethod::Vertical:
      if (fillOrigin == 1)
        quad({r.x, r.yMax() - r.height * amount}, r.max());
      else
        quad(r.min(), {r.xMax(), r.y + r.height * amount});
      return;
    case FillMethod::Radial360: break;
  }
  // Radial: a fan from the centre sweeping from the origin side, through the corners it passes.
  const Vector2 c = r.center();
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  if (hw <= 0 || hh <= 0) return;
  static constexpr float kOrigin[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
  const float start = kOrigin[std::clamp(fillOrigin, 0, 3)];
  const float dir = fillClockwise ? -1.0f : 1.0f;  // clockwise runs towards smaller angles (y up)
  const float sweep = 360.0f * amount;
  auto edge = [&](float deg) {
    float a = deg * Mathf::Deg2Rad;
    float dx = std::cos(a), dy = std::sin(a);
    float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f,
                       std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f);
    return Vector2{c.x + dx * t, c.y + dy * t};
  };
  std::array<float, 4> corners{};
  int nc = 0;
  for (Vector2 k : {Vector2{hw, hh}, Vector2{-hw, hh}, Vector2{-hw, -hh}, Vector2{hw, -hh}}) {
    float deg = std::atan2(k.y, k.x) * Mathf::Rad2Deg;
    float progress = Mathf::Repeat(dir * (deg - start), 360.0f);
    if (progress > 0.0f && progress < sweep) corners[nc++] = progress;
  }
  for (int i = 1; i < nc; ++i)  // at most four: an insertion sort
    for (int j = i; j > 0 && corners[j - 1] > corners[j]; --j) std::swap(corners[j - 1], corners[j]);
  auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({{c.x, c.y, 0}, col, uv(c)});
  auto addPoint = [&](float progress) {
    Vector2 p = edge(start + dir * progress);
    m.vertices.push_back({{p.x, p.y, 0}, col, uv(p)});
  };
  addPoint(0.0f);
  for (int i = 0; i < nc; ++i) addPoint(corners[i]);
  addPoint(sweep);
  auto count = static_cast<uint32_t>(m.vertices.size()) - base;
  for (uint32_t i = 1; i + 1 < count; ++i) {
    m.indices.push_back(base);
    m.indices.push_back(base + i);
    m.indices.push_back(base + i + 1);
  }
}

// ---- RawImage --------------------------------------------------------------------------------

uint64_t RawImage::textureId() { return HandleOf(texture.get()); }

bool RawImage::InputsChanged() {
  Texture* t = texture.get();
  bool rt = t && t->isRenderTexture;
  if (t == builtTexture_ && uvRect == builtUv_ && rt == builtRt_) return false;
  builtTexture_ = t;
  builtUv_ = uvRect;
  builtRt_ = rt;
  return true;
}

void RawImage::OnPopulateMesh(UIMesh& m, const Rect& r) {
  Texture* tex = texture.get();
  Vector2 bl, tr;
  if (!tex) {
    bl = tr = WhiteUv();
  } else {
    float u0 = uvRect.x, u1 = uvRect.x + uvRect.z, vBottom = uvRect.y, vTop = uvRect.y + uvRect.w;
    // uvRect counts v upwards; a loaded picture stores its top row first, a render target its bottom.
    if (tex->isRenderTexture) {
      bl = {u0, vBottom};
      tr = {u1, vTop};
    } else {
      bl = {u0, 1.0f - vBottom};
      tr = {u1, 1.0f - vTop};
    }
  }
  m.AddQuad(r.min(), r.max(), bl, tr, Color32::From(color));
}

// ---- Text ------------------------------------------------------------------------------------

Text::Text() { UISystem::Get().AddText(this); }
Text::~Text() { UISystem::Get().RemoveText(this); }

void Text::Awake() {
  Graphic::Awake();
  if (!tracking_) reported_ = text;  // what the scene says is not a change (unless code set it already)
  tracking_ = true;
}

void Text::OnEnable() {
  Graphic::OnEnable();
  ReportIfChanged();
}

void Text::SetText(std::string t) {
  if (t != text) text = std::move(t);
  tracking_ = true;  // from now on every difference is a change, woken or not
  ReportIfChanged();
}

void Text::ReportIfChanged() {
  if (!tracking_ || text == reported_) return;
  reported_ = text;
  auto& ev = EngineEvents::Get();
  if (ev.textChanged.empty() || !gameObject()) return;
  const std::string path = gameObject()->path();
  for (auto& f : ev.textChanged) f(path, text);
}

bool Text::InputsChanged() {
  if (text == builtText_ && fontSize == builtSize_ && alignment == builtAlign_ && lineSpacing == builtSpacing_ &&
      horizontalOverflow == builtWrap_ && builtTextScale_ == textScale())
    return false;
  builtText_ = text;  // keeps its capacity, so unchanged lengths do not allocate
  builtSize_ = fontSize;
  builtTextScale_ = textScale();
  builtAlign_ = alignment;
  builtSpacing_ = lineSpacing;
  builtWrap_ = horizontalOverflow;
  return true;
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Letters, digits and every byte of a multi-byte character: a line break between two of them
// splits a word.
bool InWord(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalnum(u) != 0;
}

// Advance width of text[a, b) in reference pixels, without trailing blanks.
float Measure(const ImFont* font, float s, const char* a, const char* b) {
  while (b > a && IsBlank(b[-1])) --b;
  float w = 0;
  while (a < b) {
    unsigned int ch = 0;
    int n = ImTextCharFromUtf8(&ch, a, b);
    a += n > 0 ? n : 1;
    if (ch == '\r') continue;
    w += font->GetCharAdvance(static_cast<ImWchar>(ch)) * s;
  }
  return w;
}

// Splits text into lines at line breaks and, when wrapping, at word boundaries within width.
template <class Out>
void SplitLines(const ImFont* font, float s, const std::string& text, float wrapWidth, Out&& out,
                bool* brokeWord = nullptr) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  const char* p = begin;
  while (true) {
    const char* lineEnd = std::find(p, end, '\n');
    const char* q = p;
    do {
      const char* brk = lineEnd;
      if (wrapWidth > 0) {
        brk = font->CalcWordWrapPositionA(s, q, lineEnd, wrapWidth);
        if (brk <= q && q < lineEnd) {  // a word wider than the line: break inside it
          if (brokeWord) *brokeWord = true;
          unsigned int ch = 0;
          int n = ImTextCharFromUtf8(&ch, q, lineEnd);
          brk = q + (n > 0 ? n : 1);
        }
        if (brk > lineEnd) brk = lineEnd;
        if (brokeWord && brk > q && brk < lineEnd && InWord(brk[-1]) && InWord(*brk)) *brokeWord = true;
      }
      out(q - begin, brk - begin, Measure(font, s, q, brk));
      q = brk;
      while (q < lineEnd && IsBlank(*q)) ++q;  // a wrapped line starts at its next word
    } while (q < lineEnd);
    if (lineEnd >= end) break;
    p = lineEnd + 1;
  }
}
}  // namespace

Vector2 Text::preferredSize() const {
  if (text.empty()) return {};
  const ImFont* font = ImGuiLayer::WidgetFont(fontSize * layoutScale());
  float s = static_cast<float>(fontSize) / font->FontSize;
  float w = 0;
  int n = 0;
  SplitLines(font, s, text, 0.0f, [&](size_t, size_t, float width) {
    w = std::max(w, width);
    ++n;
  });
  return {w, n * fontSize * lineSpacing};
}

namespace {
float gTextScale = 1.0f;
}  // namespace

void Text::SetTextScale(float scale) {
  const float s = std::isfinite(scale) ? std::clamp(scale, kMinTextScale, kMaxTextScale) : 1.0f;
  if (s != gTextScale) UISystem::InvalidateLayout();  // widgets that scale with the text move
  gTextScale = s;
}
float Text::textScale() { return gTextScale; }

Text::Extent Text::MeasureShown(const std::string& str, Vector2 size) const {
  return MeasureAt(str, size.x, ShownFontSize(str, size));
}

int Text::ShownFontSize(const std::string& str, Vector2 size) const {
  if (fontSize <= 0) return fontSize;
  // Inside a widget that scales with the text the widget's scale already sizes it.
  if (gTextScale != 1.0f && ScaleWithText::Scales(gameObject())) return fontSize;
  const int wanted = static_cast<int>(std::lround(static_cast<float>(fontSize) * gTextScale));
  if (wanted <= fontSize || str.empty()) return std::max(wanted, 1);
  Transform* up = transform()->parent();
  const bool onButton = GetComponent<Button>() || (up && up->gameObject()->GetComponent<Button>());
  // A grown label also keeps a few pixels from its neighbours: boxes side by side would touch.
  const float pad = onButton ? kButtonPadding : kGrowMargin;
  auto fits = [&](int f) {
    const Extent e = MeasureAt(str, size.x, f);
    return !e.brokeWord && e.width + 2 * pad <= size.x + 0.5f && e.height <= size.y + 0.5f;
  };
  if (fits(wanted)) return wanted;
  // The largest size between the label's own and the wanted one that still fits.
  int lo = fontSize, hi = wanted;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  return lo;
}

Text::Extent Text::Measure(const std::string& str, float width) const { return MeasureAt(str, width, fontSize); }

Text::Extent Text::MeasureAt(const std::string& str, float width, int size) const {
  Extent e;
  if (str.empty() || size <= 0) return e;
  const ImFont* font = ImGuiLayer::WidgetFont(size * layoutScale());
  const float s = static_cast<float>(size) / font->FontSize;
  const float wrap = horizontalOverflow == WrapMode::Wrap ? std::max(width, 1.0f) : 0.0f;
  SplitLines(
      font, s, str, wrap,
      [&](size_t, size_t, float w) {
        e.width = std::max(e.width, w);
        ++e.lines;
      },
      &e.brokeWord);
  e.height = e.lines * size * lineSpacing;
  return e;
}

void Text::OnPopulateMesh(UIMesh& m, const Rect& r) {
  lines_.clear();
  if (text.empty() || fontSize <= 0) return;
  const int shown = ShownFontSize(text, {r.width, r.height});
  const ImFont* font = ImGuiLayer::WidgetFont(shown * layoutScale());
  const float s = static_cast<float>(shown) / font->FontSize;  // reference pixels per font pixel
  const float lineH = shown * lineSpacing;
  const float wrap = horizontalOverflow == WrapMode::Wrap ? std::max(r.width, 1.0f) : 0.0f;
  SplitLines(font, s, text, wrap, [&](size_t a, size_t b, float w) { lines_.push_back({a, b, w}); });

  const int col = AnchorColumn(alignment), row = AnchorRow(alignment);
  const float total = lines_.size() * lineH;
  float top = row == 0 ? r.yMax() : (row == 1 ? r.center().y + total * 0.5f : r.y + total);
  const Color32 c = Color32::From(color);
  const char* base = text.data();
  for (const Line& ln : lines_) {
    float x = col == 0 ? r.x : (col == 1 ? r.center().x - ln.width * 0.5f : r.xMax() - ln.width);
    const char* p = base + ln.begin;
    const char* e = base + ln.end;
    while (p < e) {
      unsigned int ch = 0;
      int n = ImTextCharFromUtf8(&ch, p, e);
      p += n > 0 ? n : 1;
      if (ch == '\r') continue;
      const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(ch));
      if (!g) continue;
      if (g->Visible) {
        Vector2 bl{x + g->X0 * s, top - g->Y1 * s};
        Vector2 tr{x + g->X1 * s, top - g->Y0 * s};
        m.AddQuad(bl, tr, {g->U0, g->V1}, {g->U1, g->V0}, c);
      }
      x += g->AdvanceX * s;
    }
    top -= lineH;
  }
}

}  // namespace wl
