// The mode screen: free ride, checkpoint levels or racing levels, and a fold-out strip of
// checkpoint-level buttons of its own.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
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

  void OnClickFreeMode();
  void OnClickLevelMode();
  void SelectMode(int i);
  void SelectLevel(int i);
  void Back();

 private:
  Routine Scroll();
};

}  // namespace wl
