/*
 * Lays out the canvas tree, routes pointers to the widgets and paints the result through ImGui.
 * Layout walks the root canvases and fills nodes_, a flat list of graphics in paint order with
 * their screen transforms and clips; Raycast reads it from the back and BuildImGuiFrame from the
 * front, so the graphic painted on top is also the one that is hit. BeginFrame handles input on
 * the layout kept from the previous Draw unless that has gone stale, and Draw lays out again
 * before painting. Screen positions here have y pointing up and are flipped when handed to ImGui.
 */
#include "platform/ui/UISystem.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "platform/core/Application.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/DebugGui.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ImGuiLayer.h"
#include "platform/ui/ScaleWithText.h"
#include "platform/ui/Toast.h"

namespace wl {

// Set from anywhere that may have changed the widget tree behind the UI system's back.
bool gLayoutStale = true;

namespace {
// A finger that moves less than this after going down is still a tap, not a drag.
constexpr float kDragThreshold = 10.0f;

// Turns the x axis by q and reads its angle in the screen plane: a quarter turn about z sends (1,
// 0) to (0, 1), which gives 90 degrees.
float ZRotation(const Quaternion& q) {
  Vector3 x = q * Vector3::right();
  return std::atan2(x.y, x.x) * Mathf::Rad2Deg;
}

ImU32 ToU32(Color32 c) { return IM_COL32(c.r, c.g, c.b, c.a); }
ImU32 ToU32(const Color& c) { return ToU32(Color32::From(c)); }

// The tint is clamped to 0..1 first, so a product stays within 0..255 and the cast cannot wrap:
// 200 tinted by 0.5 gives 100, and by 3.0 it stays 200.
Color32 Tinted(Color32 c, const Color& t) {
  auto ch = [](uint8_t v, float f) { return static_cast<uint8_t>(std::lround(v * Mathf::Clamp01(f))); };
  return {ch(c.r, t.r), ch(c.g, t.g), ch(c.b, t.b), ch(c.a, t.a)};
}

// Delivers one event, or quietly drops it when the target is gone, being destroyed, switched off
// or no PointerHandler. Targets are looked up again on each call because an earlier handler may
// have destroyed them. A standard exception is logged here, so a failing widget does not stop the
// other pointers from being handled.
template <class F>
void Send(const Ref<Component>& target, F&& f) {
  Component* c = target.get();
  if (!c || c->destroyRequested()) return;
  if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) return;
  auto* h = dynamic_cast<PointerHandler*>(c);
  if (!h) return;
  try {
    f(*h);
  } catch (const std::exception& ex) {
    Debug::LogError(c->GetType().name() + " pointer event failed: " + ex.what());
  }
}
}  // namespace

UISystem& UISystem::Get() {
  static UISystem s;
  return s;
}

// Registers the system while static variables are being initialised. Get() builds the instance on
// first use, so it exists by then whatever the order of the other initialisers.
[[maybe_unused]] static const bool kUiSystemRegistered = [] {
  Engine::Get().AddSystem(&UISystem::Get());
  return true;
}();

UISystem::UISystem() {
  roots_.reserve(8);
  nodes_.reserve(256);
  tracks_.reserve(16);
}

// Forgets what refers to the current widgets, including presses in progress, which get no
// OnPointerUp. The lists that components register themselves in (selectables_, texts_, guis_) are
// left as they are.
void UISystem::Reset() {
  layoutStale_ = true;
  roots_.clear();
  nodes_.clear();
  tracks_.clear();
  hovered_.reset();
  openDropdown_.reset();
  toast_.clear();
  toastUntil_ = 0;
  imguiMouseWasDown_ = imguiReleasePending_ = false;
  inGui_ = false;
}

// ---- Layout ----------------------------------------------------------------------------------

void UISystem::ChildLayout(const RectTransform& rt, const Rect& parent, Rect& rect, Vector2& pivotPosition) {
  // The anchors pick a box inside the parent and sizeDelta is added to its size. For a parent
  // spanning -100..100, anchors 0 and 1 with a sizeDelta of -20 give a width of 180, while both
  // anchors at 0.5 with a sizeDelta of 80 give a width of 80.
  Vector2 aMin{parent.x + rt.anchorMin.x * parent.width, parent.y + rt.anchorMin.y * parent.height};
  Vector2 aMax{parent.x + rt.anchorMax.x * parent.width, parent.y + rt.anchorMax.y * parent.height};
  Vector2 size{aMax.x - aMin.x + rt.sizeDelta.x, aMax.y - aMin.y + rt.sizeDelta.y};
  Vector2 ref{aMin.x + (aMax.x - aMin.x) * rt.pivot.x, aMin.y + (aMax.y - aMin.y) * rt.pivot.y};
  pivotPosition = ref + rt.anchoredPosition;
  // The rectangle is in the child's own space with the pivot at the origin, so rotation and scale
  // turn about the pivot. A width of 80 with pivot 0.5 runs from -40 to 40.
  rect = {-rt.pivot.x * size.x, -rt.pivot.y * size.y, size.x, size.y};
}

// Rebuilds nodes_ from scratch. The stale flags are cleared before the walk, not after it, so an
// InvalidateLayout called from inside an OnLayout still counts for the next BeginFrame.
void UISystem::Layout() {
  ++pass_;
  layoutStale_ = gLayoutStale = false;
  resumesAtLayout_ = Scheduler::Get().resumeCount();
  layoutWidth_ = Screen::width;
  layoutHeight_ = Screen::height;
  nodes_.clear();
  roots_.clear();
  for (Canvas* c : Canvas::enabledCanvases())
    if (c->isActiveAndEnabled() && !c->destroyRequested() && !c->gameObject()->destroyRequested() && c->isRootCanvas())
      roots_.push_back(c);
  // Insertion sort keeps the enabling order among equal sorting orders (and allocates nothing).
  for (size_t i = 1; i < roots_.size(); ++i)
    for (size_t j = i; j > 0 && roots_[j - 1]->sortingOrder > roots_[j]->sortingOrder; --j)
      std::swap(roots_[j - 1], roots_[j]);
  const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
  for (Canvas* c : roots_) {
    const float s = c->scaleFactor();
    // Canvas units are scaled first and then moved, with the origin at the middle of the screen:
    // at 1280x720 and scale 2, the canvas point (100, 50) lands on pixel (840, 460).
    Affine2 toScreen = Affine2::Translate({w * 0.5f, h * 0.5f}) * Affine2::Scale({s, s});
    Visit(c->gameObject(), c->canvasRect(), toScreen, Clip{0, 0, w, h}, c, s, true);
  }
}

// Zero means the component has not been looked at yet. kKnown is set even when none of the kinds
// fit, so the casts are not repeated for such a component.
uint8_t UISystem::KindsOf(Component* c) {
  if (c->uiKinds_ == 0) {
    // Once per component: its dynamic type never changes, so neither does what it implements.
    uint8_t k = kKnown;
    if (dynamic_cast<Canvas*>(c)) k |= kCanvas;
    if (dynamic_cast<RectTransform*>(c)) k |= kRectTransform;
    if (dynamic_cast<LayoutController*>(c)) k |= kLayoutController;
    if (dynamic_cast<RectMask2D*>(c)) k |= kRectMask;
    if (dynamic_cast<Graphic*>(c)) k |= kGraphic;
    if (dynamic_cast<Behaviour*>(c)) k |= kBehaviour;
    if (dynamic_cast<ScaleWithText*>(c)) k |= kScaleWithText;
    c->uiKinds_ = k;
  }
  return c->uiKinds_;
}

// Depth first, with an object's own graphics added before those of its children, so children paint
// over their parent and later siblings over earlier ones. An inactive object ends the walk for its
// whole subtree. The clip is passed by value: a mask narrows it for its descendants but not for
// its siblings.
void UISystem::Visit(GameObject* go, const Rect& parentRect, const Affine2& parentToScreen, Clip clip, Canvas* canvas,
                     float scale, bool isRoot) {
  if (!go->activeSelf() || go->destroyRequested()) return;
  Transform* t = go->transform();
  // One look at the components: the rectangle (the first live one, as GetComponent finds it),
  // whether any does more than place itself, and an inner canvas.
  RectTransform* rt = nullptr;
  uint8_t all = 0;
  for (auto& c : go->components()) {
    Component* comp = c.get();
    if (comp->destroyRequested()) continue;
    const uint8_t k = KindsOf(comp);
    all |= k;
    if ((k & kRectTransform) && !rt) rt = static_cast<RectTransform*>(comp);
    if (!isRoot && (k & kCanvas)) {
      auto* cv = static_cast<Canvas*>(comp);
      if (!cv->enabled()) return;  // a switched-off inner canvas hides its part of the tree
      canvas = cv;
    }
  }
  Rect rect = parentRect;
  Affine2 m = parentToScreen;
  // A root canvas keeps the rectangle and transform that Layout passed in; its own position,
  // rotation and scale are not used.
  if (!isRoot) {
    Vector3 sc = t->localScale();
    const Quaternion q = t->localRotation();
    // Most widgets are not turned: skip the trigonometry (the angle would come out 0 exactly).
    float rot = q.x == 0 && q.y == 0 && q.z == 0 ? 0.0f : ZRotation(q);
    if (rt) {
      Vector2 pivotPos;
      ChildLayout(*rt, parentRect, rect, pivotPos);
      if ((all & kScaleWithText) && Text::textScale() != 1.0f) {
        // Scaled about the anchors' point: the offset from it grows with the widget.
        const float ts = Text::textScale();
        // pivotPos already holds the offset once, so only the extra part is added: with an offset
        // of 40 and a text scale of 1.5 this adds 20, making 60.
        pivotPos = pivotPos + rt->anchoredPosition * (ts - 1.0f);
        sc.x *= ts;
        sc.y *= ts;
      }
      m = parentToScreen * Affine2::TRS(pivotPos, rot, {sc.x, sc.y});
    } else {
      // A plain object inside a canvas spans its parent, moved by its transform.
      Vector3 lp = t->localPosition();
      m = parentToScreen * Affine2::TRS({lp.x, lp.y}, rot, {sc.x, sc.y});
    }
  }
  // Stored before the controllers run, so OnLayout finds this pass's rectangle in rt. The children
  // are visited after that, so what a controller changes on them takes effect in the same pass.
  if (rt) rt->SetLayout(rect, m, canvas, pass_);
  if (all & (kLayoutController | kRectMask | kGraphic)) {
    for (auto& c : go->components()) {
      Component* comp = c.get();
      if (comp->destroyRequested()) continue;
      const uint8_t k = comp->uiKinds_;
      if (k & kLayoutController) {
        // A controller that is not a Behaviour has no enabled switch and counts as on.
        const bool on = !(k & kBehaviour) || static_cast<Behaviour*>(comp)->enabled();
        if (on && rt) {
          try {
            dynamic_cast<LayoutController*>(comp)->OnLayout(*rt);
          } catch (const std::exception& ex) {
            Debug::LogError(comp->GetType().name() + ".OnLayout failed: " + ex.what());
          }
        }
      }
      if ((k & kRectMask) && static_cast<RectMask2D*>(comp)->enabled()) {
        // The clip is an upright box, so a turned mask clips to the bounds of its four corners. It
        // is then cut with the inherited clip: 200..600 inside 500..900 leaves 500..600. Masks
        // that do not overlap leave x0 above x1, which DrawNode treats as nothing to draw.
        Vector2 q[4] = {m.Apply(rect.min()), m.Apply({rect.x, rect.yMax()}), m.Apply(rect.max()),
                        m.Apply({rect.xMax(), rect.y})};
        float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
        for (Vector2 p : q) {
          x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
          y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        clip = {std::max(clip.x0, x0), std::max(clip.y0, y0), std::min(clip.x1, x1), std::min(clip.y1, y1)};
      }
      if (k & kGraphic) {
        auto* g = static_cast<Graphic*>(comp);
        if (g->enabled()) {
          g->scale_ = scale;
          nodes_.push_back({g, m, rect, clip});
        }
      }
    }
  }
  for (Transform* child : t->children()) Visit(child->gameObject(), rect, m, clip, canvas, scale, false);
}

// ---- Pointers --------------------------------------------------------------------------------

Graphic* UISystem::Raycast(Vector2 p) const {
  // Goes from the last painted to the first, so the topmost graphic wins. The state is checked
  // again because a graphic may have been switched off since the layout that listed it.
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    Graphic* g = it->graphic;
    if (!g->raycastTarget || g->destroyRequested() || !g->isActiveAndEnabled()) continue;
    if (!it->clip.Contains(p)) continue;
    // The point is taken back into the widget's own space, so turned and scaled widgets are hit by
    // their real shape. With a scale of 2 about (840, 460), the pixel (860, 460) becomes (10, 0),
    // inside a rectangle running from -40 to 40.
    if (it->rect.Contains(it->toScreen.Inverse().Apply(p))) return g;
  }
  return nullptr;
}

// Climbs from the graphic that was hit to the nearest ancestor with a live component that wants
// this kind of event. A press on a button's label thus finds the button, and a drag starting there
// can find the list around it.
Component* UISystem::FindHandler(Graphic* hit, HandlerKind kind) const {
  if (!hit) return nullptr;
  for (Transform* t = hit->transform(); t; t = t->parent()) {
    for (auto& c : t->gameObject()->components()) {
      Component* comp = c.get();
      if (comp->destroyRequested()) continue;
      auto* h = dynamic_cast<PointerHandler*>(comp);
      if (!h) continue;
      if (auto* b = dynamic_cast<Behaviour*>(comp); b && !b->isActiveAndEnabled()) continue;
      bool wants = kind == HandlerKind::Press ? h->HandlesPress()
                                              : (kind == HandlerKind::Drag ? h->HandlesDrag() : h->HandlesScroll());
      if (wants) return comp;
    }
  }
  return nullptr;
}

void UISystem::BeginFrame() {
  // The layout drawn last frame still holds unless something could have moved it since: a scene
  // change, a destroyed graphic, a routine at the end of the frame, code between frames (the
  // runner's steps invalidate), a new screen size. Presses, releases and scrolls always hit a
  // fresh layout.
  bool fresh = layoutStale_ || gLayoutStale || Scheduler::Get().resumeCount() != resumesAtLayout_ ||
               Screen::width != layoutWidth_ || Screen::height != layoutHeight_ ||
               Input::GetAxis("Mouse ScrollWheel") != 0;
  for (const Input::Pointer& p : Input::pointers()) fresh = fresh || p.pressedThisFrame || p.releasedThisFrame;
  // Layout also notes the resume count and screen size, so the test above compares with the latest
  // pass, whether it ran here or in Draw.
  if (fresh) Layout();
  ProcessPointers();
}

// Only raises a flag, so many calls between frames cost a single layout.
void UISystem::InvalidateLayout() { gLayoutStale = true; }

void UISystem::ProcessPointers() {
  // A frame that skipped ImGui had no debug window to catch the pointer.
  const bool imguiCaptures = !imguiStale_ && ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
  // Each pointer that is still reported sets its track active again below; tracks left inactive
  // belong to pointers that vanished and are let go after the loop.
  for (Track& t : tracks_) t.active = false;
  Component* hover = nullptr;

  for (const Input::Pointer& p : Input::pointers()) {
    auto it = std::find_if(tracks_.begin(), tracks_.end(), [&](const Track& t) { return t.id == p.id; });
    Track* t = it == tracks_.end() ? nullptr : &*it;
    if (p.pressedThisFrame) {
      if (t) {
        Release(*t, t->lastPosition, false);  // a press we never saw end
      } else {
        tracks_.emplace_back();
        t = &tracks_.back();
      }
      *t = Track{};
      t->id = p.id;
      t->pressPosition = t->lastPosition = p.position;
      if (Dropdown* dd = openDropdown()) {
        // An open list takes the next press: an option, or anywhere else to close it.
        t->overlay = true;
        t->overlayItem = dd->ItemAt(p.position);
        // The track stays an overlay one even when the list closes, so the rest of this press
        // never reaches the widget underneath.
        if (t->overlayItem < 0) dd->Hide();
      } else if (!imguiCaptures) {
        Graphic* hit = Raycast(p.position);
        // Press and drag are looked up separately from the same hit, since a button inside a
        // scrolling list handles one and the list the other.
        t->press = FindHandler(hit, HandlerKind::Press);
        t->drag = FindHandler(hit, HandlerKind::Drag);
        t->eligibleForClick = static_cast<bool>(t->press);
        PointerEventData e{p.id, p.position, {}, p.position};
        Send(t->press, [&](PointerHandler& h) { h.OnPointerDown(e); });
        if (t->drag && t->drag == t->press) {
          t->dragging = true;  // sliders and the wheel follow the finger from the first pixel
          Send(t->drag, [&](PointerHandler& h) { h.OnBeginDrag(e); });
        }
      }
    }
    if (!t) {
      // Only pointer 0 hovers, and only while it is up. A pointer that is down without a track, as
      // after a Reset in the middle of a press, is ignored until its next press.
      if (p.id == 0 && !p.down && !imguiCaptures) hover = FindHandler(Raycast(p.position), HandlerKind::Press);
      continue;
    }
    t->active = true;
    Vector2 delta = p.position - t->lastPosition;
    if ((delta.x != 0 || delta.y != 0) && !t->overlay) {
      PointerEventData e{p.id, p.position, delta, t->pressPosition};
      // Measured from where the press began, not from the last frame, so slow movement adds up:
      // two steps of 6 pixels in one direction make 12 and start the drag.
      if (t->drag && !t->dragging && Vector2::Distance(p.position, t->pressPosition) >= kDragThreshold) {
        t->dragging = true;
        if (t->press && t->press != t->drag) {
          // The finger scrolls the list: the button it started on lets go without a click.
          Send(t->press, [&](PointerHandler& h) { h.OnPointerUp(e); });
          // Forgotten here so that Release does not send it a second OnPointerUp.
          t->press.reset();
          t->eligibleForClick = false;
        }
        Send(t->drag, [&](PointerHandler& h) { h.OnBeginDrag(e); });
      }
      if (t->dragging) Send(t->drag, [&](PointerHandler& h) { h.OnDrag(e); });
    }
    t->lastPosition = p.position;
    // A press and release within one frame pass through both blocks in this call, so a very quick
    // tap still clicks.
    if (p.releasedThisFrame) {
      Release(*t, p.position, true);
      t->active = false;
      // Only marked here and erased after the loop, because erasing now would shift the other
      // tracks under the pointer t.
      t->id = INT32_MIN;
    }
  }
  // Pointers that vanished without a release (input reset): let go, no click.
  for (Track& t : tracks_)
    if (!t.active && t.id != INT32_MIN) {
      Release(t, t.lastPosition, false);
      t.id = INT32_MIN;
    }
  std::erase_if(tracks_, [](const Track& t) { return t.id == INT32_MIN; });
  hovered_ = hover;

  const float scroll = Input::GetAxis("Mouse ScrollWheel");
  if (scroll != 0 && !imguiCaptures) {
    Ref<Component> h = FindHandler(Raycast(Input::mousePosition()), HandlerKind::Scroll);
    Send(h, [&](PointerHandler& s) { s.OnScroll(scroll); });
  }
}

// Ends a press: OnPointerUp, then OnPointerClick if it counts as a click, then OnEndDrag. With
// clickable false the widget is let go but nothing is clicked or picked.
void UISystem::Release(Track& t, Vector2 pos, bool clickable) {
  if (t.overlay) {
    Dropdown* dd = openDropdown();
    // An option is picked only when the press and the release are on the same one; pressing option
    // 2 and letting go on option 3 leaves the list open.
    if (dd && clickable && t.overlayItem >= 0 && dd->ItemAt(pos) == t.overlayItem) {
      // Held as a Ref so that Hide is skipped if the dropdown does not survive SetValue.
      Ref<Component> keep(dd);
      dd->SetValue(t.overlayItem);
      if (keep) dd->Hide();
    }
    return;
  }
  PointerEventData e{t.id, pos, pos - t.lastPosition, t.pressPosition};
  if (t.press) {
    Send(t.press, [&](PointerHandler& h) { h.OnPointerUp(e); });
    // Looks again at what is under the pointer now, after OnPointerUp has run: sliding off the
    // button before letting go cancels the click.
    if (clickable && t.eligibleForClick && FindHandler(Raycast(pos), HandlerKind::Press) == t.press.get())
      Send(t.press, [&](PointerHandler& h) { h.OnPointerClick(e); });
  }
  if (t.dragging) Send(t.drag, [&](PointerHandler& h) { h.OnEndDrag(e); });
  // Cleared so that releasing the same track again would send nothing.
  t.press.reset();
  t.drag.reset();
  t.dragging = false;
}

// ---- Registrations ---------------------------------------------------------------------------

void UISystem::AddSelectable(Selectable* s) {
  if (std::find(selectables_.begin(), selectables_.end(), s) == selectables_.end()) selectables_.push_back(s);
}
void UISystem::RemoveSelectable(Selectable* s) {
  std::erase(selectables_, s);
  // Keeps the hover from naming a control that is no longer registered.
  if (hovered_.raw() == s) hovered_.reset();
}

void UISystem::OpenDropdown(Dropdown* d) {
  // At most one list is open: opening another hides the previous one first.
  if (Dropdown* old = openDropdown(); old && old != d) old->Hide();
  openDropdown_ = d;
}
void UISystem::CloseDropdown(Dropdown* d) {
  // Only the dropdown that is open now can clear this, so a late close from an earlier one leaves
  // the new list open.
  if (openDropdown_.raw() == d) openDropdown_.reset();
}
Dropdown* UISystem::openDropdown() const { return static_cast<Dropdown*>(openDropdown_.get()); }

// Replaces a toast that is still showing; there is no queue. The end time is on the unscaled
// clock, so a toast runs out even while game time stands still. Zero or negative seconds mean
// Toast::kShort.
void UISystem::ShowToast(const std::string& text, float seconds) {
  toast_ = text;
  toastUntil_ = Time::unscaledTicks() + Time::FromSeconds(seconds > 0 ? seconds : Toast::kShort);
  for (auto& f : EngineEvents::Get().textChanged) f("Toast", text);
}
bool UISystem::toastVisible() const { return !toast_.empty() && Time::unscaledTicks() < toastUntil_; }

void Toast::Show(const std::string& text, float seconds) { UISystem::Get().ShowToast(text, seconds); }
bool Toast::visible() { return UISystem::Get().toastVisible(); }
const std::string& Toast::text() { return UISystem::Get().toastText(); }

// ---- Drawing ---------------------------------------------------------------------------------

void UISystem::FeedImGui() {
  ImGuiIO& io = ImGui::GetIO();
  const float h = static_cast<float>(Screen::height);
  io.DisplaySize = ImVec2(static_cast<float>(Screen::width), h);
  const float dt = Time::unscaledDeltaTime();
  // ImGui needs a positive time step, so a frame in which no time passed counts as a sixtieth of a
  // second.
  io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
  const Input::Pointer* ptr = nullptr;
  // A pressed pointer goes first. Failing that, pointer 0 or one that was just released supplies
  // the position, so ImGui sees the release where it happened.
  for (const Input::Pointer& p : Input::pointers())
    if (p.down || p.pressedThisFrame) {
      ptr = &p;
      break;
    }
  if (!ptr)
    for (const Input::Pointer& p : Input::pointers())
      if (p.id == 0 || p.releasedThisFrame) {
        ptr = &p;
        break;
      }
  if (ptr) {
    // ImGui counts y down from the top: on a screen 720 high, y 700 becomes 20.
    io.MousePos = ImVec2(ptr->position.x, h - ptr->position.y);
    // A tap that went down and up between two frames is held for one frame, released the next.
    io.MouseDown[0] = ptr->down || ptr->pressedThisFrame;
    imguiReleasePending_ = ptr->pressedThisFrame && ptr->releasedThisFrame;
  } else if (imguiReleasePending_) {
    io.MouseDown[0] = false;  // keep the position of the tap for its release
    imguiReleasePending_ = false;
  } else {
    // ImGui takes this position to mean that there is no mouse, so nothing in its windows stays
    // hovered after the last finger lifts.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = false;
  }
  io.MouseWheel = Input::GetAxis("Mouse ScrollWheel");
}

// Writes the mesh straight into ImGui's background list, which lies under its windows. A graphic
// that was switched off or destroyed since the layout is skipped, as are empty, fully transparent
// and fully clipped ones.
void UISystem::DrawNode(const Node& n) {
  Graphic* g = n.graphic;
  if (g->destroyRequested() || !g->isActiveAndEnabled()) return;
  const Color tint = g->tint;
  if (tint.a <= 0) return;
  const UIMesh& m = g->mesh();
  if (m.vertices.empty() || m.indices.empty() || g->meshTransparent()) return;
  const float h = static_cast<float>(Screen::height);
  // Flipping y swaps the ends: on a screen 720 high, a clip from 100 to 300 becomes 420 to 620.
  ImVec2 cmin(n.clip.x0, h - n.clip.y1), cmax(n.clip.x1, h - n.clip.y0);
  if (cmin.x >= cmax.x || cmin.y >= cmax.y) return;
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  ImTextureID tex = g->usesAtlas() ? ImGui::GetIO().Fonts->TexID
                                   : reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(g->textureId()));
  dl->PushClipRect(cmin, cmax, false);
  dl->PushTextureID(tex);
  // The counts reserved must match exactly what the two loops below write.
  dl->PrimReserve(static_cast<int>(m.indices.size()), static_cast<int>(m.vertices.size()));
  // Read after PrimReserve, which may restart the vertex numbering for large meshes, and before
  // the loop, since each PrimWriteVtx moves it on. The mesh's own indices start at 0 and are
  // shifted by this base.
  const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
  const bool white = tint == Color::white();
  for (const UIVertex& v : m.vertices) {
    Vector2 p = n.toScreen.Apply({v.position.x, v.position.y});
    dl->PrimWriteVtx(ImVec2(p.x, h - p.y), ImVec2(v.uv0.x, v.uv0.y), ToU32(white ? v.color : Tinted(v.color, tint)));
  }
  for (uint32_t i : m.indices) dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
  dl->PopTextureID();
  dl->PopClipRect();
}

void UISystem::DrawDropdownList() {
  Dropdown* d = openDropdown();
  if (!d) return;
  // A dropdown that can no longer be used loses its list here, which also stops the list from
  // taking the next press.
  if (d->destroyRequested() || !d->IsInteractable()) {
    openDropdown_.reset();
    return;
  }
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  const float h = static_cast<float>(Screen::height);
  const float px = d->itemFontPixels();
  ImFont* font = ImGuiLayer::WidgetFont(px);
  const int n = static_cast<int>(d->options.size());
  for (int i = 0; i < n; ++i) {
    Rect r = d->ItemScreenRect(i);
    ImVec2 a(r.x, h - r.yMax()), b(r.xMax(), h - r.y);
    // While an option is highlighted it carries the mark instead of the current value; a negative
    // highlight means there is none.
    const int mark = d->highlighted >= 0 ? d->highlighted : d->value;
    dl->AddRectFilled(a, b, ToU32(i == mark ? d->selectedItemColor : d->listColor));
    const std::string& s = d->options[i];
    ImVec2 ts = font->CalcTextSizeA(px, FLT_MAX, 0.0f, s.data(), s.data() + s.size());
    ImVec2 pos(a.x + px * 0.5f, a.y + (r.height - ts.y) * 0.5f);
    // Cuts a long option text at the edge of its own row.
    dl->PushClipRect(a, b, true);
    dl->AddText(font, px, pos, ToU32(d->itemTextColor), s.data(), s.data() + s.size());
    dl->PopClipRect();
  }
}

void UISystem::DrawToast() {
  if (!toastVisible()) return;
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
  // The text size follows the screen height: 26 pixels at 720, 39 at 1080.
  const float px = 26.0f * h / 720.0f;
  ImFont* font = ImGuiLayer::WidgetFont(px);
  const float wrap = w * 0.7f;
  const char* b = toast_.data();
  const char* e = b + toast_.size();
  ImVec2 ts = font->CalcTextSizeA(px, FLT_MAX, wrap, b, e);
  const float pad = px * 0.6f;
  // Centred across, with the bottom of the text at 85% of the way down: 612 on a screen 720 high.
  // Longer texts therefore grow upwards.
  ImVec2 pos((w - ts.x) * 0.5f, h * 0.85f - ts.y);
  dl->AddRectFilled(ImVec2(pos.x - pad, pos.y - pad * 0.6f), ImVec2(pos.x + ts.x + pad, pos.y + ts.y + pad * 0.6f),
                    IM_COL32(40, 40, 40, 225), px * 0.7f);
  dl->AddText(font, px, pos, IM_COL32(255, 255, 255, 255), b, e, wrap);
}

void UISystem::RunGuiPass() {
  bool any = false;
  for (GuiBehaviour* g : guis_) any = any || (!g->destroyRequested() && g->isActiveAndEnabled());
  // Without an active behaviour no window is opened, so no empty box shows in the corner.
  if (!any) return;
  ImGui::SetNextWindowPos(ImVec2(8, 8));
  ImGui::SetNextWindowBgAlpha(0.4f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;
  ImGui::Begin("##debug", nullptr, flags);
  ImGui::PushFont(ImGuiLayer::DebugFont());
  inGui_ = true;
  guiId_ = 0;
  for (size_t i = 0; i < guis_.size(); ++i) {  // by index: an OnGUI may add behaviours
    GuiBehaviour* g = guis_[i];
    if (g->destroyRequested() || !g->isActiveAndEnabled()) continue;
    try {
      g->OnGUI();
    } catch (const std::exception& ex) {
      Debug::LogError(g->GetType().name() + ".OnGUI failed: " + ex.what());
    }
  }
  inGui_ = false;
  ImGui::PopFont();
  ImGui::End();
}

// The order matters: layout first, so that transitions, text reports and painting work on this
// frame's tree. This layout is also the one BeginFrame may reuse for the next frame's input.
void UISystem::Draw() {
  ImGuiLayer::EnsureContext();
  Layout();
  for (Selectable* s : selectables_) s->ApplyTransition();
  // By index, so that the loop stays valid if the list grows while a text is reporting.
  for (size_t i = 0; i < texts_.size(); ++i) texts_[i]->ReportIfChanged();
  // With no one to show the picture to and no debug interface to run, skip the ImGui frame; a
  // screenshot builds one when it needs it.
  bool gui = false;
  for (GuiBehaviour* g : guis_) gui = gui || (!g->destroyRequested() && g->isActiveAndEnabled());
  if (ImGuiLayer::Presenter() || gui)
    BuildImGuiFrame();
  else
    imguiStale_ = true;
  ++framesDrawn_;
}

// Builds the picture that Draw skipped, from the nodes of the last layout and without a new one.
// Does nothing when that frame has already been built.
void UISystem::EnsureDrawData() {
  if (imguiStale_) BuildImGuiFrame();
}

void UISystem::BuildImGuiFrame() {
  imguiStale_ = false;
  if (auto& start = ImGuiLayer::FrameStarter()) start();
  // ImGui reads its input in NewFrame, so it has to be fed before that call; the drawing must then
  // fall between NewFrame and Render.
  FeedImGui();
  ImGui::NewFrame();
  for (const Node& n : nodes_) DrawNode(n);
  // The list and the toast share the foreground layer, above the widgets and the debug window, and
  // the toast comes second so that it covers the list.
  DrawDropdownList();
  DrawToast();
  RunGuiPass();
  ImGui::Render();
  if (auto& present = ImGuiLayer::Presenter()) present(ImGui::GetDrawData());
}

}  // namespace wl
