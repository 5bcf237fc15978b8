/*
 * Builds a simple rider out of bone objects and built-in meshes when the component wakes, unless a
 * skeleton is already present. A table gives each bone its parent and offset. The first pass over
 * it creates the bones, the second hangs a capsule on those with a thickness, and a sphere for the
 * head comes last. Offsets and sizes are all multiplied by scale, so the figure keeps its
 * proportions.
 */
#include "game/vehicles/RiderRig.h"

#include <string_view>

#include "platform/render/Animator.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderers.h"

namespace wl {

WL_REGISTER(RiderRig) {
  WL_FIELD(bodyMaterial);
  WL_FIELD(skinMaterial);
  WL_FIELD(scale);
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

struct BoneSpec {
  HumanBodyBones bone;
  HumanBodyBones parent;  // Count: the rig's root
  Vector3 offset;         // local position under the parent
  float thickness;        // of the capsule drawn from this bone to its child (0: none)
};
}  // namespace

void RiderRig::Awake() {
  // A descendant named Hips is taken as an existing skeleton, and building a second one over it is
  // avoided.
  if (FindDescendant(transform(), "Hips")) return;
  using B = HumanBodyBones;
  // A seated rest pose: the root is the seat, elbows and knees slightly bent so IK knows which
  // way they fold.
  const BoneSpec bones[] = {
      {B::Hips, B::Count, {0, 0, 0}, 0.0f},
      {B::Spine, B::Hips, {0, 0.18f, 0}, 0.30f},
      {B::Chest, B::Spine, {0, 0.2f, 0}, 0.32f},
      {B::Neck, B::Chest, {0, 0.22f, 0}, 0.1f},
      {B::Head, B::Neck, {0, 0.1f, 0}, 0.0f},
      {B::LeftUpperArm, B::Chest, {-0.2f, 0.18f, 0}, 0.1f},
      {B::LeftLowerArm, B::LeftUpperArm, {0, -0.28f, -0.03f}, 0.09f},
      {B::LeftHand, B::LeftLowerArm, {0, -0.25f, 0.03f}, 0.0f},
      {B::RightUpperArm, B::Chest, {0.2f, 0.18f, 0}, 0.1f},
      {B::RightLowerArm, B::RightUpperArm, {0, -0.28f, -0.03f}, 0.09f},
      {B::RightHand, B::RightLowerArm, {0, -0.25f, 0.03f}, 0.0f},
      {B::LeftUpperLeg, B::Hips, {-0.1f, -0.05f, 0}, 0.14f},
      {B::LeftLowerLeg, B::LeftUpperLeg, {0, -0.42f, 0.04f}, 0.12f},
      {B::LeftFoot, B::LeftLowerLeg, {0, -0.42f, -0.04f}, 0.0f},
      {B::RightUpperLeg, B::Hips, {0.1f, -0.05f, 0}, 0.14f},
      {B::RightLowerLeg, B::RightUpperLeg, {0, -0.42f, 0.04f}, 0.12f},
      {B::RightFoot, B::RightLowerLeg, {0, -0.42f, -0.04f}, 0.0f},
  };
  // Indexed by bone and filled as the table is walked. Each parent's row must stand above its
  // children's, or the child would be created under a null entry.
  Transform* made[static_cast<int>(B::Count)] = {};
  Mesh* capsule = Mesh::Builtin("capsule-low");  // limbs are small on screen
  Mesh* sphere = Mesh::Builtin("sphere-low");
  auto visual = [&](Transform* parent, Mesh* mesh, const Vector3& pos, const Quaternion& rot, const Vector3& size,
                    Material* mat) {
    // The mesh goes on an object of its own, so its stretch and rotation do not reach the bones
    // further down the chain.
    GameObject* v = GameObject::Create("Visual", parent);
    v->SetLayer(gameObject()->layer());
    v->transform()->SetLocalPosition(pos);
    v->transform()->SetLocalRotation(rot);
    v->transform()->SetLocalScale(size);
    v->AddComponent<MeshFilter>()->mesh = mesh;
    v->AddComponent<MeshRenderer>()->sharedMaterial = mat;
  };
  for (const BoneSpec& s : bones) {
    Transform* parent = s.parent == B::Count ? transform() : made[static_cast<int>(s.parent)];
    GameObject* go = GameObject::Create(HumanBoneName(s.bone), parent);
    go->SetLayer(gameObject()->layer());
    go->transform()->SetLocalPosition(s.offset * scale);
    made[static_cast<int>(s.bone)] = go->transform();
  }
  // Capsules from each bone to its first child along the chain.
  for (const BoneSpec& s : bones) {
    if (s.thickness <= 0) continue;
    const BoneSpec* child = nullptr;
    for (const BoneSpec& c : bones)
      if (c.parent == s.bone) {
        // The first match in table order wins. Chest is parent to Neck and both upper arms, and
        // its capsule points up the neck only because the Neck row comes first.
        child = &c;
        break;
      }
    if (!child) continue;
    Vector3 seg = child->offset * scale;
    float len = seg.magnitude();
    // Centred halfway to the child and turned from the mesh's up axis onto the segment. For Spine
    // at scale 1, length 0.2 and thickness 0.30 give a centre at 0.1 and a height scale of 0.1 +
    // 0.15 = 0.25.
    visual(made[static_cast<int>(s.bone)], capsule, seg * 0.5f, Quaternion::FromToRotation(Vector3::up(), seg),
           Vector3(s.thickness * scale, len * 0.5f + s.thickness * scale * 0.5f, s.thickness * scale),
           bodyMaterial.get());
  }
  // Head has no child and no thickness, so the loop above draws nothing for it. Without a skin
  // material the sphere takes the body's.
  visual(made[static_cast<int>(B::Head)], sphere, {0, 0.1f * scale, 0}, Quaternion::identity(),
         Vector3::one() * (0.24f * scale), skinMaterial.get() ? skinMaterial.get() : bodyMaterial.get());
}

}  // namespace wl
