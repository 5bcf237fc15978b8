#include "platform/ui/ImGuiLayer.h"

#include <imgui.h>

#include <array>
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Time.h"

namespace wl {

namespace {
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Debug text first (the context's default font), then the sizes widget text picks from.
constexpr std::array<float, 4> kSizes = {16.0f, 24.0f, 48.0f, 96.0f};
// Basic Latin and Latin-1 Supplement (enough for English, French, Spanish, Italian and German),
// the French ligatures, dashes, quotes, the ellipsis, the euro sign, the splits' triangles (the
// drop-down's arrow is the one pointing down). A
// character outside these draws as '?' (ImGui's fall-back glyph), never as an empty box.
const ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x0152, 0x0153, 0x2013, 0x2014, 0x2018, 0x201E, 0x2026,
                           0x2026, 0x20AC, 0x20AC, 0x25B2, 0x25B2, 0x25BC, 0x25BC, 0};

struct Fonts {
  std::array<ImFont*, kSizes.size()> fonts{};
  bool fallback = false;
};
Fonts& F() {
  static Fonts f;
  return f;
}
}  // namespace

void ImGuiLayer::EnsureContext() {
  if (ImGui::GetCurrentContext()) return;
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the game
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
  // Meshes beyond 64K vertices split into offsets; the GL backend supports that, headless ignores it.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  Fonts& f = F();
  f.fonts.fill(nullptr);
  f.fallback = !std::filesystem::exists(kFontFile);
  if (!f.fallback) {
    for (size_t i = 0; i < kSizes.size(); ++i) {
      ImFontConfig cfg;
      cfg.OversampleH = kSizes[i] <= 24.0f ? 2 : 1;  // large sizes are sharp enough without it
      cfg.OversampleV = 1;
      f.fonts[i] = io.Fonts->AddFontFromFileTTF(kFontFile, kSizes[i], &cfg, kGlyphs);
      if (!f.fonts[i]) {
        f.fallback = true;
        break;
      }
    }
  }
  if (f.fallback) {
    io.Fonts->Clear();
    ImFont* def = io.Fonts->AddFontDefault();
    f.fonts.fill(def);
    Debug::LogWarning(std::string("UI: ") + kFontFile + " is missing; using the built-in font");
  }
  // The glyphs' metrics and their one-channel atlas; the GL backend asks for the RGBA copy it
  // uploads, so a headless run never makes one.
  io.Fonts->Build();
}

void ImGuiLayer::DestroyContext() {
  if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
  F().fonts.fill(nullptr);
}

std::function<void(ImDrawData*)>& ImGuiLayer::Presenter() {
  static std::function<void(ImDrawData*)> p;
  return p;
}

std::function<void()>& ImGuiLayer::FrameStarter() {
  static std::function<void()> s;
  return s;
}

ImFont* ImGuiLayer::WidgetFont(float pixelSize) {
  EnsureContext();
  const Fonts& f = F();
  for (size_t i = 1; i < kSizes.size(); ++i)
    if (kSizes[i] >= pixelSize) return f.fonts[i];
  return f.fonts.back();
}

ImFont* ImGuiLayer::DebugFont() {
  EnsureContext();
  return F().fonts[0];
}

bool ImGuiLayer::HasGlyph(unsigned int codepoint) {
  const ImFont* f = WidgetFont(24.0f);
  return codepoint <= 0xFFFF && f->FindGlyphNoFallback(static_cast<ImWchar>(codepoint)) != nullptr;
}

bool ImGuiLayer::usingFallbackFont() {
  EnsureContext();
  return F().fallback;
}

}  // namespace wl
