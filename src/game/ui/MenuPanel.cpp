#include "game/ui/MenuPanel.h"

#include "game/ui/MainMenu.h"

namespace wl {

WL_REGISTER(MenuPanel) {
  r.Method("Show", &MenuPanel::Show);
  r.Method("Hide", &MenuPanel::Hide);
}

void MenuPanel::Show() {
  gameObject()->SetActive(true);
  PlayClick();
}

void MenuPanel::Hide() {
  gameObject()->SetActive(false);
  PlayClick();
}

}  // namespace wl
