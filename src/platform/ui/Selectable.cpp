/*
 * Tracks whether a widget can be used and paints its state on a target graphic. Enabling registers
 * it with the UI system and disabling removes it, undoing any tint or swapped picture. In between,
 * ApplyTransition derives the look afresh from the switch, the hold count and the hovered widget.
 */
#include "platform/ui/Selectable.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"

namespace wl {

WL_REGISTER(Selectable) {
  WL_FIELD(interactable);
  WL_FIELD(transition);
  WL_FIELD(targetGraphic);
  WL_FIELD(normalColor);
  WL_FIELD(highlightedColor);
  WL_FIELD(pressedColor);
  WL_FIELD(disabledColor);
  WL_FIELD(highlightedSprite);
  WL_FIELD(pressedSprite);
  WL_FIELD(disabledSprite);
}

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && IsUnderEnabledCanvas(gameObject()) && !IsBelowModal(gameObject());
}

bool Selectable::isHighlighted() const { return UISystem::Get().hovered() == this; }

void Selectable::Awake() {
  EnsureRectTransform(gameObject());
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() { UISystem::Get().AddSelectable(this); }

void Selectable::OnDisable() {
  // A disabled widget misses the release, so a hold left here would keep it pressed when enabled
  // again.
  holds_ = 0;
  UISystem::Get().RemoveSelectable(this);
  if (Graphic* g = targetGraphic.get()) {
    g->tint = Color::white();
    if (spriteSwapped_)
      if (auto* img = dynamic_cast<Image*>(g)) img->sprite = normalSprite_;
  }
  spriteSwapped_ = false;
}

void Selectable::ApplyTransition() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  enum { Normal, Highlighted, Pressed, Disabled } state = Normal;
  // Order sets priority: disabled beats pressed, and pressed beats highlighted.
  if (!interactable)
    state = Disabled;
  else if (isPressed())
    state = Pressed;
  else if (isHighlighted())
    state = Highlighted;

  if (transition == Transition::ColorTint) {
    g->tint = state == Disabled
                  ? disabledColor
                  : (state == Pressed ? pressedColor : (state == Highlighted ? highlightedColor : normalColor));
  } else {
    g->tint = Color::white();
  }
  if (transition == Transition::SpriteSwap) {
    auto* img = dynamic_cast<Image*>(g);
    if (!img) return;
    // Saved only while the normal picture is showing; otherwise going from highlighted to pressed
    // would record the highlighted picture as normal.
    if (!spriteSwapped_) normalSprite_ = img->sprite.get();
    Texture* want = state == Disabled ? disabledSprite.get()
                                      : (state == Pressed ? pressedSprite.get()
                                                          : (state == Highlighted ? highlightedSprite.get() : nullptr));
    // A state without a picture of its own shows the normal one.
    if (!want) want = normalSprite_;
    img->sprite = want;
    spriteSwapped_ = want != normalSprite_;
    if (!spriteSwapped_) normalSprite_ = nullptr;
  }
}

}  // namespace wl
