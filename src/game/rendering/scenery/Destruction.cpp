/*
 * Breaks scenery in two separate ways. A destruction object already holds its chunks: a timer, a
 * click or a direct call leads to Break, which hides the whole object and throws the pieces, once
 * only. A DestructableObject is instead replaced by a broken copy when the player hits it, and
 * that copy is prepared in Awake where possible so that the hit only has to move it into place.
 */
#include "game/rendering/scenery/Destruction.h"

#include "game/progress/DatabaseManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderers.h"

namespace wl {

WL_REGISTER(destruction) {
  WL_FIELD(Chunks);
  WL_FIELD(HidingObjs);
  WL_FIELD(ExplosionForce);
  WL_FIELD(ChunksRotation);
  WL_FIELD(BreakByClick);
  WL_FIELD(DestroyAftertime);
  WL_FIELD(time);
  WL_FIELD(FX);
  WL_FIELD(AutoDestroy);
  WL_FIELD(AutoDestTime);
  WL_RUNTIME(broken);
  WL_METHOD(Break);
  WL_METHOD(OnClick);
}

WL_REGISTER(DestructableObject) {
  WL_FIELD(destructableObject);
  WL_FIELD(spareParent);
}

void destruction::Start() {
  if (AutoDestroy) Invoke("Break", AutoDestTime);
  if (auto* audio = GetComponent<AudioSource>()) audio->pitch = Random::Range(0.7f, 1.1f);
  for (const Ref<GameObject>& o : HidingObjs)
    if (GameObject* g = o.get()) g->SetActive(true);
}

void destruction::Update() {
  if (!BreakByClick || !Input::GetMouseButtonDown(0)) return;
  Camera* cam = Camera::main();
  if (!cam) return;
  // The pointer's ray through the scene: from the near plane to the far plane.
  Vector2 m = Input::mousePosition();
  Vector3 from = cam->ScreenToWorldPoint({m.x, m.y, cam->nearClipPlane});
  Vector3 to = cam->ScreenToWorldPoint({m.x, m.y, cam->farClipPlane});
  RaycastHit hit;
  Vector3 dir = to - from;
  // The direction is normalized, so the length is passed separately to end the ray at the far
  // plane.
  if (!Physics::Raycast(from, dir.normalized(), hit, dir.magnitude(), Physics::kAllLayers, true) || !hit.collider)
    return;
  Transform* t = hit.collider->transform();
  // A hit on a child's collider counts as a hit on this object.
  if (t == transform() || t->IsChildOf(transform())) OnClick();
}

void destruction::OnClick() {
  if (!BreakByClick) return;
  // Cleared first, so later clicks no longer cast rays from Update.
  BreakByClick = false;
  Break();
}

// The broken flag makes repeat calls harmless, whether they come from the timer, a click or
// elsewhere.
void destruction::Break() {
  if (broken) return;
  broken = true;
  CancelInvoke("Break");
  for (const Ref<GameObject>& o : HidingObjs)
    if (GameObject* g = o.get()) g->SetActive(false);
  if (GameObject* fx = FX.get()) fx->SetActive(true);
  if (auto* audio = GetComponent<AudioSource>()) audio->Play();
  // Only the renderer and collider go off; the object stays active because the sound plays from
  // it.
  if (auto* r = GetComponent<Renderer>()) r->SetEnabled(false);
  if (auto* c = GetComponent<Collider>()) c->SetEnabled(false);
  if (auto* body = GetComponent<Rigidbody>()) body->isKinematic = true;
  for (const Ref<GameObject>& o : Chunks) {
    GameObject* chunk = o.get();
    if (!chunk) continue;
    chunk->SetActive(true);
    auto* body = chunk->GetComponent<Rigidbody>();
    // A chunk without a Rigidbody is shown but not thrown.
    if (!body) continue;
    Transform* t = chunk->transform();
    // A positive ExplosionForce pushes each chunk backwards along its own forward axis.
    body->AddForce(t->forward() * -ExplosionForce);
    // Each axis draws its own random factor: with ChunksRotation 20 and a draw of 3, the torque is
    // -60 along forward.
    body->AddTorque(t->forward() * (-ChunksRotation * Random::Range(-5.0f, 5.0f)));
    body->AddTorque(t->right() * (-ChunksRotation * Random::Range(-5.0f, 5.0f)));
  }
  if (DestroyAftertime) Destroy(gameObject(), time);
}

void DestructableObject::Awake() {
  Transform* holder = spareParent.get();
  if (!destructableObject || spare_ || !holder) return;
  // The holder must be inactive to keep the copy dormant; under an active one it would appear
  // beside the intact prop.
  if (holder->gameObject()->activeInHierarchy()) {
    Debug::LogWarning("DestructableObject on " + gameObject()->name() +
                      ": spareParent is switched on; the broken copy is made at the hit instead");
    return;
  }
  spare_ = Instantiate(destructableObject, holder);
}

void DestructableObject::OnCollisionEnter(const Collision& collision) {
  DatabaseManager* db = DatabaseManager::instance.get();
  std::string_view playerTag = db ? std::string_view(db->PlayerString) : std::string_view("Player");
  // Destruction is deferred, so another contact can arrive after the first; the destroyRequested
  // check stops it from making a second copy.
  if (!collision.CompareTag(playerTag) || gameObject()->destroyRequested()) return;
  GameObject* copy = spare_.get();
  // Let go of the copy here, or OnDestroy would destroy it along with this prop.
  spare_.reset();
  if (copy) {
    // Out from under its hidden holder into the scene: that switches it on.
    copy->transform()->SetParent(nullptr);
    copy->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
  } else if (destructableObject) {
    // No spare was prepared, or it is gone, so the copy is made on the spot.
    copy = Instantiate(destructableObject, transform()->position(), transform()->rotation());
  }
  // The debris is removed after five seconds, while the intact prop goes without a delay.
  if (copy) Destroy(copy, 5.0f);
  Destroy(gameObject());
}

void DestructableObject::OnDestroy() {
  // A prop that goes unbroken takes its hidden copy with it (also when the holder is elsewhere).
  if (GameObject* s = spare_.get()) Destroy(s);
}

}  // namespace wl
