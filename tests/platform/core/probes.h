// Probe components for the runtime tests: they record what the engine calls on them.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace wl::test {

// Every call-back appends "<name>.<callback>" here.
std::vector<std::string>& Calls();

class Probe : public Behaviour {
  WL_COMPONENT(Probe, Behaviour)
 public:
  std::string label = "p";
  int value = 0;
  Ref<GameObject> other;
  Ref<Probe> peer;
  bool spawnOnUpdate = false;
  Prefab spawn;
  int updates = 0;  // run-time state: counted by Update, refused in scene files

  void Prepare() override { Calls().push_back(label + ".Prepare"); }
  void Awake() override { Calls().push_back(label + ".Awake"); }
  void OnEnable() override { Calls().push_back(label + ".OnEnable"); }
  void Start() override { Calls().push_back(label + ".Start"); }
  void FixedUpdate() override { Calls().push_back(label + ".FixedUpdate"); }
  void Update() override;
  void LateUpdate() override { Calls().push_back(label + ".LateUpdate"); }
  void OnDisable() override { Calls().push_back(label + ".OnDisable"); }
  void OnDestroy() override { Calls().push_back(label + ".OnDestroy"); }
  void Bump() { ++value; }
  void Add(int n) { value += n; }
};

// Keeps its first instance for the run; later copies remove themselves.
class Keeper : public Behaviour {
  WL_COMPONENT(Keeper, Behaviour)
 public:
  static Ref<Keeper> instance;
  int coins = 0;
  void Awake() override;
};

}  // namespace wl::test
