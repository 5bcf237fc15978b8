/*
 * Start schedules Switch by name through Invoke, with the whole-second delay converted to float.
 */
#include "game/ads/SceneSwitch_KVX.h"

#include "platform/core/Scene.h"

namespace wl {

WL_REGISTER(SceneSwitch_KVX) {
  WL_FIELD(time);
  WL_FIELD(scene);
  WL_METHOD(Switch);
}

void SceneSwitch_KVX::Start() { Invoke("Switch", static_cast<float>(time)); }

void SceneSwitch_KVX::Switch() { SceneManager::LoadScene(1); }

}  // namespace wl
