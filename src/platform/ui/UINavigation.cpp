#include "platform/ui/UINavigation.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace wl {

WL_REGISTER(CancelButton) {}

void CancelButton::OnEnable() { UINavigation::Get().AddCancel(this); }
void CancelButton::OnDisable() { UINavigation::Get().RemoveCancel(this); }

namespace {
constexpr float kFrameWidth = 4.0f;  // screen pixels
constexpr float kStickLevel = 0.5f;  // a stick pushed this far moves the selection once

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

// On screen, pressable and not covered by a panel shown over it: a tap on its middle reaches it.
bool Reachable(Button* b, Rect& r) {
  if (!b || !b->CanPress() || !ScreenRect(*b, r)) return false;
  UISystem& ui = UISystem::Get();
  Graphic* hit = ui.Raycast(r.center());
  return hit && ui.FindHandler(hit, UISystem::HandlerKind::Press) == b;
}

bool Pressable(Button* b) {
  Rect r;
  return Reachable(b, r);
}
}  // namespace

UINavigation& UINavigation::Get() {
  static UINavigation n;
  return n;
}

void UINavigation::Reset() {
  selected_.reset();
  cancels_.clear();
  frame_.reset();
  for (auto& e : edges_) e.reset();
  suspendedFrame_ = -100;
  stickHeld_ = false;
}

void UINavigation::SceneUnloading(Scene&) {
  selected_.reset();
  frame_.reset();
  for (auto& e : edges_) e.reset();
}

void UINavigation::SuspendThisFrame() { Get().suspendedFrame_ = Time::frameCount(); }

void UINavigation::AddCancel(CancelButton* c) {
  std::erase(cancels_, c);
  cancels_.push_back(c);
}
void UINavigation::RemoveCancel(CancelButton* c) { std::erase(cancels_, c); }

Button* UINavigation::wayOut() const {
  for (auto it = cancels_.rbegin(); it != cancels_.rend(); ++it) {
    Button* b = (*it)->GetComponent<Button>();
    if (b && b->CanPress()) return b;
  }
  return nullptr;
}

void UINavigation::BeginFrame() {
  // Suspended by the frame before (input is latched before the game's Update runs).
  const bool driving = suspendedFrame_ >= Time::frameCount() - 1;
  const bool escape = Input::GetKeyDown(KeyCode::Escape) || Input::GetGamepadButtonDown(GamepadButton::Start);
  const bool back = !driving && Input::GetGamepadButtonDown(GamepadButton::B);
  if (escape || back) {
    if (Button* b = wayOut()) {
      b->Press();
      HideFrame();
      return;
    }
  }
  if (driving || Input::usedThisFrame(InputDevice::Pointer)) {
    selected_.reset();
    HideFrame();
    return;
  }
  if (selected_ && !Pressable(selected_.get())) selected_.reset();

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
  const bool submit = Input::GetKeyDown(KeyCode::Return) || padDown(GamepadButton::A);

  if (dir.x != 0 || dir.y != 0 || tab) {
    Move(tab ? Vector2{1, 0} : dir);
  } else if (submit) {
    if (Button* b = selected_.get()) {
      b->Press();
      if (selected_ && !Pressable(selected_.get())) selected_.reset();
    } else {
      Move({0, 0});
    }
  }
  if (selected_)
    ShowFrame();
  else
    HideFrame();
}

// The nearest pressable button in the direction (or, with no direction or nothing selected, the
// topmost-leftmost one); at the edge the selection wraps to the far side.
void UINavigation::Move(Vector2 dir) {
  scratch_.clear();
  FindObjectsOfType(Button::StaticType(), scratch_, false);
  Rect from;
  const bool have = selected_ && ScreenRect(*selected_, from);
  Button* best = nullptr;
  float bestScore = 0;
  Button* wrap = nullptr;
  float wrapScore = 0;
  for (Component* c : scratch_) {
    auto* b = static_cast<Button*>(c);
    Rect r;
    if (b == selected_.get() || !Reachable(b, r)) continue;
    const Vector2 p = r.center();
    if (!have || (dir.x == 0 && dir.y == 0)) {
      const float score = -p.y * 4.0f + p.x;  // rows from the top, then left to right
      if (!best || score < bestScore) best = b, bestScore = score;
      continue;
    }
    const Vector2 d = p - from.center();
    const float along = d.x * dir.x + d.y * dir.y;
    const float across = std::fabs(d.x * dir.y - d.y * dir.x);
    if (along > 1.0f) {
      const float score = along + across * 2.0f;
      if (!best || score < bestScore) best = b, bestScore = score;
    } else {
      // The farthest one the other way, nearest the same line, for wrapping round.
      const float score = along + across * 2.0f;
      if (!wrap || score < wrapScore) wrap = b, wrapScore = score;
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
