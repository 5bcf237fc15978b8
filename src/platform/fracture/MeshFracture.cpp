/*
 * Replaces an object with a grid of rigid pieces thrown away from its middle. Settings, mass and
 * velocity are read and the box is measured while the target is still active; then it is hidden
 * and one body is placed in each cell. Nothing is kept between calls, as each piece is given its
 * own timed destruction.
 */
#include "platform/fracture/MeshFracture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace wl {

WL_REGISTER(MeshFracture) {
  r.Field("piecesPerSide", &MeshFracture::piecesPerSide);
  r.Field("pieceTemplate", &MeshFracture::pieceTemplate);
  r.Field("explosionSpeed", &MeshFracture::explosionSpeed);
  r.Field("spin", &MeshFracture::spin);
  r.Field("lifetime", &MeshFracture::lifetime);
  r.Field("mass", &MeshFracture::mass);
  r.Field("pieceLayer", &MeshFracture::pieceLayer);
}

namespace {

// The box the object fills: its colliders' bounds, or its transform's scale around it.
void Bounds(GameObject* target, Vector3& mn, Vector3& mx) {
  std::vector<Collider*> colliders;
  target->GetComponentsInChildren(colliders);
  bool any = false;
  for (Collider* c : colliders) {
    Vector3 a, b;
    c->GetWorldBounds(a, b);
    if (!any) {
      mn = a;
      mx = b;
      any = true;
    } else {
      mn = {std::min(mn.x, a.x), std::min(mn.y, a.y), std::min(mn.z, a.z)};
      mx = {std::max(mx.x, b.x), std::max(mx.y, b.y), std::max(mx.z, b.z)};
    }
  }
  // Without colliders the box is the scale centred on the position, ignoring rotation. A mirrored
  // object has a negative scale, and fabs keeps mn below mx: scale x of -2 at x 0 gives -1 to 1.
  if (!any) {
    const Vector3 half = target->transform()->lossyScale() * 0.5f;
    const Vector3 p = target->transform()->position();
    mn = p - Vector3{std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    mx = p + Vector3{std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
  }
}

}  // namespace

int MeshFracture::Shatter(GameObject* target) {
  // Hiding the target makes a second call return 0, so two hits on one object give one set of
  // pieces.
  if (!target || target->destroyRequested() || !target->activeInHierarchy()) return 0;
  // The defaults are those of a MeshFracture as it is declared.
  int k = 2, layer = -1;
  Prefab look;
  float speed = 12.0f, spin = 6.0f, lifetime = 3.0f, total = 1.0f;
  if (const MeshFracture* s = target->GetComponent<MeshFracture>()) {
    k = s->piecesPerSide;
    look = s->pieceTemplate;
    speed = s->explosionSpeed;
    spin = s->spin;
    lifetime = s->lifetime;
    total = s->mass;
    layer = s->pieceLayer;
  }
  // At most 5 per side, which bounds one call to 125 pieces.
  k = std::clamp(k, 1, 5);
  lifetime = std::max(lifetime, 0.0f);
  if (layer < 0) layer = target->layer();
  const Rigidbody* rb = target->GetComponent<Rigidbody>();
  // A rigid body's mass wins over the component's mass field.
  if (rb) total = rb->mass;
  const Vector3 inherited = rb ? rb->velocity() : Vector3::zero();

  Vector3 mn, mx;
  Bounds(target, mn, mx);
  const Vector3 size = mx - mn;
  const Vector3 cell = size / static_cast<float>(k);
  const Vector3 middle = (mn + mx) * 0.5f;
  const std::string name = target->name();
  // Hidden first, so its own colliders are gone before the pieces arrive.
  target->SetActive(false);

  int made = 0;
  for (int ix = 0; ix < k; ++ix)
    for (int iy = 0; iy < k; ++iy)
      for (int iz = 0; iz < k; ++iz) {
        // Cell centres: with a side of 2 and k of 2 they lie 0.5 and 1.5 from mn.
        const Vector3 at = mn + Vector3::Scale(cell, {ix + 0.5f, iy + 0.5f, iz + 0.5f});
        GameObject* piece = look ? Instantiate(look, at, Quaternion::identity()) : GameObject::Create(name + " piece");
        if (!piece) continue;
        piece->SetName(name + " piece");
        piece->SetLayer(layer);
        piece->transform()->SetPositionAndRotation(at, Quaternion::identity());
        // A tenth of each cell is left free, so unit cubes do not start in contact.
        piece->transform()->SetLocalScale(cell * 0.9f);
        if (!piece->GetComponent<Collider>()) piece->AddComponent<BoxCollider>();
        auto* body = piece->GetComponent<Rigidbody>();
        if (!body) body = piece->AddComponent<Rigidbody>();
        // Equal shares, 0.125 each for mass 1 and k of 2; the floor keeps a zero total from giving
        // a massless body.
        body->mass = std::max(total / static_cast<float>(k * k * k), 1e-3f);
        Vector3 out = at - middle;
        // The lift is at least 0.25, so even a single piece, whose offset from the middle is zero,
        // has a direction to normalize: straight up.
        out.y = std::max(out.y, 0.0f) + 0.5f * std::max(size.y, 0.5f);
        const float jitter = Random::Range(0.75f, 1.25f);
        body->SetVelocity(inherited + out.normalized() * (speed * jitter));
        const Vector3 axis{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
        body->SetAngularVelocity(axis.normalized() * (spin * Random::value()));
        Destroy(piece, lifetime);
        ++made;
      }
  return made;
}

}  // namespace wl
