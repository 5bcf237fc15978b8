/*
 * Follows one pointer around the wheel's pivot and adds up its sweeps into an angle. OnPointerDown
 * picks the pointer and OnDrag adds each sweep; once it is let go or disabled, Update lets the
 * angle run back to zero. Update also turns the rectangle and calls the bindings, even when the
 * angle has not changed.
 */
#include "platform/ui/SteeringWheel.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

namespace wl {

WL_REGISTER(SteeringWheel) {
  WL_FIELD(maximumSteeringAngle);
  WL_FIELD(wheelReleasedSpeed);
  WL_FIELD(onSteer);
}

void SteeringWheel::Awake() { EnsureRectTransform(gameObject()); }

Vector2 SteeringWheel::Centre() const {
  RectTransform* rt = GetComponent<RectTransform>();
  return rt ? rt->localToScreen().Apply({0, 0}) : Vector2{};  // the pivot: what the wheel turns about
}

void SteeringWheel::OnPointerDown(const PointerEventData& e) {
  // The first finger keeps the wheel; a second one is ignored until it lets go.
  if (held_ || !IsUnderEnabledCanvas(gameObject())) return;
  held_ = true;
  pointer_ = e.pointerId;
  last_ = e.position - Centre();
}

void SteeringWheel::OnDrag(const PointerEventData& e) {
  if (!held_ || e.pointerId != pointer_) return;
  Vector2 v = e.position - Centre();
  // Near the centre the direction of a finger means little: wait until it is out again.
  float dead = 0.0f;
  if (RectTransform* rt = GetComponent<RectTransform>()) {
    Rect r = rt->rect();
    Vector2 side = rt->localToScreen().ApplyVector({std::min(r.width, r.height), 0});
    // A tenth of the shorter side, in screen pixels: 30 for a wheel 300 pixels across.
    dead = side.magnitude() * 0.1f;
  }
  if (v.magnitude() < dead) return;
  if (last_.magnitude() >= dead) {
    // Counter-clockwise on screen (y up) is a positive turn; the wheel counts clockwise.
    float turn = std::atan2(last_.x * v.y - last_.y * v.x, last_.x * v.x + last_.y * v.y) * Mathf::Rad2Deg;
    // From (1, 0) to (0, 1) the turn is +90, so the angle drops by 90. Clamping at each step means
    // that a finger gone past the stop turns the wheel back as soon as it reverses.
    angle_ = Mathf::Clamp(angle_ - turn, -maximumSteeringAngle, maximumSteeringAngle);
  }
  last_ = v;
}

void SteeringWheel::OnPointerUp(const PointerEventData& e) {
  if (e.pointerId != pointer_) return;
  held_ = false;
  pointer_ = -1;
}

void SteeringWheel::OnDisable() {
  held_ = false;
  pointer_ = -1;
}

void SteeringWheel::Update() {
  if (!held_) angle_ = Mathf::MoveTowards(angle_, 0.0f, wheelReleasedSpeed * Time::deltaTime());
  // Negated because a positive z rotation is counter-clockwise.
  transform()->SetLocalEulerAngles({0, 0, -angle_});
  const float v = value();
  for (const BoundCall& c : onSteer) {
    try {
      InvokeWithValue(c, v);
    } catch (const std::exception& ex) {
      Debug::LogError(std::string("SteeringWheel call failed: ") + ex.what());
    }
  }
}

}  // namespace wl
