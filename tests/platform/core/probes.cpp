/*
 * Keeps the one list to which every probe appends its call-backs, so tests can compare their order
 * across objects, and publishes the probes' fields and operations by name for scene files and
 * delayed calls.
 */
#include "platform/core/probes.h"

namespace wl::test {

std::vector<std::string>& Calls() {
  static std::vector<std::string> c;
  return c;
}

void Probe::Update() {
  Calls().push_back(label + ".Update");
  ++updates;
  if (spawnOnUpdate && spawn) {
    // Cleared before the spawn, so a probe spawns only once.
    spawnOnUpdate = false;
    Instantiate(spawn);
  }
}

WL_REGISTER(Probe) {
  WL_FIELD(label);
  WL_FIELD(value);
  WL_FIELD(other);
  WL_FIELD(peer);
  WL_FIELD(spawnOnUpdate);
  WL_FIELD(spawn);
  WL_RUNTIME(updates);
  WL_METHOD(Bump);
  WL_METHOD(Add);
}

Ref<Keeper> Keeper::instance;

void Keeper::Awake() {
  if (!instance) {
    instance = this;
    DontDestroyOnLoad(gameObject());
  } else {
    Destroy(gameObject());
  }
}

WL_REGISTER(Keeper) { WL_FIELD(coins); }

}  // namespace wl::test
