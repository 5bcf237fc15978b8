// The immediate-mode debug interface: components derived from GuiBehaviour get OnGUI once per
// drawn frame and lay out labels, scroll bars and toggles top to bottom in one panel at the top
// left. The calls do nothing outside OnGUI.
#pragma once

#include <string_view>

#include "platform/core/GameObject.h"

namespace wl {

struct GuiStyle {
  int fontSize = 0;  // pixels; 0: the panel's size
  Color textColor = Color::white();
};

class GuiBehaviour : public Behaviour {
 public:
  WL_COMPONENT(GuiBehaviour, Behaviour)
  GuiBehaviour();
  ~GuiBehaviour() override;
  virtual void OnGUI() {}
};

namespace Gui {
void Label(std::string_view text, const GuiStyle* style = nullptr);
// A horizontal scroll bar `width` pixels wide whose thumb covers `size` of the range left..right;
// returns the value (left .. right − size) after the player's drag.
float HorizontalScrollbar(float value, float size, float left, float right, float width);
// A check box with a label; returns the new state.
bool Toggle(bool value, const char* text);
// A push button; true on the frame it is clicked.
bool Button(const char* text);
}  // namespace Gui

}  // namespace wl
