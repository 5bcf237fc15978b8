// The level screen: one tile per level of the chosen mode with the picture of its course, locks on
// the levels not yet open, the best time on the levels played, a pop-in animation, and the
// achievement 4 and 6 flags when enough levels are open.
#pragma once

#include <string>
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
  // The tiles' course pictures per mode, in level order (a tile past the list keeps its own).
  std::vector<Ref<Texture>> checkpointPictures;
  std::vector<Ref<Texture>> racingPictures;
  WaitForSeconds wait{0.01f};

  void OnEnable() override;

  void SelectLevel(int i);
  void Back();
  void CheckUnlockLevels();
  // "31.3 s": a tile's best time (the level's stored best, absent or unreadable: none).
  static bool BestTimeText(const std::string& key, char* out, size_t size);

 private:
  Routine PopIn();
  Coroutine popInRoutine_;
};

}  // namespace wl
