// A racing line: the root of one opponent's path, whose direct children "1" ... "N" are the nodes,
// each linked to the next. The links are made by the level tool (or Link() at load) and stored;
// nothing relinks during a race.
#pragma once

#include "platform/core/GameObject.h"

namespace wl {

class AINode : public Behaviour {
 public:
  WL_COMPONENT(AINode, Behaviour)
  Ref<Transform> nextNode;
  Ref<Transform> previousNode;  // kept for authoring; not read while racing
  bool brakeing = false;        // drivers past this node brake on bends while fast
  Color GizmosColor{1.0f, 1.0f, 0.0f, 1.0f};
};

class AIPath : public Behaviour {
 public:
  WL_COMPONENT(AIPath, Behaviour)
  Ref<Transform> firstNode;
  Color pathColor{1.0f, 0.5f, 0.0f, 1.0f};

  // The link step: names the direct children by sibling position, links each to its neighbours
  // and sets firstNode. A link is only ever assigned, so a hand-set link on the last node stays.
  void Link();
  // Reverses the order of the root and its descendants (depth first) by sibling position; the
  // next Link() renumbers and relinks them.
  void Reverse();
};

}  // namespace wl
