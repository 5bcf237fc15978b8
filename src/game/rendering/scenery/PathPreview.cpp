/*
 * Plans a route again on each frame and shows it without moving the object. Start stops the agent
 * and gives it a first destination; Update sends the target's current position, waits until the
 * agent has a path, then copies its corners into a line renderer that it adds on first need.
 * Without an agent or a target Update does nothing.
 */
#include "game/rendering/scenery/PathPreview.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/physics/NavMeshAgent.h"
#include "platform/render/Material.h"
#include "platform/render/Renderers.h"

namespace wl::paths {

WL_REGISTER(test) { WL_FIELD(target); }

void test::Start() {
  auto* agent = GetComponent<NavMeshAgent>();
  if (!agent) {
    Debug::LogWarning("test on " + gameObject()->name() + ": no navigation agent on the object; no path preview");
    return;
  }
  // Speed zero lets the agent plan while the object stays where it is.
  agent->speed = 0;
  if (Transform* t = target.get()) agent->SetDestination(t->position());
}

void test::Update() {
  auto* agent = GetComponent<NavMeshAgent>();
  Transform* t = target.get();
  if (!agent || !t) return;
  agent->SetDestination(t->position());
  if (!agent->hasPath()) return;
  auto* line = GetComponent<LineRenderer>();
  if (!line) {
    line = gameObject()->AddComponent<LineRenderer>();
    // One yellow line material for the run: a preview made on every course load shares it.
    static Ref<Material> yellow;
    if (!yellow) {
      yellow = Material::Create(Shader::Find("Sprites/Default"));
      yellow->SetColor(Color{1, 0.92f, 0.016f, 1});
    }
    line->sharedMaterial = yellow;
    line->startWidth = line->endWidth = 0.5f;
    line->startColor = line->endColor = Color{1, 0.92f, 0.016f, 1};
  }
  const auto& corners = agent->corners();
  // The point count follows the corners both ways, so a shorter path leaves no old points at its
  // end.
  if (line->positionCount() != static_cast<int>(corners.size()))
    line->SetPositionCount(static_cast<int>(corners.size()));
  for (size_t i = 0; i < corners.size(); ++i) line->SetPosition(static_cast<int>(i), corners[i]);
}

}  // namespace wl::paths
