/*
 * Builds and reorders the chain of nodes that drivers follow. Link works on direct children only
 * and finds neighbours by their number names, while Reverse changes sibling positions and touches
 * neither names nor links.
 */
#include "game/ai/AIPath.h"

#include <string>
#include <vector>

namespace wl {

WL_REGISTER(AINode) {
  WL_FIELD(nextNode);
  WL_FIELD(previousNode);
  WL_FIELD(brakeing);
  WL_FIELD(GizmosColor);
}

WL_REGISTER(AIPath) {
  WL_FIELD(firstNode);
  WL_FIELD(pathColor);
  WL_METHOD(Link);
  WL_METHOD(Reverse);
}

namespace {

Transform* DirectChild(const Transform* root, const std::string& name) {
  for (int i = 0; i < root->childCount(); ++i) {
    Transform* c = root->GetChild(i);
    if (c->gameObject()->name() == name) return c;
  }
  return nullptr;
}

// Parents come before their descendants, so the starting transform is the first entry.
void Collect(Transform* t, std::vector<Transform*>& out) {
  out.push_back(t);
  for (int i = 0; i < t->childCount(); ++i) Collect(t->GetChild(i), out);
}

}  // namespace

void AIPath::Link() {
  Transform* root = transform();
  firstNode = DirectChild(root, "1");
  for (int k = 1; k <= root->childCount(); ++k) {
    Transform* child = root->GetChild(k - 1);
    AINode* node = child->gameObject()->GetComponent<AINode>();
    // An existing node is kept, so its brakeing flag survives another Link.
    if (!node) node = child->gameObject()->AddComponent<AINode>();
    node->GizmosColor = pathColor;
    const std::string name = std::to_string(k);
    if (child->gameObject()->name() != name) child->gameObject()->SetName(name);
    if (Transform* next = DirectChild(root, std::to_string(k + 1))) node->nextNode = next;
    if (Transform* prev = DirectChild(root, std::to_string(k - 1))) node->previousNode = prev;
  }
}

void AIPath::Reverse() {
  std::vector<Transform*> list;
  Collect(transform(), list);
  const int n = static_cast<int>(list.size());
  // Pairs are taken from both ends inwards. With children A, B, C under the path, C moves to 0,
  // then B to 1 and A to 2, leaving C, B, A.
  for (int j = 0; j < n - 1 - j; ++j) {
    list[static_cast<size_t>(n - 1 - j)]->SetSiblingIndex(j);
    list[static_cast<size_t>(j)]->SetSiblingIndex(n - 1 - j);
  }
}

}  // namespace wl
