#include "game/vehicles/RiderRig.h"

#include <string_view>

#include "platform/render/Animator.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderers.h"

namespace wl {

WL_REGISTER(RiderRig) {
  WL_FIELD(bodyMaterial);
  WL_FIELD(skinMaterial);
  WL_FIELD(helmetMaterial);
  WL_FIELD(vestMaterial);
  WL_FIELD(gearMaterial);
  WL_FIELD(scale);
  WL_FIELD(lean);
}

namespace {

// Searches depth first: a child is tested, then its whole subtree, before the next sibling. The
// starting transform itself is not tested, and null means no match.
Transform* FindDescendant(Transform* t, std::string_view name) {
  for (Transform* c : t->children()) {
    if (c->gameObject()->name() == name) return c;
    if (Transform* f = FindDescendant(c, name)) return f;
  }
  return nullptr;
}

// One joint of the rig: where it sits under its parent and the capsule drawn from it.
struct JointLayout {
  HumanBodyBones bone;
  HumanBodyBones parent;  // Count: the rig's root
  Vector3 offset;         // local position under the parent
  float thickness;        // of the capsule drawn from this bone to its child (0: none)
  float depth;            // front-to-back thickness as a fraction of the width
  float pitch;            // rest rotation about x, as a fraction of the rig's lean
};
}  // namespace

void RiderRig::Awake() {
  if (FindDescendant(transform(), "Hips")) return;
  using B = HumanBodyBones;
  // A seated rest pose: the root is the seat, the back leans forward (the neck straightens the
  // head up again), elbows and knees slightly bent so IK knows which way they fold.
  const JointLayout joints[] = {
      {B::Hips, B::Count, {0, 0, 0}, 0.0f, 1, 0},
      {B::Spine, B::Hips, {0, 0.18f, 0}, 0.30f, 0.72f, 0.6f},
      {B::Chest, B::Spine, {0, 0.2f, 0}, 0.32f, 0.68f, 0.4f},
      {B::Neck, B::Chest, {0, 0.22f, 0}, 0.1f, 1, -0.7f},
      {B::Head, B::Neck, {0, 0.1f, 0}, 0.0f, 1, -0.3f},
      {B::LeftUpperArm, B::Chest, {-0.2f, 0.18f, 0}, 0.12f, 1, 0},
      {B::LeftLowerArm, B::LeftUpperArm, {0, -0.28f, -0.03f}, 0.105f, 1, 0},
      {B::LeftHand, B::LeftLowerArm, {0, -0.25f, 0.03f}, 0.0f, 1, 0},
      {B::RightUpperArm, B::Chest, {0.2f, 0.18f, 0}, 0.12f, 1, 0},
      {B::RightLowerArm, B::RightUpperArm, {0, -0.28f, -0.03f}, 0.105f, 1, 0},
      {B::RightHand, B::RightLowerArm, {0, -0.25f, 0.03f}, 0.0f, 1, 0},
      {B::LeftUpperLeg, B::Hips, {-0.1f, -0.05f, 0}, 0.17f, 1, 0},
      {B::LeftLowerLeg, B::LeftUpperLeg, {0, -0.42f, 0.04f}, 0.14f, 1, 0},
      {B::LeftFoot, B::LeftLowerLeg, {0, -0.42f, -0.04f}, 0.0f, 1, 0},
      {B::RightUpperLeg, B::Hips, {0.1f, -0.05f, 0}, 0.17f, 1, 0},
      {B::RightLowerLeg, B::RightUpperLeg, {0, -0.42f, 0.04f}, 0.14f, 1, 0},
      {B::RightFoot, B::RightLowerLeg, {0, -0.42f, -0.04f}, 0.0f, 1, 0},
  };
  Transform* made[static_cast<int>(B::Count)] = {};
  Mesh* capsule = Mesh::Builtin("capsule-low");  // limbs are small on screen
  Mesh* sphere = Mesh::Builtin("sphere-low");
  Mesh* box = Mesh::Builtin("box");
  const float s = scale;
  auto visual = [&](Transform* parent, const char* name, Mesh* mesh, const Vector3& pos, const Quaternion& rot,
                    const Vector3& size, Material* mat) {
    GameObject* v = GameObject::Create(name, parent);
    v->SetLayer(gameObject()->layer());
    v->transform()->SetLocalPosition(pos * s);
    v->transform()->SetLocalRotation(rot);
    v->transform()->SetLocalScale(size * s);
    v->AddComponent<MeshFilter>()->mesh = mesh;
    v->AddComponent<MeshRenderer>()->sharedMaterial = mat;
  };
  for (const JointLayout& b : joints) {
    Transform* parent = b.parent == B::Count ? transform() : made[static_cast<int>(b.parent)];
    GameObject* go = GameObject::Create(HumanBoneName(b.bone), parent);
    go->SetLayer(gameObject()->layer());
    go->transform()->SetLocalPosition(b.offset * s);
    if (b.pitch != 0) go->transform()->SetLocalRotation(Quaternion::Euler(lean * b.pitch, 0, 0));
    made[static_cast<int>(b.bone)] = go->transform();
  }
  Material* body = bodyMaterial.get();
  Material* gear = gearMaterial.get() ? gearMaterial.get() : body;
  // Capsules from each bone to its first child along the chain.
  for (const JointLayout& b : joints) {
    if (b.thickness <= 0) continue;
    const JointLayout* child = nullptr;
    for (const JointLayout& c : joints)
      if (c.parent == b.bone) {
        child = &c;
        break;
      }
    if (!child) continue;
    Vector3 seg = child->offset;
    float len = seg.magnitude();
    // With a life vest the chest is the vest: broader, in its colour (one part, not two).
    const bool vest = b.bone == B::Chest && vestMaterial.get();
    const float wide = vest ? 1.3f : 1.0f;
    visual(made[static_cast<int>(b.bone)], "Visual", capsule, seg * 0.5f,
           Quaternion::FromToRotation(Vector3::up(), seg),
           Vector3(b.thickness * wide, len * 0.5f + b.thickness * 0.5f, b.thickness * b.depth * wide),
           vest ? vestMaterial.get() : body);
  }
  auto bone = [&](B b) { return made[static_cast<int>(b)]; };
  visual(bone(B::Head), "Visual", sphere, {0, 0.08f, 0.035f}, Quaternion::identity(), Vector3::one() * 0.22f,
         skinMaterial.get() ? skinMaterial.get() : body);
  // Shorts across the hips join the legs to the back.
  visual(bone(B::Hips), "Pelvis", capsule, {0, -0.03f, 0}, Quaternion::Euler(0, 0, 90), {0.27f, 0.2f, 0.22f}, body);
  if (Material* helmet = helmetMaterial.get()) {
    visual(bone(B::Head), "Helmet", sphere, {0, 0.12f, -0.01f}, Quaternion::identity(), {0.29f, 0.29f, 0.31f}, helmet);
    visual(bone(B::Head), "Visor", box, {0, 0.12f, 0.135f}, Quaternion::Euler(-10, 0, 0), {0.22f, 0.07f, 0.05f}, gear);
  }
  for (B hand : {B::LeftHand, B::RightHand})
    visual(bone(hand), "Glove", box, {0, 0, 0}, Quaternion::identity(), Vector3::one() * 0.09f, gear);
  // Boots point along the foot goal's forward axis (the vehicle's, on the footrests).
  for (B foot : {B::LeftFoot, B::RightFoot})
    visual(bone(foot), "Boot", box, {0, -0.02f, 0.06f}, Quaternion::identity(), {0.11f, 0.09f, 0.27f}, gear);
}

}  // namespace wl
