/*
 * Moves content inside a viewport and builds lists of rows to go in it. Drag, wheel and glide all
 * go through Move, which shifts the content's anchoredPosition and then adds whatever correction
 * ClampOffset finds. A drag also leaves a velocity behind, which LateUpdate spends after release.
 * Bounds supplies the measurements for clamping and for the normalized positions, and when it
 * fails the content is neither clamped nor repositioned by them.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"

namespace wl {

WL_REGISTER(ScrollRect) {
  WL_FIELD(content);
  WL_FIELD(viewport);
  WL_FIELD(horizontal);
  WL_FIELD(vertical);
  WL_FIELD(movementType);
  WL_FIELD(inertia);
  WL_FIELD(decelerationRate);
  WL_FIELD(scrollSensitivity);
  WL_RUNTIME(velocity);
}

WL_REGISTER(ListView) {
  WL_FIELD(content);
  WL_FIELD(itemHeight);
  WL_FIELD(spacing);
  WL_FIELD(fontSize);
  WL_FIELD(textColor);
  WL_FIELD(itemColor);
  WL_METHOD(Clear);
}

// ---- ScrollRect ------------------------------------------------------------------------------

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

// The viewport's rectangle and the content's, both in the viewport's local space. Works when the
// content is a direct child of the viewport (the usual scroll view).
bool ScrollRect::Bounds(Rect& view, Rect& contentRect) const {
  RectTransform* v = viewRect();
  RectTransform* c = content.get();
  if (!v || !c || !v->laidOut()) return false;
  Transform* parent = c->transform()->parent();
  if (!parent || parent != v->transform()) return false;
  view = v->rect();
  Rect local;
  Vector2 pivotPos;
  UISystem::ChildLayout(*c, view, local, pivotPos);
  Vector3 s = c->transform()->localScale();
  // The local rectangle is relative to the pivot, so scale spreads it from there: pivot at 10,
  // local x −50, width 100 and scale 2 give a left edge at −90 and a width of 200.
  contentRect = {pivotPos.x + local.x * s.x, pivotPos.y + local.y * s.y, local.width * s.x, local.height * s.y};
  return true;
}

// Returns the correction to add, not a position. With a view from 0 to 400, content starting at 30
// and ending past 400 yields −30.
Vector2 ScrollRect::ClampOffset() const {
  Rect view, cr;
  if (movementType != MovementType::Clamped || !Bounds(view, cr)) return {};
  auto axis = [](float vMin, float vMax, float cMin, float cMax, float pivot) {
    float cSize = cMax - cMin, vSize = vMax - vMin;
    if (cSize < vSize) {  // short content rests against its pivot side
      // Widening short content to the view's size lets the edge tests below align it. In a view of
      // 0 to 300 with pivot 1, content at 150 to 250 counts as −50 to 250, so the result is +50
      // and its top meets 300.
      float extra = vSize - cSize;
      cMin -= extra * pivot;
      cMax += extra * (1.0f - pivot);
    }
    if (cMin > vMin) return vMin - cMin;
    if (cMax < vMax) return vMax - cMax;
    return 0.0f;
  };
  RectTransform* c = content.get();
  Vector2 off;
  if (horizontal) off.x = axis(view.xMin(), view.xMax(), cr.xMin(), cr.xMax(), c->pivot.x);
  if (vertical) off.y = axis(view.yMin(), view.yMax(), cr.yMin(), cr.yMax(), c->pivot.y);
  return off;
}

void ScrollRect::Move(Vector2 delta) {
  RectTransform* c = content.get();
  if (!c) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  c->anchoredPosition += delta;
  // Must follow the shift above, because the correction is measured from the new position. An axis
  // that needed correcting has hit its end, so its glide stops.
  Vector2 off = ClampOffset();
  c->anchoredPosition += off;
  if (off.x != 0) velocity.x = 0;
  if (off.y != 0) velocity.y = 0;
}

namespace {
// A screen-pixel movement in the viewport's reference pixels.
Vector2 ToViewUnits(RectTransform* v, Vector2 screenDelta) {
  // ApplyVector leaves out the translation, since a movement has no origin. At a scale of 2, 10
  // screen pixels become 5 units.
  return v ? v->localToScreen().Inverse().ApplyVector(screenDelta) : screenDelta;
}
}  // namespace

void ScrollRect::OnBeginDrag(const PointerEventData&) {
  dragging_ = true;
  velocity = {};
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!dragging_) return;
  Vector2 d = ToViewUnits(viewRect(), e.delta);
  Move(d);
  float dt = Time::unscaledDeltaTime();
  // A frame of zero length gives no speed and would divide by zero. Otherwise each event closes
  // half the gap: from rest, a steady 600 gives 300, then 450.
  if (dt > 0) {
    Vector2 v = d / dt;
    velocity = Vector2::Lerp(velocity, v, 0.5f);  // smooths a jittery finger
  }
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

// With both axes enabled the wheel scrolls vertically. A positive amount lowers the content,
// bringing its upper part into view.
void ScrollRect::OnScroll(float amount) {
  // One wheel notch moves about a fifth of a typical row.
  Vector2 d = vertical ? Vector2{0, -amount * 20.0f * scrollSensitivity}
                       : Vector2{amount * 20.0f * scrollSensitivity, 0};
  Move(d);
}

void ScrollRect::LateUpdate() {
  if (dragging_ || !inertia || (velocity.x == 0 && velocity.y == 0)) return;
  float dt = Time::unscaledDeltaTime();
  Move(velocity * dt);
  // Raising the rate to the elapsed time makes the slowdown independent of frame rate: at 0.135,
  // two half-second frames each keep about 0.367, together 0.135. Decay alone would not reach
  // zero, hence the cutoff below.
  velocity = velocity * std::pow(Mathf::Clamp01(decelerationRate), dt);
  if (velocity.magnitude() < 1.0f) velocity = {};
}

float ScrollRect::horizontalNormalizedPosition() const {
  Rect view, cr;
  if (!Bounds(view, cr) || cr.width <= view.width) return 0;
  // The hidden width is the range: a view at 0, 400 wide, over content at −300, 1000 wide, gives
  // 300 / 600 = 0.5.
  return Mathf::Clamp01((view.xMin() - cr.xMin()) / (cr.width - view.width));
}

float ScrollRect::verticalNormalizedPosition() const {
  Rect view, cr;
  if (!Bounds(view, cr) || cr.height <= view.height) return 0;
  return Mathf::Clamp01((view.yMin() - cr.yMin()) / (cr.height - view.height));
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
  Rect view, cr;
  if (!Bounds(view, cr) || cr.width <= view.width) return;
  float want = view.xMin() - Mathf::Clamp01(v) * (cr.width - view.width);
  // Shifts by the difference between wanted and current edge, so anchors and pivot need no
  // separate handling. Bypasses Move, leaving velocity as it was.
  content->anchoredPosition.x += want - cr.xMin();
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
  Rect view, cr;
  if (!Bounds(view, cr) || cr.height <= view.height) return;
  float want = view.yMin() - Mathf::Clamp01(v) * (cr.height - view.height);
  content->anchoredPosition.y += want - cr.yMin();
}

// ---- ListView --------------------------------------------------------------------------------

void ListView::Awake() { EnsureRectTransform(gameObject()); }

RectTransform* ListView::Content() {
  if (RectTransform* c = content.get()) return c;
  if (auto* sr = GetComponent<ScrollRect>())
    if (RectTransform* c = sr->content.get()) return c;
  return GetComponent<RectTransform>();
}

void ListView::Clear() {
  for (auto& r : items_)
    if (GameObject* g = r.get()) {
      g->SetActive(false);  // gone from the screen now; destroyed at the end of the frame
      Destroy(g);
    }
  // Resets the count too, so the next AddItem starts again at the top.
  items_.clear();
  if (RectTransform* c = Content()) c->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 0.0f);
}

GameObject* ListView::AddItem(Texture* icon, const std::string& title, std::function<void()> action) {
  RectTransform* c = Content();
  if (!c) return nullptr;
  const int index = itemCount();
  GameObject* row = GameObject::Create("Item" + std::to_string(index), c->transform());
  auto* rt = row->AddComponent<RectTransform>();
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 1};
  rt->sizeDelta = {0, itemHeight};
  // Rows hang from the content's top edge, so they keep their place there as it grows. With height
  // 120 and spacing 10, index 2 sits at −260.
  rt->anchoredPosition = {0, -static_cast<float>(index) * (itemHeight + spacing)};
  auto* bg = row->AddComponent<Image>();
  bg->color = itemColor;
  auto* button = row->AddComponent<Button>();
  button->targetGraphic = bg;
  if (action) button->AddListener(std::move(action));

  const float pad = itemHeight * 0.08f;
  const float iconSide = itemHeight - 2 * pad;
  GameObject* iconGo = GameObject::Create("Icon", row->transform());
  auto* irt = iconGo->AddComponent<RectTransform>();
  irt->anchorMin = irt->anchorMax = {0, 0.5f};
  irt->pivot = {0, 0.5f};
  irt->sizeDelta = {iconSide, iconSide};
  irt->anchoredPosition = {pad, 0};
  auto* img = iconGo->AddComponent<RawImage>();
  img->texture = icon;
  img->raycastTarget = false;

  GameObject* titleGo = GameObject::Create("Title", row->transform());
  auto* trt = titleGo->AddComponent<RectTransform>();
  // One pad lies before the icon and two after it: at height 120, 100.8 + 28.8 = 129.6. The width
  // and offset below leave that much free on the left and one pad on the right, given a centred
  // pivot.
  const float left = iconSide + 3 * pad;
  trt->anchorMin = {0, 0};
  trt->anchorMax = {1, 1};
  trt->sizeDelta = {-(left + pad), 0};
  trt->anchoredPosition = {(left - pad) * 0.5f, 0};
  auto* text = titleGo->AddComponent<Text>();
  text->fontSize = fontSize;
  text->color = textColor;
  text->alignment = TextAnchor::MiddleLeft;
  text->raycastTarget = false;
  text->SetText(title);

  items_.emplace_back(row);
  const float n = static_cast<float>(items_.size());
  // Runs after the row is stored, so n is at least 1. There is one gap fewer than rows: three rows
  // of 120 with spacing 10 need 380.
  c->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, n * itemHeight + (n - 1) * spacing);
  return row;
}

}  // namespace wl
