// A drop-down list: a tap opens the list of options below it (above when there is no room), a
// tap on an option selects it and closes the list, a tap elsewhere closes it.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UISystem.h"

namespace wl {

class Dropdown : public Selectable, public LayoutController {
 public:
  WL_COMPONENT(Dropdown, Selectable)
  std::vector<std::string> options;
  // The selected position. A direct write shows on the caption at the next frame, unnotified.
  int value = 0;
  Ref<Text> captionText;  // shows the selected option
  // Called with the new position when the player or SetValue changes it.
  std::vector<BoundCall> onValueChanged;
  Color listColor{0.12f, 0.12f, 0.14f, 0.96f};
  Color selectedItemColor{0.25f, 0.45f, 0.85f, 1.0f};
  Color itemTextColor = Color::white();
  int itemFontSize = 0;  // reference pixels; 0: the caption's size
  // The option the keyboard or pad points at while the list is open (-1: the selected one).
  int highlighted = -1;

  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  void RefreshShownValue();
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& more);

  void Show();
  void Hide();
  bool isExpanded() const;

  // The open list's geometry in screen pixels (origin bottom-left).
  Rect ItemScreenRect(int index) const;
  int ItemAt(Vector2 screen) const;
  float itemFontPixels() const;

  void Start() override;
  void OnPointerClick(const PointerEventData& e) override;
  void OnDisable() override;
  void OnLayout(RectTransform&) override {
    if (shown_ != value) RefreshShownValue();
  }

 private:
  int shown_ = -1;
};

}  // namespace wl
