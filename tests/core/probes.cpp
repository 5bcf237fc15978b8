/*
 * Components for engine tests: one logs its updates to a list shared by the whole process and can
 * spawn once, the other keeps a single instance across scenes.
 */
#include "core/probes.h"

namespace wl::test {

std::vector<std::string>& Calls() {
  static std::vector<std::string> c;
  return c;
}

void Probe::Update() {
  Calls().push_back(label + ".Update");
  if (spawnOnUpdate && spawn) {
    // Cleared before spawning, so later updates do not spawn again.
    spawnOnUpdate = false;
    Instantiate(spawn);
  }
}

WL_REGISTER(Probe) {
  r.Field("label", &Probe::label);
  r.Field("value", &Probe::value);
  r.Field("other", &Probe::other);
  r.Field("peer", &Probe::peer);
  r.Field("spawnOnUpdate", &Probe::spawnOnUpdate);
  r.Field("spawn", &Probe::spawn);
  r.Method("Bump", &Probe::Bump);
  r.Method("Add", &Probe::Add);
}

Ref<Keeper> Keeper::instance;

void Keeper::Awake() {
  if (!instance) {
    instance = this;
    DontDestroyOnLoad(gameObject());
  } else {
    // A duplicate removes its whole object; the first instance stays.
    Destroy(gameObject());
  }
}

WL_REGISTER(Keeper) { r.Field("coins", &Keeper::coins); }

}  // namespace wl::test
