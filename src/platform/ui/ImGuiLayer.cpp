#include "platform/ui/ImGuiLayer.h"

#include <imgui.h>

#include "platform/core/Time.h"

namespace wl {

void ImGuiLayer::EnsureContext() {
  if (ImGui::GetCurrentContext()) return;
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the game
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
  io.Fonts->AddFontDefault();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
}

void ImGuiLayer::DestroyContext() {
  if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
}

std::function<void(ImDrawData*)>& ImGuiLayer::Presenter() {
  static std::function<void(ImDrawData*)> p;
  return p;
}

}  // namespace wl
