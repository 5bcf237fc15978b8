#include "game/vehicles/JetSkiBody.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "packages/vehicles/VehicleControl.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/Time.h"
#include "platform/physics/Water.h"
#include "platform/physics/Waves.h"
#include "platform/render/Renderers.h"

namespace wl {

WL_REGISTER(JetSkiBody) {
  WL_FIELD(length);
  WL_FIELD(width);
  WL_FIELD(keelY);
  WL_FIELD(gunwaleY);
  WL_FIELD(bow);
  WL_FIELD(hood);
  WL_FIELD(deadrise);
  WL_FIELD(footwellDepth);
  WL_FIELD(seatFront);
  WL_FIELD(seatBack);
  WL_FIELD(seatWidth);
  WL_FIELD(seatTop);
  WL_FIELD(decal);
  WL_FIELD(hullColor);
  WL_FIELD(deckColor);
  WL_FIELD(trimColor);
  WL_FIELD(seatColor);
  WL_FIELD(bottomColor);
  WL_FIELD(material);
  WL_FIELD(handlebar);
  WL_FIELD(barWidth);
  WL_FIELD(steerAngle);
  WL_FIELD(rideWaves);
  WL_FIELD(waveTilt);
}

namespace {

float Smooth(float a, float b, float x) {
  float t = Mathf::Clamp01((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}

struct Builder {
  std::unique_ptr<Mesh> m = std::make_unique<Mesh>();
  uint32_t Vert(const Vector3& p, const Vector3& n, const Color& c) {
    m->vertices.push_back(p);
    m->normals.push_back(n);
    m->uv.push_back({p.x, p.z});
    m->colors.push_back(c);
    return static_cast<uint32_t>(m->vertices.size() - 1);
  }
  // A triangle wound to face along `out`.
  void Tri(uint32_t a, uint32_t b, uint32_t c, const Vector3& out) {
    const auto& v = m->vertices;
    Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
    if (face.sqrMagnitude() < 1e-14f) return;
    if (Vector3::Dot(face, out) < 0) std::swap(b, c);
    m->triangles.insert(m->triangles.end(), {a, b, c});
  }
  // A quad with its own vertices, so a decal edge is crisp, and the surface's smooth normals.
  void Patch(const Vector3 p[4], const Vector3 n[4], const Color& c) {
    uint32_t i[4];
    for (int k = 0; k < 4; ++k) i[k] = Vert(p[k], n[k], c);
    Vector3 out = n[0] + n[1] + n[2] + n[3];
    Tri(i[0], i[1], i[2], out);
    Tri(i[0], i[2], i[3], out);
  }
  // A closed tube from a to b (a bar or a grip).
  void Tube(const Vector3& a, const Vector3& b, float r, int sides, const Color& c) {
    Vector3 axis = (b - a).normalized();
    Vector3 u = std::fabs(axis.y) < 0.9f ? Vector3::Cross(axis, Vector3::up()).normalized()
                                         : Vector3::Cross(axis, Vector3::right()).normalized();
    Vector3 w = Vector3::Cross(axis, u);
    uint32_t first = static_cast<uint32_t>(m->vertices.size());
    for (int s = 0; s <= sides; ++s) {
      float ang = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(sides);
      Vector3 n = u * std::cos(ang) + w * std::sin(ang);
      Vert(a + n * r, n, c);
      Vert(b + n * r, n, c);
    }
    for (int s = 0; s < sides; ++s) {
      uint32_t i = first + 2 * static_cast<uint32_t>(s);
      Vector3 out = m->normals[i] + m->normals[i + 2];
      Tri(i, i + 1, i + 3, out);
      Tri(i, i + 3, i + 2, out);
    }
    for (int end = 0; end < 2; ++end) {
      Vector3 n = end ? axis : -axis;
      uint32_t centre = Vert(end ? b : a, n, c);
      uint32_t ring = static_cast<uint32_t>(m->vertices.size());
      for (int s = 0; s <= sides; ++s) {
        const Vector3 p = m->vertices[first + 2 * s + end];  // a copy: Vert may grow the vector
        Vert(p, n, c);
      }
      for (int s = 0; s < sides; ++s) Tri(centre, ring + s, ring + s + 1, n);
    }
  }
  std::unique_ptr<Mesh> Done() {
    m->RecalculateBounds();
    return std::move(m);
  }
};

constexpr int kStations = 18;
constexpr int kHalf = 12;               // points of one side's cross-section, keel to crown
constexpr int kRing = 2 * (kHalf - 1);  // the whole section, both sides

}  // namespace

float JetSkiBody::DeckY(float z) const {
  const float t = Mathf::Clamp01((z + length * 0.5f) / length);
  // Low boarding deck at the stern, the seat's tunnel amidships, the hood before the bars,
  // falling to the bow's point.
  const float sheer = gunwaleY + 0.06f * t;
  const float tunnel = 0.08f * Smooth(0.04f, 0.16f, t);
  const float hoodStart = (seatFront + length * 0.5f) / length - 0.01f;
  const float hoodBump = hood * Smooth(hoodStart, hoodStart + 0.16f, t) * (1.0f - Smooth(0.82f, 1.0f, t));
  return sheer + 0.03f + tunnel + hoodBump;
}

Mesh* JetSkiBody::BuildHull() {
  Builder b;
  const float hw = width * 0.5f;
  const float bowStart = 1.0f - Mathf::Clamp(bow, 0.15f, 0.8f);
  Vector3 P[kStations + 1][kRing];
  float ts[kStations + 1];
  for (int k = 0; k <= kStations; ++k) {
    // Stations crowd towards the bow, where the shape changes fastest.
    float s = static_cast<float>(k) / kStations;
    float t = s < 0.5f ? s * 1.1f : 0.55f + (s - 0.5f) * 0.9f;
    t = Mathf::Clamp01(t);
    ts[k] = t;
    const float z = -length * 0.5f + length * t;
    float u = Mathf::Clamp01((t - bowStart) / (1.0f - bowStart));
    float wf = std::pow(std::max(0.0f, 1.0f - u * u), 0.65f) * (0.9f + 0.1f * Smooth(0.0f, 0.3f, t));
    const float w = hw * wf;
    const float keel = keelY + (gunwaleY - keelY) * 0.55f * u * u;
    const float gun = gunwaleY + 0.06f * t;
    const float crown = std::max(DeckY(z), gun + 0.01f);
    const float rim = gun + 0.04f;
    // Footwells between the seat's tunnel and the rim, over the seat's length.
    const float wellT0 = (seatBack + length * 0.5f) / length - 0.06f,
                wellT1 = (seatFront + length * 0.5f) / length + 0.1f;
    const float well = footwellDepth * Smooth(wellT0, wellT0 + 0.05f, t) * (1.0f - Smooth(wellT1 - 0.05f, wellT1, t));
    auto deckAt = [&](float x) {
      float f = w > 1e-4f ? Mathf::Clamp01(x / (0.88f * w)) : 1.0f;
      return crown + (rim - crown) * f * f;
    };
    const float chine = keel + deadrise * 0.85f * w;
    const float side = chine + (gun - chine) * 0.4f;
    const float xs[kHalf] = {0,         0.45f * w, 0.85f * w, w,         w,        0.97f * w,
                             0.88f * w, 0.82f * w, 0.45f * w, 0.38f * w, 0.2f * w, 0};
    const float ys[kHalf] = {keel,
                             keel + deadrise * 0.45f * w,
                             chine,
                             side,
                             side + (gun - side) * 0.55f,
                             gun,
                             rim,
                             deckAt(0.82f * w) - well,
                             deckAt(0.45f * w) - well,
                             deckAt(0.38f * w),
                             deckAt(0.2f * w),
                             crown};
    for (int j = 0; j < kHalf; ++j) P[k][j] = {xs[j], ys[j], z};
    for (int j = kHalf; j < kRing; ++j) {
      const Vector3& m = P[k][kRing - j];
      P[k][j] = {-m.x, m.y, z};
    }
  }
  // Smooth normals from the surface's two directions, pointing away from the hull's middle.
  Vector3 N[kStations + 1][kRing];
  for (int k = 0; k <= kStations; ++k)
    for (int j = 0; j < kRing; ++j) {
      const Vector3 along = P[std::min(k + 1, kStations)][j] - P[std::max(k - 1, 0)][j];
      const Vector3 around = P[k][(j + 1) % kRing] - P[k][(j + kRing - 1) % kRing];
      Vector3 n = Vector3::Cross(along, around);
      const Vector3 mid{0, (keelY + gunwaleY) * 0.5f, P[k][j].z};
      Vector3 out = P[k][j] - mid;
      if (n.sqrMagnitude() < 1e-12f) n = out;
      if (Vector3::Dot(n, out) < 0) n = -n;
      if (k == kStations) n = n.normalized() + Vector3(0, 0, 0.6f);
      N[k][j] = n.normalized();
    }
  const Color rubrail{0.12f, 0.12f, 0.13f};
  const Color mat{0.1f, 0.1f, 0.11f};
  const float seatT0 = (seatBack + length * 0.5f) / length, seatT1 = (seatFront + length * 0.5f) / length;
  for (int k = 0; k < kStations; ++k) {
    const float t = 0.5f * (ts[k] + ts[k + 1]);
    for (int j = 0; j < kRing; ++j) {
      const int seg = j < kHalf - 1 ? j : kRing - 1 - j;  // the same band on both sides
      Color c = deckColor;
      switch (seg) {
        case 0:
        case 1: c = bottomColor; break;
        case 2: c = hullColor; break;
        case 3: c = hullColor; break;
        case 4: c = rubrail; break;
        case 5: c = deckColor; break;
        case 6:
        case 7: c = (t > seatT0 - 0.04f && t < seatT1 + 0.06f) ? mat : deckColor; break;
        default: c = deckColor; break;
      }
      // Decals.
      switch (decal) {
        case 0:  // a long stripe along the upper side
          if (seg == 3 && t > 0.08f && t < 0.9f) c = trimColor;
          break;
        case 1:  // a zigzag along the side
          if ((seg == 2 && k % 4 < 2) || (seg == 3 && k % 4 >= 2)) c = t > 0.1f && t < 0.92f ? trimColor : c;
          break;
        case 2:  // two-tone: the deck in the trim colour, the sides in the hull's
          if (seg >= 5 && seg != 6 && seg != 7) c = trimColor;
          if (seg == 6 || seg == 7) c = c == mat ? mat : trimColor;
          break;
        default:  // a flash over the bow and a stripe over the hood
          if ((seg == 2 || seg == 3) && t > 0.62f) c = trimColor;
          if (seg == 10 && t > 0.5f) c = trimColor;
          break;
      }
      const int j1 = (j + 1) % kRing;
      const Vector3 p[4] = {P[k][j], P[k + 1][j], P[k + 1][j1], P[k][j1]};
      const Vector3 n[4] = {N[k][j], N[k + 1][j], N[k + 1][j1], N[k][j1]};
      b.Patch(p, n, c);
    }
  }
  // The transom, with the jet's nozzle below it.
  {
    Vector3 centre{0, 0, 0};
    for (int j = 0; j < kRing; ++j) centre = centre + P[0][j];
    centre = centre * (1.0f / kRing);
    const Vector3 back{0, 0, -1};
    uint32_t c = b.Vert(centre, back, bottomColor);
    uint32_t first = static_cast<uint32_t>(b.m->vertices.size());
    for (int j = 0; j < kRing; ++j) b.Vert(P[0][j], back, bottomColor);
    for (int j = 0; j < kRing; ++j) b.Tri(c, first + j, first + (j + 1) % kRing, back);
    const float nozzleY = keelY + 0.12f;
    b.Tube({0, nozzleY, -length * 0.5f + 0.05f}, {0, nozzleY, -length * 0.5f - 0.12f}, 0.08f, 8, rubrail);
  }
  // The seat: a padded loft over the tunnel with trim piping low on its sides.
  {
    constexpr int kSeat = 6, kAround = 12;
    Vector3 S[kSeat + 1][kAround];
    Vector3 SN[kSeat + 1][kAround];
    for (int k = 0; k <= kSeat; ++k) {
      const float s = static_cast<float>(k) / kSeat;
      const float z = seatBack + (seatFront - seatBack) * s;
      const float base = DeckY(z) - 0.02f;
      // Rounded ends, a little narrower at the front, the top sloping up at the back.
      const float endRound = std::sqrt(std::max(0.0f, 1.0f - std::pow(std::fabs(2.0f * s - 1.0f), 6.0f)));
      const float hwS = seatWidth * 0.5f * (1.0f - 0.25f * s) * (0.35f + 0.65f * endRound);
      const float top = base + (seatTop - base) * (0.55f + 0.45f * endRound) + 0.03f * (1.0f - s);
      for (int a = 0; a < kAround; ++a) {
        const float ang = 2.0f * Mathf::PI * static_cast<float>(a) / kAround;
        const float cx = std::cos(ang), sy = std::sin(ang);
        // A superellipse: flat sides and top, rounded corners.
        const float ex = std::copysign(std::pow(std::fabs(cx), 0.5f), cx);
        const float ey = std::copysign(std::pow(std::fabs(sy), 0.5f), sy);
        const float midY = 0.5f * (base + top), halfY = 0.5f * (top - base);
        S[k][a] = {hwS * ex, midY + halfY * ey, z};
        SN[k][a] = Vector3(cx / std::max(hwS, 1e-3f), sy / std::max(halfY, 1e-3f), 0).normalized();
      }
    }
    for (int k = 0; k <= kSeat; ++k)
      for (int a = 0; a < kAround; ++a) {
        const Vector3 along = S[std::min(k + 1, kSeat)][a] - S[std::max(k - 1, 0)][a];
        const Vector3 around = S[k][(a + 1) % kAround] - S[k][(a + kAround - 1) % kAround];
        Vector3 n = Vector3::Cross(along, around);
        if (Vector3::Dot(n, SN[k][a]) < 0) n = -n;
        if (n.sqrMagnitude() > 1e-12f) SN[k][a] = n.normalized();
      }
    for (int k = 0; k < kSeat; ++k)
      for (int a = 0; a < kAround; ++a) {
        const int a1 = (a + 1) % kAround;
        const bool piping = a == 7 || a == 10;  // just below the corners of the top
        const Vector3 p[4] = {S[k][a], S[k + 1][a], S[k + 1][a1], S[k][a1]};
        const Vector3 n[4] = {SN[k][a], SN[k + 1][a], SN[k + 1][a1], SN[k][a1]};
        b.Patch(p, n, piping ? trimColor : seatColor);
      }
    for (int end = 0; end < 2; ++end) {
      const int k = end ? kSeat : 0;
      Vector3 centre{0, 0, 0};
      for (int a = 0; a < kAround; ++a) centre = centre + S[k][a];
      centre = centre * (1.0f / kAround);
      const Vector3 n{0, 0, end ? 1.0f : -1.0f};
      uint32_t c = b.Vert(centre, n, seatColor);
      uint32_t first = static_cast<uint32_t>(b.m->vertices.size());
      for (int a = 0; a < kAround; ++a) b.Vert(S[k][a], n, seatColor);
      for (int a = 0; a < kAround; ++a) b.Tri(c, first + a, first + (a + 1) % kAround, n);
    }
  }
  hull_ = b.Done();
  hull_->SetName(gameObject()->name() + " hull");
  return hull_.get();
}

Mesh* JetSkiBody::BuildBar() {
  Builder b;
  const Color metal{0.62f, 0.64f, 0.67f};
  const Color grip{0.08f, 0.08f, 0.08f};
  const float h = barWidth * 0.5f;
  // Bar with a slight rise to the grips, the steering post under its middle, grips at the ends.
  b.Tube({-h + 0.1f, 0.02f, 0}, {0, 0, 0}, 0.02f, 8, metal);
  b.Tube({0, 0, 0}, {h - 0.1f, 0.02f, 0}, 0.02f, 8, metal);
  // The steering column down to the hood, thick as a real one's cover.
  b.Tube({0, 0.01f, 0.0f}, {0, -postLength_, 0.12f}, 0.055f, 8, trimColor);
  b.Tube({-h - 0.02f, 0.02f, 0}, {-h + 0.12f, 0.02f, 0}, 0.034f, 8, grip);
  b.Tube({h - 0.12f, 0.02f, 0}, {h + 0.02f, 0.02f, 0}, 0.034f, 8, grip);
  bar_ = b.Done();
  bar_->SetName(gameObject()->name() + " handlebar");
  return bar_.get();
}

void JetSkiBody::Awake() {
  if (built_) return;
  built_ = true;
  // Numbers a template got wrong still make a ski: a sensible size, the seat on the hull, the
  // deck above the keel.
  length = Mathf::Clamp(std::isfinite(length) ? length : 2.6f, 0.8f, 8.0f);
  width = Mathf::Clamp(std::isfinite(width) ? width : 1.0f, 0.3f, 3.0f);
  if (!std::isfinite(keelY)) keelY = -0.25f;
  if (!std::isfinite(gunwaleY) || gunwaleY < keelY + 0.1f) gunwaleY = keelY + 0.1f;
  auto within = [](float& v, float lo, float hi, float fallback) {
    v = std::isfinite(v) ? Mathf::Clamp(v, lo, hi) : fallback;
  };
  within(bow, 0.15f, 0.8f, 0.5f);
  within(hood, 0.0f, 1.0f, 0.28f);
  within(deadrise, 0.0f, 2.0f, 0.45f);
  within(footwellDepth, 0.0f, 0.5f, 0.1f);
  within(seatBack, -length * 0.5f, length * 0.4f, -length * 0.3f);
  within(seatFront, seatBack + 0.1f, length * 0.45f, seatBack + 0.9f);
  within(seatWidth, 0.1f, width, 0.42f);
  if (!std::isfinite(seatTop) || seatTop < gunwaleY) seatTop = gunwaleY + 0.3f;
  within(barWidth, 0.3f, 2.0f, 0.7f);
  Material* mat = material.get();
  if (!mat) {
    std::string err;
    mat = dynamic_cast<Material*>(AssetRegistry::Load("Material", "Lit #ffffff", err));
  }
  auto draw = [&](Transform* parent, const char* name, Mesh* mesh) {
    GameObject* go = GameObject::Create(name, parent);
    go->SetLayer(gameObject()->layer());
    go->AddComponent<MeshFilter>()->mesh = mesh;
    go->AddComponent<MeshRenderer>()->sharedMaterial = mat;
  };
  draw(transform(), "HullMesh", BuildHull());
  modelRest_ = transform()->localRotation();
  if (Transform* bar = handlebar.get()) {
    const Vector3 at = bar->localPosition();  // on the model, as the template placed it
    postLength_ = std::max(0.05f, at.y - DeckY(at.z) + 0.03f);
    draw(bar, "BarMesh", BuildBar());
    barRest_ = bar->localRotation();
  }
}

void JetSkiBody::LateUpdate() {
  if (rideWaves) {
    const Vector3 p = transform()->position();
    // The long swell only: the shorter ripples are bridged by the hull. On a sea with a swell the
    // drawn surface moves and the hull's own float points ride it, so the model adds nothing.
    const Water* water = Water::current();
    const bool swell = water && water->swell > 0.0f;
    const Vector2 g = swell ? Vector2{0, 0} : WaveSlope(p.x, p.z, WaveClock(Time::time()), kSwellWaves);
    Transform* root = transform()->parent() ? transform()->parent() : transform();
    const Vector3 f = root->forward(), r = root->right();
    // Uphill along the ski lifts the nose; the hull follows the swell smoothly, not every ripple.
    const float along = g.x * f.x + g.y * f.z, across = g.x * r.x + g.y * r.z;
    const float wantPitch = -std::atan(along * waveTilt) * Mathf::Rad2Deg;
    const float wantRoll = std::atan(across * waveTilt) * Mathf::Rad2Deg;
    // On a swell the model settles at rest once, and is then left alone.
    const bool settled = swell && pitch_ == 0.0f && roll_ == 0.0f;
    if (!settled) {
      const float k = 1.0f - std::exp(-Time::deltaTime() * 6.0f);
      pitch_ += (wantPitch - pitch_) * k;
      roll_ += (wantRoll - roll_) * k;
      if (swell && std::fabs(pitch_) < 0.01f && std::fabs(roll_) < 0.01f) pitch_ = roll_ = 0.0f;
      transform()->SetLocalRotation(modelRest_ * Quaternion::Euler(pitch_, 0, roll_));
    }
  }
  Transform* bar = handlebar.get();
  if (!bar) return;
  if (!lookedUp_) {
    lookedUp_ = true;
    player_ = GetComponentInParent<VehiclePhysicsController>();
    rival_ = GetComponentInParent<VehicleControl>();
  }
  float steer = 0.0f;
  if (player_)
    steer = player_->steerInput;
  else if (rival_)
    steer = rival_->steer;
  bar->SetLocalRotation(barRest_ * Quaternion::Euler(0, Mathf::Clamp(steer, -1.0f, 1.0f) * steerAngle, 0));
}

}  // namespace wl
