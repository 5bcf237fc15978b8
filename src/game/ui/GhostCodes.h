// "Share" and "Race a code": the level screen's and the complete panel's ghost-code buttons. Share
// copies the code of the stored best run of the level (the level just raced, or on the level
// screen the level chosen last) to the clipboard; Race a code reads a friend's code from the
// clipboard and, when it reads and its level is open, races it on that level, its ghost labelled
// as the friend's. Every outcome is told in one line on statusText; a code that does not read
// changes nothing, and no code is ever stored.
#pragma once

#include <string>

#include "platform/core/GameObject.h"

namespace wl {

class Text;
class LevelSelection;

class GhostCodes : public Behaviour {
 public:
  WL_COMPONENT(GhostCodes, Behaviour)
  Ref<Text> statusText;
  // The level screen (Race a code opens its level through it); absent on the complete panel.
  Ref<LevelSelection> levelSelection;
  // Hidden in a race whose mode keeps no best run (free ride).
  Ref<GameObject> shareButton;

  void OnEnable() override;
  void Share();
  void RaceCode();

  // The line Share or Race a code showed last (English), for scripts' dumps.
  std::string status;

 private:
  // detail fills {w}: in English for status, shownDetail (when given) on the label.
  void Show(const std::string& key, const std::string& english, const std::string& level,
            const std::string& detail = {}, const std::string& shownDetail = {});
};

}  // namespace wl
