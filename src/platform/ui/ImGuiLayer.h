// The one Dear ImGui context of the run. The UI system builds its draw lists during the engine's
// drawing phase; the OpenGL backend (when a window exists) presents them. Headless runs build
// the same draw lists and present nothing.
#pragma once

#include <functional>

struct ImDrawData;

namespace wl {

class ImGuiLayer {
 public:
  // Creates the context on first use (font atlas with DejaVu Sans, display size from Screen).
  static void EnsureContext();
  static void DestroyContext();
  // Set by the GL backend: called with the frame's draw data after the UI has drawn.
  static std::function<void(ImDrawData*)>& Presenter();
};

}  // namespace wl
