/*
 * Places the bike at whatever pose the caller hands in and hangs a text label over it. ShowPose
 * copies the pose into the run-time fields as well as the transform, so both tell the same thing;
 * ShowLabel can be called again to change the text.
 */
#include "game/race/ghost/GhostRider.h"

#include "platform/render/Renderers.h"

namespace wl {

WL_REGISTER(GhostRider) {
  WL_RUNTIME(replayTime);
  WL_RUNTIME(ghostPosition);
  WL_RUNTIME(ghostHeading);
  WL_RUNTIME(ghostLean);
}

void GhostRider::ShowPose(float time, const GhostPose& pose) {
  replayTime = time;
  ghostPosition = pose.position;
  ghostHeading = pose.heading;
  ghostLean = pose.lean;
  transform()->SetPositionAndRotation(pose.position, Quaternion::Euler(0.0f, pose.heading, pose.lean));
}

namespace {
constexpr int kGuidesLayer = 11;  // the layer the water's reflection leaves out (the rank labels')
}  // namespace

void GhostRider::ShowLabel(const std::string& text) {
  GameObject* label = nullptr;
  // Looking the child up by name lets a second call reuse the label instead of stacking another.
  if (Transform* t = transform()->Find("Label")) label = t->gameObject();
  if (!label) {
    label = GameObject::Create("Label", transform());
    label->SetLayer(kGuidesLayer);
    label->transform()->SetLocalPosition(Vector3(0.0f, 2.0f, 0.0f));
    auto* mesh = label->AddComponent<TextMesh>();
    mesh->fontSize = 40;
    mesh->characterSize = 0.11f;
    mesh->billboard = true;
    mesh->color = Color{0.85f, 0.93f, 1.0f, 1.0f};
    mesh->outlineColor = Color{0.05f, 0.1f, 0.2f, 0.9f};
  }
  if (auto* mesh = label->GetComponent<TextMesh>()) mesh->SetText(text);
}

}  // namespace wl
