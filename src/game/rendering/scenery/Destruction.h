// Breakable props. `destruction` sits on a prop with pre-broken pieces (Chunks) hidden under it:
// the break hides the intact look and throws the pieces apart. `DestructableObject` sits on an
// intact prop and swaps it for its broken version when the player's bike runs into it.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace wl {

class destruction : public Behaviour {
 public:
  WL_COMPONENT(destruction, Behaviour)
  std::vector<Ref<GameObject>> Chunks;
  std::vector<Ref<GameObject>> HidingObjs;
  float ExplosionForce = 200.0f;
  float ChunksRotation = 20.0f;
  bool BreakByClick = false;
  bool DestroyAftertime = true;
  float time = 15.0f;
  Ref<GameObject> FX;
  bool AutoDestroy = true;
  float AutoDestTime = 2.0f;
  bool broken = false;  // a prop breaks once: a later click or timer finds nothing to break

  void Start() override;
  void Update() override;
  // A click or tap on the prop.
  void OnClick();
  void Break();
};

class DestructableObject : public Behaviour {
 public:
  WL_COMPONENT(DestructableObject, Behaviour)
  Prefab destructableObject;
  // An inactive object under which the copy is made, hidden, when the prop wakes, so the hit
  // itself creates nothing mid-race (and making it switches nothing on or off). None: the copy is
  // made at the hit.
  Ref<Transform> spareParent;

  void Awake() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnDestroy() override;

 private:
  Ref<GameObject> spare_;
};

}  // namespace wl
