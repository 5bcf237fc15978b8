// The mode screen: free ride, checkpoint levels or racing levels (each card with its levels open,
// "7 / 20"), and a fold-out strip of checkpoint-level buttons of its own.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace wl {

class ModeSelection : public Behaviour {
 public:
  WL_COMPONENT(ModeSelection, Behaviour)
  static constexpr float kFoldedWidth = 2100.0f;
  static constexpr float kUnfoldedWidth = 11600.0f;
  static constexpr int kScrollSteps = 30;

  Ref<GameObject> vehicleSelection;
  Ref<GameObject> mainPanel;
  Ref<GameObject> levelSelection;
  std::vector<Ref<Button>> levelButtons;
  Ref<RectTransform> content;
  bool isLevelOpen = false;
  WaitForSeconds wait{0.01f};
  Vector3 targetPos{-700.0f, 0.0f, 0.0f};
  Ref<Text> checkpointProgress;  // the cards' "7 / 20": levels open of the mode's levels
  Ref<Text> racingProgress;
  int levelCount = 20;

  void OnEnable() override;
  // "7 / 20" for an unlocked count of 6.
  static void ProgressText(int unlocked, int levels, char* out, size_t size);

  void OnClickFreeMode();
  void OnClickLevelMode();
  void SelectMode(int i);
  void SelectLevel(int i);
  void Back();

 private:
  Routine Scroll();
};

}  // namespace wl
