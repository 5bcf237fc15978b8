// Small null-tolerant steps shared by the race controller's files: scene references are optional.
#pragma once

#include <string>

#include "game/audio/SoundManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace wl::race_scene {

// Plays one of the sound manager's clip slots, if the run has a sound manager.
inline void PlayClip(const Ref<AudioClip> SoundManager::*slot) {
  if (auto* sm = SoundManager::instance.get()) sm->PlayOneShotClip((sm->*slot).get());
}

inline void ShowNumber(const Ref<Text>& label, int value) {
  if (auto* t = label.get()) t->SetText(std::to_string(value));
}

// Moves a transform to the position and rotation of a pose.
inline void PlaceAt(Transform* t, const Ref<Transform>& pose) {
  if (t && pose) t->SetPositionAndRotation(pose->position(), pose->rotation());
}

inline int ChildCount(const Ref<Transform>& t) { return t ? t->childCount() : 0; }

}  // namespace wl::race_scene
