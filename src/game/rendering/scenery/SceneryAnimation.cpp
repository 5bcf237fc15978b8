/*
 * Animates scenery from Update, with travel, scrolling and spin scaled by the frame time. In
 * WaterAnim2 a repeating timer advances counter and Update shows the texture it points at. Boats
 * keeps a target and a heading between frames and renews both on arrival, Balloons picks its next
 * point at random, and Rotator turns the list that Start collected. A missing or empty route gives
 * a warning and leaves the object where it is.
 */
#include "game/rendering/scenery/SceneryAnimation.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderers.h"

namespace wl {

WL_REGISTER(WaterAnim2) {
  WL_FIELD(Textures);
  WL_FIELD(NormalTextures);
  WL_FIELD(NormalMapOn);
  WL_FIELD(fps);
  WL_RUNTIME(counter);
  WL_METHOD(FrameStep);
}

WL_REGISTER(ScrollUV) {
  WL_FIELD(mat);
  WL_RUNTIME(offset);
}

WL_REGISTER(Boats) {
  WL_FIELD(waypoints);
  WL_FIELD(speed);
  WL_RUNTIME(currentWaypoint);
  WL_RUNTIME(counter);
  WL_RUNTIME(lookRotation);
}

WL_REGISTER(Balloons) {
  WL_FIELD(waypoints);
  WL_FIELD(speed);
  WL_RUNTIME(currentWaypoint);
}

WL_REGISTER(Rotator) {
  WL_FIELD(xRot);
  WL_FIELD(yRot);
  WL_FIELD(zRot);
  WL_RUNTIME(objs);
  WL_METHOD(DoThis);
}

// ---- WaterAnim2 ----

void WaterAnim2::Start() {
  if (Textures.empty() || fps <= 0) {
    Debug::LogWarning("WaterAnim2 on " + gameObject()->name() + ": needs textures and fps above 0; not animating");
    return;
  }
  if (NormalMapOn && NormalTextures.size() < Textures.size()) {
    Debug::LogWarning("WaterAnim2 on " + gameObject()->name() + ": fewer normal maps than textures; normal maps off");
    NormalMapOn = false;
  }
  // The timer finds FrameStep by its name, so the registration above must keep it. With fps 8 it
  // runs every 0.125 seconds.
  InvokeRepeating("FrameStep", 0.0f, 1.0f / static_cast<float>(fps));
}

void WaterAnim2::FrameStep() {
  ++counter;
  if (counter >= static_cast<int>(Textures.size())) counter = 0;
}

void WaterAnim2::Update() {
  if (counter < 0 || counter >= static_cast<int>(Textures.size())) return;
  auto* r = GetComponent<Renderer>();
  if (!r) return;
  Material* m = r->material();
  if (!m) return;
  Texture* t = Textures[static_cast<size_t>(counter)].get();
  // Comparing first means the material is written only when the frame has changed.
  if (m->mainTexture() != t) m->SetMainTexture(t);
  if (NormalMapOn) {
    Texture* n = NormalTextures[static_cast<size_t>(counter)].get();
    if (m->GetTexture("_BumpMap") != n) m->SetTexture("_BumpMap", n);
  }
}

// ---- ScrollUV ----

void ScrollUV::Update() {
  offset.x += Time::deltaTime();
  // Whole widths look the same: keep the number small so it never loses precision.
  if (offset.x >= 1.0f) offset.x -= std::floor(offset.x);
  if (Material* m = mat.get()) m->SetTextureOffset("_MainTex", offset);
}

// ---- Boats ----

namespace {
// A direction of no length has no heading, so points closer than about 0.0001 units give back
// `otherwise`, and the boat keeps the heading it had.
Quaternion LookFrom(const Vector3& from, const Vector3& to, const Quaternion& otherwise) {
  Vector3 d = to - from;
  return d.sqrMagnitude() > 1e-8f ? Quaternion::LookRotation(d) : otherwise;
}
}  // namespace

void Boats::Start() {
  counter = 0;
  Transform* route = waypoints.get();
  if (!route || route->childCount() == 0) {
    Debug::LogWarning("Boats on " + gameObject()->name() + ": the route has no points; the boat stays put");
    return;
  }
  currentWaypoint = route->GetChild(0);
  lookRotation = LookFrom(transform()->position(), currentWaypoint->position(), transform()->rotation());
}

void Boats::Update() {
  Transform* route = waypoints.get();
  Transform* target = currentWaypoint.get();
  if (!route || !target || route->childCount() == 0) return;
  Transform* t = transform();
  Vector3 p = Vector3::MoveTowards(t->position(), target->position(), speed * Time::deltaTime());
  t->SetPosition(p);
  // Per frame, not per second: a boat turns gently whatever the frame rate.
  t->SetRotation(Quaternion::RotateTowards(t->rotation(), lookRotation, 1.5f));
  // Arrival counts from one unit away. MoveTowards does not overshoot, so a fast boat cannot jump
  // past this zone. The remainder closes the loop: with 4 points, counter 3 is followed by 0, and
  // a route of one point keeps choosing that point.
  if (Vector3::Distance(p, target->position()) < 1.0f) {
    counter = (counter + 1) % route->childCount();
    currentWaypoint = route->GetChild(counter);
    lookRotation = LookFrom(p, currentWaypoint->position(), lookRotation);
  }
}

// ---- Balloons ----

void Balloons::ChooseWaypoint() {
  Transform* pts = waypoints.get();
  if (!pts || pts->childCount() == 0) return;
  // The upper bound is excluded, so the index is a valid child. The same point may come up twice
  // running; the balloon then chooses again on the next frame.
  currentWaypoint = pts->GetChild(Random::Range(0, pts->childCount()));
}

void Balloons::Start() {
  ChooseWaypoint();
  if (!currentWaypoint)
    Debug::LogWarning("Balloons on " + gameObject()->name() + ": no points to drift between; the balloon stays put");
}

void Balloons::Update() {
  Transform* target = currentWaypoint.get();
  if (!target) return;
  Transform* t = transform();
  Vector3 goal = target->position();
  Vector3 p = Vector3::MoveTowards(t->position(), goal, static_cast<float>(speed) * Time::deltaTime());
  t->SetPosition(p);
  // MoveTowards returns the goal itself once it is within one step, so this comparison does come
  // true.
  if (p == goal) ChooseWaypoint();
}

// ---- Rotator ----

void Rotator::Start() {
  objs.clear();
  Transform* t = transform();
  // With 4 children this takes 0 to 2. Writing i + 1 keeps the test right for no children too,
  // where the list stays empty.
  for (int i = 0; i + 1 < t->childCount(); ++i) objs.emplace_back(t->GetChild(i));
}

void Rotator::Update() {
  float dt = Time::deltaTime();
  Vector3 step{xRot * dt, yRot * dt, zRot * dt};
  for (const Ref<Transform>& r : objs)
    if (Transform* c = r.get()) c->Rotate(step, Space::Self);
}

void Rotator::DoThis() {
  // Nothing here is marked static: the renderer batches whatever has stood still, so only the
  // colliders change.
  Transform* t = transform();
  // This walks all the children, including the last one that objs leaves out; a child without a
  // box collider is passed over.
  for (int i = 0; i < t->childCount(); ++i)
    if (auto* box = t->GetChild(i)->gameObject()->GetComponent<BoxCollider>()) box->isTrigger = true;
}

}  // namespace wl
