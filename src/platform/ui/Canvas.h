// A canvas: the root of a widget tree drawn over the screen. Its rectangle covers the screen in
// reference pixels, scaled from referenceResolution to the real screen size.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/UIGeometry.h"

namespace wl {

class Canvas : public Behaviour {
 public:
  WL_COMPONENT(Canvas, Behaviour)
  int sortingOrder = 0;                    // higher draws on top and takes pointers first
  Vector2 referenceResolution{1280, 720};  // the design size the widgets are laid out for
  // 0 scales with the screen width, 1 with its height; values between blend the two (in log space).
  float matchWidthOrHeight = 0.5f;
  // Scales by the smaller of the two ratios instead, so the whole reference rectangle fits any
  // window shape and edge-anchored widgets only move apart (matchWidthOrHeight is then unused).
  bool expand = false;
  // Set from code for a screen that covers the app (a full-screen advertisement): while it is
  // shown, no widget of a lower canvas can be pressed, by a pointer or by a script.
  bool modal = false;

  // Screen pixels per reference pixel for the current screen size.
  float scaleFactor() const;
  // The canvas's own rectangle in reference pixels (origin at its centre).
  Rect canvasRect() const;
  bool isRootCanvas() const;

  ~Canvas() override;
  void OnEnable() override;
  void OnDisable() override;

  // Lays every canvas out now (the UI system does this each frame before input and drawing).
  static void ForceUpdateCanvases();
  // Enabled canvases in the order they were enabled.
  static const std::vector<Canvas*>& enabledCanvases();
};

// Clips the drawing and the pointer hits of its descendants to its rectangle (scroll views).
class RectMask2D : public Behaviour {
 public:
  WL_COMPONENT(RectMask2D, Behaviour)
};

// True when the object is active and every canvas among it and its ancestors is enabled, and
// there is at least one: the widget is on screen.
bool IsUnderEnabledCanvas(const GameObject* go);
// True when a shown modal canvas other than the object's own root canvas sorts above it.
bool IsBelowModal(const GameObject* go);

}  // namespace wl
