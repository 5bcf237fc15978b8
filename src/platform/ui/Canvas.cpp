/*
 * Keeps the list of enabled canvases and works out how reference pixels map to the screen.
 * OnEnable and OnDisable maintain the shared list, which IsBelowModal searches for the topmost
 * modal canvas. canvasRect divides the screen size by scaleFactor, so both follow the current
 * window size at each call. The two free functions walk up the parents to tell whether a widget is
 * shown and whether a modal canvas covers it.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/ui/UISystem.h"

namespace wl {

WL_REGISTER(Canvas) {
  WL_FIELD(sortingOrder);
  WL_FIELD(referenceResolution);
  WL_FIELD(matchWidthOrHeight);
  WL_FIELD(expand);
}

WL_REGISTER(RectMask2D) {}

namespace {
std::vector<Canvas*>& Enabled() {
  static std::vector<Canvas*> v;
  return v;
}
}  // namespace

const std::vector<Canvas*>& Canvas::enabledCanvases() { return Enabled(); }

void Canvas::OnEnable() {
  auto& v = Enabled();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void Canvas::OnDisable() { std::erase(Enabled(), this); }
// Erasing here as well leaves no dangling pointer in the list, whether or not OnDisable ran
// before; erasing an absent entry does nothing.
Canvas::~Canvas() { std::erase(Enabled(), this); }

float Canvas::scaleFactor() const {
  float rw = referenceResolution.x > 0 ? referenceResolution.x : 1280.0f;
  float rh = referenceResolution.y > 0 ? referenceResolution.y : 720.0f;
  float w = Screen::width > 0 ? static_cast<float>(Screen::width) : rw;
  float h = Screen::height > 0 ? static_cast<float>(Screen::height) : rh;
  if (expand) return std::min(w / rw, h / rh);
  float m = Mathf::Clamp01(matchWidthOrHeight);
  // Blending logarithms treats doubling and halving as equal steps. A 2560x720 screen against
  // 1280x720 has ratios 2 and 1, so m = 0.5 gives exp2(0.5), about 1.41, while expand would give
  // 1.
  float lw = std::log2(w / rw), lh = std::log2(h / rh);
  return std::exp2(lw + (lh - lw) * m);
}

Rect Canvas::canvasRect() const {
  float s = scaleFactor();
  // At 1920x1080 with a scale of 1.5 this is 1280x720, running from -640 to 640 across.
  float w = static_cast<float>(Screen::width) / s, h = static_cast<float>(Screen::height) / s;
  return {-w * 0.5f, -h * 0.5f, w, h};
}

bool Canvas::isRootCanvas() const {
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::ForceUpdateCanvases() { UISystem::Get().Layout(); }

bool IsUnderEnabledCanvas(const GameObject* go) {
  if (!go || !go->activeInHierarchy() || go->destroyRequested()) return false;
  bool found = false;
  for (Transform* t = go->transform(); t; t = t->parent()) {
    for (auto& c : t->gameObject()->components()) {
      auto* cv = dynamic_cast<Canvas*>(c.get());
      if (!cv || cv->destroyRequested()) continue;
      // One disabled canvas anywhere up the chain hides the widget, even if a nearer one is
      // enabled.
      if (!cv->enabled()) return false;
      found = true;
    }
  }
  return found;
}

}  // namespace wl

namespace wl {

bool IsBelowModal(const GameObject* go) {
  const Canvas* top = nullptr;
  for (const Canvas* c : Canvas::enabledCanvases())
    if (c->modal && c->isActiveAndEnabled() && !c->destroyRequested() && (!top || c->sortingOrder > top->sortingOrder))
      top = c;
  if (!top || !go) return false;
  const Canvas* root = nullptr;
  // The walk goes on to the top, so root ends as the outermost canvas, whose sortingOrder decides.
  for (Transform* t = go->transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  // A root with the same order as the modal canvas counts as below it, and so does an object with
  // no canvas at all.
  return root != top && (!root || root->sortingOrder <= top->sortingOrder);
}

}  // namespace wl
