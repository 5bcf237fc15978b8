#include "game/ads/SceneSwitch_KVX.h"

#include "platform/core/Scene.h"

namespace wl {

WL_REGISTER(SceneSwitch_KVX) {
  r.Field("time", &SceneSwitch_KVX::time);
  r.Field("scene", &SceneSwitch_KVX::scene);
  r.Method("Switch", &SceneSwitch_KVX::Switch);
}

void SceneSwitch_KVX::Start() { Invoke("Switch", static_cast<float>(time)); }

void SceneSwitch_KVX::Switch() { SceneManager::LoadScene(1); }

}  // namespace wl
