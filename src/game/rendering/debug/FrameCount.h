// The debug overlay: the frame rate, and bars that tune the sun's colour, the water's shore line,
// opacity and reflection while the game runs. DebugOverlayKey opens and closes it with a key (F3).
#pragma once

#include "game/rendering/water/MirrorReflection.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/ui/DebugGui.h"

namespace wl {

class FrameCount : public GuiBehaviour {
 public:
  WL_COMPONENT(FrameCount, GuiBehaviour)
  Ref<Light> directLight;
  Ref<MirrorReflection> mirrorReflection;
  Ref<Material> oceanMat;
  float frameCount = 0;
  int lastFrameCount = 0;
  int currenFrameCount = 0;
  float intevalTime = 1.0f;
  Color lightColor = Color::white();
  GuiStyle style;
  float reflectionIntensity = 0.3f;
  float shoreLineIntensity = 4.8f;
  float alpha = 0.7f;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnGUI() override;
  void Sample();
};

// Shows and hides the overlay's object when `key` is pressed.
class DebugOverlayKey : public Behaviour {
 public:
  WL_COMPONENT(DebugOverlayKey, Behaviour)
  Ref<GameObject> overlay;
  KeyCode key = KeyCode::F3;

  void Update() override;
};

}  // namespace wl
