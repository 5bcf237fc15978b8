// The one Dear ImGui context of the run. The UI system builds its draw lists during the engine's
// drawing phase; the OpenGL backend (when a window exists) presents them. Headless runs build
// the same draw lists and present nothing.
//
// Frame contract with a graphics backend: FrameStarter() (if set) runs right before
// ImGui::NewFrame, so the backend can create its font texture and set io.Fonts->TexID; the UI
// system then feeds the display size and pointers from wl::Input and builds the frame; after
// ImGui::Render it calls Presenter() (if set) with the draw data.
#pragma once

#include <functional>

struct ImDrawData;
struct ImFont;

namespace wl {

class ImGuiLayer {
 public:
  // Creates the context on first use: DejaVu Sans with Latin-1 and a few more signs at a few sizes
  // (ImGui's built-in font when the file is missing), display size from Screen.
  static void EnsureContext();
  static void DestroyContext();
  // Set by the GL backend: called with the frame's draw data after the UI has drawn.
  static std::function<void(ImDrawData*)>& Presenter();
  // Set by the GL backend: called just before each ImGui::NewFrame.
  static std::function<void()>& FrameStarter();

  // The baked font that draws text of this many screen pixels best (the smallest at least that
  // large, else the largest).
  static ImFont* WidgetFont(float pixelSize);
  // The font of the immediate-mode debug interface.
  static ImFont* DebugFont();
  // Whether widget text draws this character with its own glyph (not the '?' fall-back).
  static bool HasGlyph(unsigned int codepoint);
  // True when DejaVu Sans could not be loaded and ImGui's built-in font stands in.
  static bool usingFallbackFont();
};

}  // namespace wl
