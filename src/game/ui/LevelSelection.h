// The level screen: one button per level of the chosen mode, locks on the levels not yet open, a
// pop-in animation, and the achievement 4 and 6 flags when enough levels are open.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace wl {

class LevelSelection : public Behaviour {
 public:
  WL_COMPONENT(LevelSelection, Behaviour)
  static constexpr int kPopSteps = 18;

  Ref<GameObject> vehicleSelectionPanel;
  Ref<GameObject> modeSelectionPanel;
  std::vector<Ref<Button>> levelButtons;
  Ref<Texture> careerModeSprite;
  Ref<Texture> racingModeSprite;
  Ref<Image> modeImage;
  Ref<Text> headingText;  // names the mode: "Checkpoint levels" or "Racing levels"
  WaitForSeconds wait{0.01f};

  void OnEnable() override;

  void SelectLevel(int i);
  void Back();
  void CheckUnlockLevels();

 private:
  Routine PopIn();
  Coroutine popInRoutine_;
};

}  // namespace wl
