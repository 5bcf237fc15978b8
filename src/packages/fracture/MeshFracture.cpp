/*
 * Breaks an object into a grid of box pieces that are moved by script instead of by physics
 * bodies. Prepare fills a pool of hidden pieces; Shatter measures the target, hides it, then
 * places, launches and shows one piece per grid cell, making new ones where the pool has none.
 * From then on FracturePiece::Update moves each piece until its time runs out, and hides it if
 * pooled or destroys it otherwise. Shatter is static and also works on targets without a
 * MeshFracture.
 */
#include "packages/fracture/MeshFracture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"

namespace wl {

WL_REGISTER(FracturePiece) {
  WL_RUNTIME(velocity);
  WL_RUNTIME(spinAxis);
  WL_RUNTIME(spinSpeed);
  WL_RUNTIME(timeLeft);
}

WL_REGISTER(MeshFracture) {
  WL_FIELD(piecesPerSide);
  WL_FIELD(pieceTemplate);
  WL_FIELD(explosionSpeed);
  WL_FIELD(spin);
  WL_FIELD(lifetime);
  WL_FIELD(mass);
  WL_FIELD(pieceLayer);
}

void FracturePiece::Update() {
  const float dt = Time::deltaTime();
  // With no time passing, a piece neither moves nor ages.
  if (dt <= 0) return;
  timeLeft -= dt;
  if (timeLeft <= 0) {
    if (pooled)
      gameObject()->SetActive(false);
    else
      Destroy(gameObject());
    return;
  }
  Transform* t = transform();
  float water = 0;
  // The exponential blend pulls the velocity toward 1.5 units/s downward at a pace that does not
  // depend on the frame rate: after 0.25 s about 37% of the old velocity is left.
  if (Physics::WaterLevel(water) && t->position().y < water) {
    // Under the surface: the water soon takes the speed out of it and it drifts down.
    velocity = velocity * std::exp(-4.0f * dt) + Vector3{0, -1.5f, 0} * (1.0f - std::exp(-4.0f * dt));
  } else {
    velocity += Physics::gravity() * dt;
  }
  t->SetPosition(t->position() + velocity * dt);
  if (spinSpeed != 0) t->Rotate(spinAxis, spinSpeed * dt, Space::World);
}

namespace {

// The box the object fills: its colliders' bounds, or its transform's scale around it.
void Bounds(GameObject* target, Vector3& mn, Vector3& mx) {
  bool any = false;
  target->ForEachComponentInChildren<Collider>([&](Collider* c) {
    Vector3 a, b;
    c->GetWorldBounds(a, b);
    // The first collider sets the box outright, so the caller's starting values never get merged
    // into it.
    if (!any) {
      mn = a;
      mx = b;
      any = true;
    } else {
      mn = {std::min(mn.x, a.x), std::min(mn.y, a.y), std::min(mn.z, a.z)};
      mx = {std::max(mx.x, b.x), std::max(mx.y, b.y), std::max(mx.z, b.z)};
    }
  });
  if (!any) {
    // A mirrored object has a negative scale; without the absolute values its minimum and maximum
    // would swap.
    const Vector3 half = target->transform()->lossyScale() * 0.5f;
    const Vector3 p = target->transform()->position();
    mn = p - Vector3{std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    mx = p + Vector3{std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
  }
}

struct Settings {
  int k = 2, layer = -1;
  float speed = 12.0f, spin = 6.0f, lifetime = 3.0f;
};

}  // namespace

// The clamp bounds the cost, since the count grows with the cube: 2 per side makes 8 pieces, the
// limit of 5 makes 125. Shatter applies the same clamp, so the pool matches the grid.
int MeshFracture::Pieces() const {
  const int k = std::clamp(piecesPerSide, 1, 5);
  return k * k * k;
}

namespace {

GameObject* MakePiece(const Prefab& look, const std::string& name, int layer) {
  GameObject* piece = look ? Instantiate(look) : GameObject::Create(name);
  if (!piece) return nullptr;
  piece->SetName(name);
  piece->SetLayer(layer);
  // Whatever the look brought, a piece touches nothing: it is only seen.
  std::vector<Collider*> colliders;
  piece->GetComponentsInChildren(colliders, true);
  for (Collider* c : colliders) c->SetEnabled(false);
  if (auto* rb = piece->GetComponent<Rigidbody>()) rb->SetEnabled(false);
  // Shatter and Prepare use this component without a null check, so it is added when the template
  // lacks one.
  if (!piece->GetComponent<FracturePiece>()) piece->AddComponent<FracturePiece>();
  return piece;
}

}  // namespace

void MeshFracture::Prepare() {
  // A scene-supplied layer outside 0..31 would select no mask bit: the object's own then.
  const int layer = pieceLayer >= 0 && pieceLayer <= 31 ? pieceLayer : gameObject()->layer();
  const std::string name = gameObject()->name() + " piece";
  const int n = Pieces();
  pool_.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    GameObject* piece = MakePiece(pieceTemplate, name, layer);
    if (!piece) break;
    piece->SetActive(false);
    piece->GetComponent<FracturePiece>()->pooled = true;
    pool_.emplace_back(piece);
  }
}

// The pieces are not parented to this object here, so the pool destroys them itself, including
// those still flying.
void MeshFracture::OnDestroy() {
  for (auto& p : pool_)
    if (GameObject* g = p.get()) Destroy(g);
  pool_.clear();
}

int MeshFracture::Shatter(GameObject* target) {
  // Hiding the target makes this test fail next time, so two hits in a row throw the pieces only
  // once.
  if (!target || target->destroyRequested() || !target->activeInHierarchy()) return 0;
  // The defaults are those of a MeshFracture as it is declared.
  Settings s;
  MeshFracture* own = target->GetComponent<MeshFracture>();
  if (own) {
    s.k = own->piecesPerSide;
    s.speed = own->explosionSpeed;
    s.spin = own->spin;
    s.lifetime = own->lifetime;
    s.layer = own->pieceLayer;
  }
  s.k = std::clamp(s.k, 1, 5);
  s.lifetime = std::max(s.lifetime, 0.0f);
  if (s.layer < 0 || s.layer > 31) s.layer = target->layer();
  const Rigidbody* rb = target->GetComponent<Rigidbody>();
  const Vector3 inherited = rb ? rb->velocity() : Vector3::zero();

  Vector3 mn, mx;
  Bounds(target, mn, mx);
  const Vector3 size = mx - mn;
  // A box of 2 x 1 x 4 with k = 2 gives cells of 1 x 0.5 x 2. The half offsets below put each
  // piece at the middle of its cell, here 0.5 and 1.5 along x.
  const Vector3 cell = size / static_cast<float>(s.k);
  const Vector3 middle = (mn + mx) * 0.5f;
  // Hidden first, so its own colliders are gone before the pieces fly.
  target->SetActive(false);

  int made = 0;
  for (int ix = 0; ix < s.k; ++ix)
    for (int iy = 0; iy < s.k; ++iy)
      for (int iz = 0; iz < s.k; ++iz) {
        const Vector3 at = mn + Vector3::Scale(cell, {ix + 0.5f, iy + 0.5f, iz + 0.5f});
        GameObject* piece = nullptr;
        // The count of pieces made doubles as the pool index. A piece made fresh below keeps
        // pooled false and is therefore destroyed at the end of its life.
        if (own && static_cast<size_t>(made) < own->pool_.size()) piece = own->pool_[static_cast<size_t>(made)].get();
        if (!piece) piece = MakePiece(own ? own->pieceTemplate : Prefab{}, target->name() + " piece", s.layer);
        if (!piece) continue;
        piece->transform()->SetPositionAndRotation(at, Quaternion::identity());
        // Slightly smaller than the cell, which leaves gaps between neighbouring pieces.
        piece->transform()->SetLocalScale(cell * 0.9f);
        auto* fp = piece->GetComponent<FracturePiece>();
        Vector3 out = at - middle;
        // Lower pieces are not thrown downward, and all get an upward share. With a height of 2
        // and k = 2, the offsets -0.5 and 0.5 become 1 and 1.5. The share is at least 0.25, so the
        // direction has a length even when k = 1 puts the piece exactly at the middle.
        out.y = std::max(out.y, 0.0f) + 0.5f * std::max(size.y, 0.5f);
        const float jitter = Random::Range(0.75f, 1.25f);
        fp->velocity = inherited + out.normalized() * (s.speed * jitter);
        const Vector3 axis{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
        // A random vector close to zero has no usable direction, so up stands in for it.
        fp->spinAxis = axis.sqrMagnitude() > 1e-6f ? axis.normalized() : Vector3::up();
        // Converts radians to degrees: the default spin of 6 gives up to about 344 degrees per
        // second.
        fp->spinSpeed = s.spin * Random::value() * 57.29578f;
        fp->timeLeft = s.lifetime;
        // Shown only after its motion and lifetime are set, so a reused piece does not start with
        // values from its last flight.
        piece->SetActive(true);
        ++made;
      }
  return made;
}

}  // namespace wl
