/*
 * Wraps Dear ImGui in a few calls for debug panels. Each GuiBehaviour registers with the UISystem
 * for its whole lifetime, and the Gui functions draw only while that system reports a GUI pass.
 * Outside one they hand back their input (clamped for the scroll bar) or false, so callers need no
 * check of their own.
 */
#include "platform/ui/DebugGui.h"

#include <imgui.h>

#include <algorithm>

#include "platform/ui/ImGuiLayer.h"
#include "platform/ui/UISystem.h"

namespace wl {

WL_REGISTER(GuiBehaviour) {}

GuiBehaviour::GuiBehaviour() { UISystem::Get().AddGui(this); }
GuiBehaviour::~GuiBehaviour() { UISystem::Get().RemoveGui(this); }

namespace Gui {

namespace {
bool Active() { return UISystem::Get().inGuiPass(); }
ImU32 ToU32(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }
}  // namespace

void Label(std::string_view text, const GuiStyle* style) {
  if (!Active()) return;
  ImFont* font = nullptr;
  if (style && style->fontSize > 0) {
    font = ImGuiLayer::WidgetFont(static_cast<float>(style->fontSize));
    ImGui::PushFont(font);
    // Scales the font obtained to the exact size asked for: a 32 pixel font for fontSize 24 is
    // drawn at 0.75.
    ImGui::SetWindowFontScale(static_cast<float>(style->fontSize) / font->FontSize);
  }
  ImGui::PushStyleColor(ImGuiCol_Text, style ? ToU32(style->textColor) : ImGui::GetColorU32(ImGuiCol_Text));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  if (font) {
    // The window keeps its font scale, so without this reset later widgets would be drawn at the
    // label's scale.
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
  }
}

float HorizontalScrollbar(float value, float size, float left, float right, float width) {
  // The value marks the thumb's left end, so it stops one thumb short of the range: 0..100 with
  // size 30 gives 70. A thumb larger than the range leaves only left.
  float hi = std::max(left, right - size);
  float v = std::clamp(value, std::min(left, hi), std::max(left, hi));
  if (!Active()) return v;
  // Every bar shares the label "##bar", so the pushed id is what tells several of them apart.
  ImGui::PushID(UISystem::Get().NextGuiId());
  ImGui::SetNextItemWidth(width);
  ImGui::SliderFloat("##bar", &v, left, hi, "");
  ImGui::PopID();
  return v;
}

bool Toggle(bool value, const char* text) {
  if (!Active()) return value;
  bool v = value;
  ImGui::PushID(UISystem::Get().NextGuiId());
  ImGui::Checkbox(text ? text : "", &v);
  ImGui::PopID();
  return v;
}

bool Button(const char* text) {
  if (!Active()) return false;
  ImGui::PushID(UISystem::Get().NextGuiId());
  bool clicked = ImGui::Button(text ? text : "");
  ImGui::PopID();
  return clicked;
}

}  // namespace Gui

}  // namespace wl
