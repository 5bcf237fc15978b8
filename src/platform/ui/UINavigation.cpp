#include "platform/ui/UINavigation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UISystem.h"

namespace wl {

WL_REGISTER(CancelButton) {}

void CancelButton::OnEnable() { UINavigation::Get().AddCancel(this); }
void CancelButton::OnDisable() { UINavigation::Get().RemoveCancel(this); }

WL_REGISTER(DefaultSelection) {}

void DefaultSelection::OnEnable() { UINavigation::Get().AddDefault(this); }
void DefaultSelection::OnDisable() { UINavigation::Get().RemoveDefault(this); }

namespace {
constexpr float kFrameWidth = 4.0f;  // screen pixels
constexpr float kStickLevel = 0.5f;  // a stick pushed this far moves the selection once
constexpr size_t kTrailDepth = 8;    // panels opened over panels that the frame finds its way back through
constexpr float kSliderSteps = 10;   // left or right moves a slider by this share of its range

[[maybe_unused]] const bool kRegistered = [] {
  Engine::Get().AddSystem(&UINavigation::Get());
  return true;
}();

bool ScreenRect(const Selectable& s, Rect& out) {
  const RectTransform* rt = s.GetComponent<RectTransform>();
  if (!rt) return false;
  const Rect r = rt->rect();
  const Affine2& m = rt->localToScreen();
  const Vector2 a = m.Apply(r.min()), b = m.Apply(r.max());
  out = Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
  return out.width > 0 && out.height > 0;
}

// The controls the frame visits (the pedals and the steering wheel are for driving).
bool Navigable(Component* c) {
  return dynamic_cast<Button*>(c) || dynamic_cast<Toggle*>(c) || dynamic_cast<Slider*>(c) || dynamic_cast<Dropdown*>(c);
}

bool Usable(Selectable* s) {
  if (auto* b = dynamic_cast<Button*>(s)) return b->CanPress();
  return s->IsInteractable();
}

// On screen, usable and not covered by a panel shown over it: a tap on its middle reaches it.
bool Reachable(Selectable* s, Rect& r) {
  if (!s || s->destroyRequested() || !Usable(s) || !ScreenRect(*s, r)) return false;
  UISystem& ui = UISystem::Get();
  Graphic* hit = ui.Raycast(r.center());
  return hit && ui.FindHandler(hit, UISystem::HandlerKind::Press) == s;
}

bool Reachable(Selectable* s) {
  Rect r;
  return Reachable(s, r);
}

// Reading order: rows from the top (controls whose top edges lie within a band of each other
// share a row), then left to right.
constexpr float kRowBand = 24.0f;  // screen pixels
bool ReadsBefore(const Rect& a, const Rect& b) {
  const long ra = std::lround(-a.yMax() / kRowBand), rb = std::lround(-b.yMax() / kRowBand);
  return ra != rb ? ra < rb : a.x < b.x;
}
}  // namespace

UINavigation& UINavigation::Get() {
  static UINavigation n;
  return n;
}

void UINavigation::Reset() {
  selected_.reset();
  trail_.clear();
  cancels_.clear();
  defaults_.clear();
  defaultsShown_ = defaultsTaken_ = 0;
  frame_.reset();
  for (auto& e : edges_) e.reset();
  suspendedFrame_ = -100;
  stickHeld_ = false;
  // On a phone the finger is the pointer from the start; elsewhere the frame shows at once.
  const RuntimePlatform p = Application::platform();
  pointerMode_ = p == RuntimePlatform::Android || p == RuntimePlatform::IPhone;
}

void UINavigation::SceneUnloading(Scene&) {
  selected_.reset();
  trail_.clear();
  frame_.reset();
  for (auto& e : edges_) e.reset();
}

void UINavigation::SuspendThisFrame() { Get().suspendedFrame_ = Time::frameCount(); }

void UINavigation::AddCancel(CancelButton* c) {
  std::erase(cancels_, c);
  cancels_.push_back(c);
}
void UINavigation::RemoveCancel(CancelButton* c) { std::erase(cancels_, c); }

void UINavigation::AddDefault(DefaultSelection* d) {
  RemoveDefault(d);
  defaults_.emplace_back(d, ++defaultsShown_);
}
void UINavigation::RemoveDefault(DefaultSelection* d) {
  std::erase_if(defaults_, [d](const auto& e) { return e.first == d; });
}

Button* UINavigation::wayOut() const {
  for (auto it = cancels_.rbegin(); it != cancels_.rend(); ++it) {
    Button* b = (*it)->GetComponent<Button>();
    if (b && b->CanPress()) return b;
  }
  return nullptr;
}

Selectable* UINavigation::NewestDefault() const {
  for (auto it = defaults_.rbegin(); it != defaults_.rend(); ++it) {
    auto* s = it->first->GetComponent<Selectable>();
    if (s && Navigable(s) && Reachable(s)) return s;
  }
  return nullptr;
}

void UINavigation::Select(Selectable* s) {
  if (!s || s == selected_.get()) return;
  if (Selectable* old = selected_.get()) {
    if (trail_.size() >= kTrailDepth) trail_.erase(trail_.begin());
    trail_.emplace_back(old);
  }
  selected_ = s;
}

void UINavigation::Refresh(bool scan) {
  // What just showed brings its main control: the frame starts there.
  if (defaultsShown_ > defaultsTaken_ && !defaults_.empty() && defaults_.back().second > defaultsTaken_) {
    auto* s = defaults_.back().first->GetComponent<Selectable>();
    if (s && Navigable(s) && Reachable(s)) {
      Select(s);
      defaultsTaken_ = defaultsShown_;
    }
  }
  if (selected_ && Reachable(selected_.get())) return;
  // A panel closed: back to the control that was framed before it opened.
  for (size_t i = trail_.size(); i-- > 0;) {
    if (Selectable* s = trail_[i].get(); s && Reachable(s)) {
      selected_ = s;
      trail_.resize(i);
      return;
    }
  }
  // Covered by a panel with no main control of its own, or nothing framed yet.
  Selectable* next = NewestDefault();
  if (!next && scan) {
    CollectReachable();
    Rect best;
    for (auto& [c, r] : reachable_)
      if (!next || ReadsBefore(r, best)) next = c, best = r;
  }
  if (next) {
    Select(next);
  } else {
    selected_.reset();
  }
}

void UINavigation::CollectReachable() {
  scratch_.clear();
  reachable_.clear();
  FindObjectsOfType(Selectable::StaticType(), scratch_, false);
  for (Component* c : scratch_) {
    if (!Navigable(c)) continue;
    auto* s = static_cast<Selectable*>(c);
    Rect r;
    if (Reachable(s, r)) reachable_.emplace_back(s, r);
  }
}

bool UINavigation::PickInList(Dropdown& d, int dir, bool submit, bool cancel) {
  const int n = static_cast<int>(d.options.size());
  if (d.highlighted < 0 || d.highlighted >= n) d.highlighted = Mathf::Clamp(d.value, 0, std::max(0, n - 1));
  if (cancel) {
    d.highlighted = -1;
    d.Hide();
  } else if (submit) {
    const int pick = d.highlighted;
    d.highlighted = -1;
    d.Hide();
    d.SetValue(pick);
  } else if (dir != 0 && n > 0) {
    d.highlighted = Mathf::Clamp(d.highlighted + dir, 0, n - 1);
  } else {
    return false;
  }
  return true;
}

void UINavigation::Submit() {
  Selectable* s = selected_.get();
  if (!s) return;
  if (auto* b = dynamic_cast<Button*>(s)) {
    b->Press();
  } else if (auto* d = dynamic_cast<Dropdown*>(s)) {
    d->Show();
    d->highlighted = d->value;
  } else if (auto* t = dynamic_cast<Toggle*>(s)) {
    t->OnPointerClick(PointerEventData{});
  }
}

void UINavigation::BeginFrame() {
  // Suspended by the frame before (input is latched before the game's Update runs).
  const bool driving = suspendedFrame_ >= Time::frameCount() - 1;
  const bool escape = Input::GetKeyDown(KeyCode::Escape) || Input::GetGamepadButtonDown(GamepadButton::Start);
  const bool back = !driving && Input::GetGamepadButtonDown(GamepadButton::B);

  Vector2 dir;
  auto padDown = [](GamepadButton b) { return Input::GetGamepadButtonDown(b); };
  if (Input::GetKeyDown(KeyCode::LeftArrow) || padDown(GamepadButton::DPadLeft)) dir = {-1, 0};
  if (Input::GetKeyDown(KeyCode::RightArrow) || padDown(GamepadButton::DPadRight)) dir = {1, 0};
  if (Input::GetKeyDown(KeyCode::UpArrow) || padDown(GamepadButton::DPadUp)) dir = {0, 1};
  if (Input::GetKeyDown(KeyCode::DownArrow) || padDown(GamepadButton::DPadDown)) dir = {0, -1};
  const float sx = Input::GetGamepadAxis(GamepadAxis::LeftX), sy = Input::GetGamepadAxis(GamepadAxis::LeftY);
  const bool stick = std::fabs(sx) >= kStickLevel || std::fabs(sy) >= kStickLevel;
  if (stick && !stickHeld_)
    dir = std::fabs(sx) > std::fabs(sy) ? Vector2{sx > 0 ? 1.0f : -1.0f, 0} : Vector2{0, sy > 0 ? 1.0f : -1.0f};
  stickHeld_ = stick;
  const bool tab = Input::GetKeyDown(KeyCode::Tab);
  const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  const bool submit = Input::GetKeyDown(KeyCode::Return) || padDown(GamepadButton::A);

  // An open list takes the arrows, Return and the way out until it closes.
  if (Dropdown* open = UISystem::Get().openDropdown(); open && !driving && !pointerMode_) {
    if (PickInList(*open, static_cast<int>(-dir.y), submit, escape || back)) return ShowFrame();
  }
  if (escape || back) {
    if (Button* b = wayOut()) {
      b->Press();
      HideFrame();
      return;
    }
  }
  if (driving) {
    selected_.reset();
    trail_.clear();
    HideFrame();
    return;
  }
  if (Input::usedThisFrame(InputDevice::Pointer)) {
    pointerMode_ = true;
    selected_.reset();
    HideFrame();
    return;
  }
  const bool key = dir.x != 0 || dir.y != 0 || tab || submit;
  if (pointerMode_) {
    if (!key) return HideFrame();
    // The first menu key after the pointer shows the frame where it starts; it moves nothing.
    pointerMode_ = false;
    Refresh(true);
    return selected_ ? ShowFrame() : HideFrame();
  }
  // Looking through every control costs a search of the scene: only when a menu key asks.
  const bool framed = selected_ != nullptr;
  Refresh(key);
  if (!framed) {
    // Nothing was framed: the key shows where the frame starts.
  } else if (tab) {
    Step(shift ? -1 : 1);
  } else if (auto* slider = dynamic_cast<Slider*>(selected_.get());
             slider && dir.x != 0 &&
             (slider->direction == Slider::Direction::LeftToRight ||
              slider->direction == Slider::Direction::RightToLeft)) {
    const float sign = slider->direction == Slider::Direction::RightToLeft ? -dir.x : dir.x;
    const float step = slider->wholeNumbers ? 1.0f : (slider->maxValue - slider->minValue) / kSliderSteps;
    slider->SetValue(slider->value + sign * step);
  } else if (dir.x != 0 || dir.y != 0) {
    Move(dir);
  } else if (submit) {
    Submit();
  }
  if (selected_)
    ShowFrame();
  else
    HideFrame();
}

void UINavigation::Step(int by) {
  CollectReachable();
  if (reachable_.empty()) return;
  std::sort(reachable_.begin(), reachable_.end(),
            [](const auto& a, const auto& b) { return ReadsBefore(a.second, b.second); });
  const int n = static_cast<int>(reachable_.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (reachable_[static_cast<size_t>(i)].first == selected_.get()) at = i;
  const int next = at < 0 ? (by > 0 ? 0 : n - 1) : ((at + by) % n + n) % n;
  selected_ = reachable_[static_cast<size_t>(next)].first;
}

// The nearest control in the direction; at the edge the selection wraps to the far side.
void UINavigation::Move(Vector2 dir) {
  CollectReachable();
  Rect from;
  const bool have = selected_ && ScreenRect(*selected_, from);
  Selectable* best = nullptr;
  float bestScore = 0;
  Rect bestRect;
  Selectable* wrap = nullptr;
  float wrapScore = 0;
  for (auto& [s, r] : reachable_) {
    if (s == selected_.get()) continue;
    if (!have) {
      if (!best || ReadsBefore(r, bestRect)) best = s, bestRect = r;
      continue;
    }
    const Vector2 d = r.center() - from.center();
    const float along = d.x * dir.x + d.y * dir.y;
    const float across = std::fabs(d.x * dir.y - d.y * dir.x);
    const float score = along + across * 2.0f;
    if (along > 1.0f) {
      if (!best || score < bestScore) best = s, bestScore = score;
    } else if (!wrap || score < wrapScore) {
      // The farthest one the other way, nearest the same line, for wrapping round.
      wrap = s, wrapScore = score;
    }
  }
  if (!best) best = wrap;
  if (best) selected_ = best;
}

void UINavigation::ShowFrame() {
  Rect r;
  if (!selected_ || !ScreenRect(*selected_, r)) return HideFrame();
  if (!frame_) {
    GameObject* root = GameObject::Create("NavigationFrame");
    root->AddComponent<RectTransform>();
    Canvas* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 31000;
    for (auto& e : edges_) {
      GameObject* g = GameObject::Create("Edge", root->transform());
      auto* rt = g->AddComponent<RectTransform>();
      rt->anchorMin = rt->anchorMax = {0, 0};
      rt->pivot = {0, 0};
      auto* img = g->AddComponent<Image>();
      img->color = Color(1.0f, 0.84f, 0.2f, 1.0f);
      img->raycastTarget = false;
      e = g;
    }
    frame_ = root;
  }
  GameObject* root = frame_.get();
  // One canvas unit per screen pixel.
  root->GetComponent<Canvas>()->referenceResolution = {static_cast<float>(Screen::width),
                                                       static_cast<float>(Screen::height)};
  if (!root->activeSelf()) root->SetActive(true);
  const float w = kFrameWidth;
  const Rect sides[4] = {{r.x - w, r.y - w, r.width + 2 * w, w},
                         {r.x - w, r.yMax(), r.width + 2 * w, w},
                         {r.x - w, r.y, w, r.height},
                         {r.xMax(), r.y, w, r.height}};
  for (int i = 0; i < 4; ++i) {
    if (GameObject* g = edges_[i].get()) {
      auto* rt = g->GetComponent<RectTransform>();
      rt->anchoredPosition = sides[i].min();
      rt->sizeDelta = sides[i].size();
    }
  }
}

void UINavigation::HideFrame() {
  if (GameObject* f = frame_.get(); f && f->activeSelf()) f->SetActive(false);
}

}  // namespace wl
