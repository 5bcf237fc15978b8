/*
 * Holds the options and selection of a drop-down and computes where its list lies on screen. Which
 * list is open is kept by the UISystem, not here: Show, Hide and isExpanded all go through it.
 * Selections made through SetValue are clamped, shown on the caption and then reported to the
 * bindings. ItemAt uses the same rectangles as ItemScreenRect, so hits follow the list whether it
 * opens up or down.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"

namespace wl {

WL_REGISTER(Dropdown) {
  WL_FIELD(options);
  WL_FIELD(value);
  WL_FIELD(captionText);
  WL_FIELD(onValueChanged);
  WL_FIELD(listColor);
  WL_FIELD(selectedItemColor);
  WL_FIELD(itemTextColor);
  WL_FIELD(itemFontSize);
  WL_METHOD(SetValue);
  WL_METHOD(Show);
  WL_METHOD(Hide);
}

void Dropdown::Start() { RefreshShownValue(); }

void Dropdown::SetValueWithoutNotify(int v) {
  // With three options, 7 becomes 2 and -1 becomes 0; an empty list gives 0.
  value = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  RefreshShownValue();
}

void Dropdown::SetValue(int v) {
  int before = value;
  SetValueWithoutNotify(v);
  // Compares after clamping: with three options and the last selected, SetValue(9) stays at 2 and
  // calls nothing.
  if (value == before) return;
  std::vector<BoundCall> calls = onValueChanged;
  for (const BoundCall& c : calls) {
    try {
      // Reads value afresh for each binding, so if one changes the selection, those after it
      // receive the newer position.
      InvokeWithValue(c, static_cast<float>(value));
    } catch (const std::exception& ex) {
      Debug::LogError(std::string("Dropdown call failed: ") + ex.what());
    }
  }
}

void Dropdown::RefreshShownValue() {
  // Recorded even without a caption, so OnLayout does not refresh again until value changes.
  shown_ = value;
  Text* t = captionText.get();
  if (!t) return;
  // The range check matters because value is public and can be written without clamping.
  if (value >= 0 && value < static_cast<int>(options.size()))
    t->SetText(options[value]);
  else
    t->SetText("");
}

void Dropdown::ClearOptions() {
  options.clear();
  value = 0;
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  // The selection may only now have a text: after ClearOptions value is 0, so the first option
  // added appears on the caption.
  RefreshShownValue();
}

void Dropdown::Show() {
  if (!IsInteractable() || options.empty()) return;
  highlighted = -1;
  UISystem::Get().OpenDropdown(this);
}

void Dropdown::Hide() { UISystem::Get().CloseDropdown(this); }

bool Dropdown::isExpanded() const { return UISystem::Get().openDropdown() == this; }

void Dropdown::OnPointerClick(const PointerEventData&) {
  if (isExpanded())
    Hide();
  else
    Show();
}

void Dropdown::OnDisable() {
  Hide();
  Selectable::OnDisable();
}

Rect Dropdown::ItemScreenRect(int index) const {
  RectTransform* rt = GetComponent<RectTransform>();
  if (!rt || index < 0 || index >= static_cast<int>(options.size())) return {};
  Rect box = rt->ScreenBounds();
  float h = box.height;
  float total = h * static_cast<float>(options.size());
  // Below the drop-down when the list fits there (or fits better than above).
  bool below = box.y - total >= 0.0f || box.y >= static_cast<float>(Screen::height) - box.yMax();
  // The y axis points up and item 0 is at the top. A box from y 100 to 140 with three options
  // needs 120 pixels, too many below; on a 720 pixel screen the list opens above with top = 260,
  // item 0 spans 220 to 260 and item 2 ends at the box's upper edge, 140.
  float top = below ? box.y : box.yMax() + total;
  return {box.x, top - h * static_cast<float>(index + 1), box.width, h};
}

int Dropdown::ItemAt(Vector2 screen) const {
  for (int i = 0; i < static_cast<int>(options.size()); ++i)
    if (ItemScreenRect(i).Contains(screen)) return i;
  return -1;
}

float Dropdown::itemFontPixels() const {
  float scale = 1.0f;
  if (RectTransform* rt = GetComponent<RectTransform>())
    if (Canvas* c = rt->canvas()) scale = c->scaleFactor();
  // Falls back to the caption's size, then to 24; at a canvas scale of 1.5, 24 becomes 36 screen
  // pixels.
  int size = itemFontSize > 0 ? itemFontSize : (captionText ? captionText->fontSize : 24);
  return static_cast<float>(size) * scale;
}

}  // namespace wl
