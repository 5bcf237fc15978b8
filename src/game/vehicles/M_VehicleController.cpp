#include "game/vehicles/M_VehicleController.h"

#include <cmath>

#include "packages/vehicles/VehicleControl.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/Time.h"
#include "platform/input/Bindings.h"
#include "platform/input/Input.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"

namespace wl {

WL_REGISTER(M_VehicleController) {
  WL_FIELD(vehicleControl);
  WL_FIELD(body);
  WL_FIELD(psCollision);
  WL_FIELD(coinParticle);
  WL_FIELD(hitMovePos);
  WL_FIELD(currentSteerInputUser);
  WL_RUNTIME(steerInputUser);
  WL_RUNTIME(isInCollisionState);
  WL_FIELD(wait);
  WL_FIELD(waitSpin);
  WL_METHOD(CarSteer);
  WL_METHOD(CarAccelForward);
  WL_METHOD(CarAccelBack);
}

namespace {
// The hull's height scale offsets through one bob: three steps up, six down, three up.
constexpr float kBob[12] = {0.005f,  0.010f,  0.015f,  0.010f,  0.005f,  0.0f,
                            -0.005f, -0.010f, -0.015f, -0.010f, -0.005f, 0.0f};
}  // namespace

void M_VehicleController::Start() {
  if (!vehicleControl) vehicleControl = GetComponent<VehicleControl>();
  relay_ = GetComponent<VehiclePhysicsController>();
  if (!body && transform()->childCount() > 0) body = transform()->GetChild(0);
  if (GameObject* c = coinParticle.get()) c->SetActive(false);
  started_ = true;
  if (Transform* b = body.get()) bodyScale_ = b->localScale();
  StartCoroutine(Bob());
}

void M_VehicleController::OnEnable() {
  // Routines end when the object is switched off (a pause): the bobbing starts again.
  if (started_) StartCoroutine(Bob());
}

void M_VehicleController::OnDisable() {
  if (VehicleControl* v = vehicleControl.get()) v->accelFwd = 0.0f;
  keysSteer_ = false;
  // A spin-out cut short must not leave the body frozen or the hull turned.
  if (isInCollisionState) EndSpin();
  if (Transform* b = body.get(); b && started_) b->SetLocalScale(bodyScale_);
}

void M_VehicleController::CarSteer(float amount) { steerInputUser = currentSteerInputUser * amount; }
void M_VehicleController::CarAccelForward(float amount) {
  if (VehicleControl* v = vehicleControl.get()) v->accelFwd = isInCollisionState ? 0.0f : amount;
}
void M_VehicleController::CarAccelBack(float amount) {
  if (VehicleControl* v = vehicleControl.get()) v->accelBack = isInCollisionState ? 0.0f : amount;
}

void M_VehicleController::Update() {
  // Slow motion on P; only between the two speeds, never out of a pause.
  if (Input::GetKeyDown(KeyCode::P)) {
    const float s = Time::timeScale();
    if (std::fabs(s - 1.0f) < 1e-3f || std::fabs(s - 0.7f) < 1e-3f) Time::SetTimeScale(1.7f - s);
  }
  // The steering keys as the player bound them.
  if (Bindings::KeyDown(Action::SteerLeft)) steerInputUser = -currentSteerInputUser;
  if (Bindings::KeyUp(Action::SteerLeft)) steerInputUser = 0.0f;
  if (Bindings::KeyDown(Action::SteerRight)) steerInputUser = currentSteerInputUser;
  if (Bindings::KeyUp(Action::SteerRight)) steerInputUser = 0.0f;
  // While a steering key is held the rule above owns the steering: the relayed axis would read
  // both keys as straight ahead.
  keysSteer_ = Bindings::KeyHeld(Action::SteerLeft) || Bindings::KeyHeld(Action::SteerRight);
  if (VehicleControl* v = vehicleControl.get()) v->steerAmount = steerInputUser;
}

void M_VehicleController::FixedUpdate() {
  // The player's input reaches the race's controller; hand it on to the physics component.
  VehiclePhysicsController* pc = relay_.get();
  if (!pc || pc->drivesHull) return;
  const float throttle = std::isfinite(pc->throttleInput) ? pc->throttleInput : 0.0f;
  const float brake = std::isfinite(pc->brakeInput) ? pc->brakeInput : 0.0f;
  if (!keysSteer_) CarSteer(std::isfinite(pc->steerInput) ? pc->steerInput : 0.0f);
  CarAccelForward(throttle > 0.0f ? throttle : 0.0f);
  // Braking while moving forwards is a reverse request, which the physics component turns into braking.
  CarAccelBack(throttle < 0.0f ? throttle : (brake > 0.0f ? -brake : 0.0f));
  if (VehicleControl* v = vehicleControl.get()) v->steerAmount = steerInputUser;
}

void M_VehicleController::OnCollisionEnter(const Collision& c) {
  const std::string& tag = c.tag();
  if (tag != roadTag && tag != grassTag && tag != sandTag && tag != snowTag) {
    if (ParticleSystem* ps = psCollision.get()) {
      if (c.contactCount() > 0) ps->transform()->SetPosition(c.GetContact(0).point);
      ps->Play();
    }
  }
  VehicleControl* v = vehicleControl.get();
  if (v && v->speed > kSpinSpeed && !isInCollisionState && (tag == leftHurdleTag || tag == rightHurdleTag))
    StartCoroutine(Spin(tag == rightHurdleTag));
}

Routine M_VehicleController::Bob() {
  Transform* b = body.get();
  if (!b) co_return;
  b->SetLocalScale(bodyScale_);
  while (true) {
    const Vector3 start = b->localScale();
    for (float dy : kBob) {
      co_await WaitForSeconds(wait);
      if (!(b = body.get())) co_return;
      b->SetLocalScale({start.x, start.y + dy, start.z});
    }
    ++bobCycles_;
  }
}

Routine M_VehicleController::Spin(bool right) {
  isInCollisionState = true;
  VehicleControl* v = vehicleControl.get();
  Rigidbody* rb = v ? v->myRigidbody.get() : nullptr;
  if (rb) rb->isKinematic = true;
  if (Transform* b = body.get()) spinStartEuler_ = b->eulerAngles();
  Transform* target = hitMovePos.get();
  if (target) {
    target->SetLocalPosition({right ? -10.0f : 10.0f, 0.0f, 10.0f});
    target->SetParent(nullptr, true);
  }
  Vector3 euler = spinStartEuler_;
  for (int i = 0; i < kSpinSteps; ++i) {
    co_await WaitForSeconds(waitSpin);
    if (target)
      transform()->SetPosition(Vector3::MoveTowards(transform()->position(), target->position(), kSpinStepMove));
    euler.y += right ? kSpinStepDegrees : -kSpinStepDegrees;
    if (Transform* b = body.get()) b->SetEulerAngles(euler);
  }
  EndSpin();
}

void M_VehicleController::EndSpin() {
  if (Transform* target = hitMovePos.get()) target->SetParent(transform(), true);
  VehicleControl* v = vehicleControl.get();
  if (Rigidbody* rb = v ? v->myRigidbody.get() : nullptr) rb->isKinematic = false;
  if (Transform* b = body.get()) b->SetEulerAngles(spinStartEuler_);
  isInCollisionState = false;
}

}  // namespace wl
