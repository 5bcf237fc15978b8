/*
 * Switches its own object on or off, with the menu's shared click sound.
 */
#include "game/ui/MenuPanel.h"

#include "game/ui/MainMenu.h"

namespace wl {

WL_REGISTER(MenuPanel) {
  WL_METHOD(Show);
  WL_METHOD(Hide);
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
