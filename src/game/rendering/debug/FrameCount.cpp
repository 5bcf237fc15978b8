/*
 * Links on-screen controls to the light, the ocean material and the mirror. OnGUI stores the
 * slider values in fields and Update copies them to the light and material, while the mirror is
 * written directly from OnGUI. Start has to read the light's colour before the first Update, or
 * the default white would replace it.
 */
#include "game/rendering/debug/FrameCount.h"

#include <cstdio>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace wl {

WL_REGISTER(FrameCount) {
  WL_FIELD(directLight);
  WL_FIELD(mirrorReflection);
  WL_FIELD(oceanMat);
  WL_FIELD(intevalTime);
  WL_FIELD(reflectionIntensity);
  WL_FIELD(shoreLineIntensity);
  WL_FIELD(alpha);
  WL_RUNTIME(frameCount);
  WL_RUNTIME(lastFrameCount);
  WL_RUNTIME(currenFrameCount);
  WL_RUNTIME(lightColor);
  WL_METHOD(Sample);
}

WL_REGISTER(DebugOverlayKey) {
  WL_FIELD(overlay);
  WL_FIELD(key);
}

void FrameCount::Awake() {
  if (!mirrorReflection) mirrorReflection = FindObjectOfType<MirrorReflection>();
}

void FrameCount::Start() {
  if (Light* l = directLight.get()) lightColor = l->color;
  style = GuiStyle{25, Color::white()};
  if (intevalTime <= 0) {
    Debug::LogWarning("FrameCount: intevalTime must be above 0; sampling every second");
    intevalTime = 1.0f;
  }
  // Sample is found by name, so it must stay registered with WL_METHOD above.
  InvokeRepeating("Sample", 0.0f, intevalTime);
}

// Leaves frames per second in frameCount, not a count: 30 new frames over an interval of 0.5 give
// 60.
void FrameCount::Sample() {
  frameCount = static_cast<float>(Time::frameCount() - lastFrameCount) / intevalTime;
  lastFrameCount = currenFrameCount = Time::frameCount();
}

// Writes on every call, so a colour or intensity set elsewhere on these targets is overwritten.
void FrameCount::Update() {
  if (Light* l = directLight.get()) l->color = lightColor;
  if (Material* m = oceanMat.get()) {
    m->SetFloat("_ReflectionIntensity", reflectionIntensity);
    m->SetFloat("_ShoreLineIntensity", shoreLineIntensity);
  }
}

void FrameCount::OnGUI() {
  char line[48];
  std::snprintf(line, sizeof line, "frame: %.1f", static_cast<double>(frameCount));
  Gui::Label(line, &style);
  Gui::Label("press w,s,a,d to move.");
  Gui::Label("press UpArrow,LeftArrow,RightArrow,DownArrow to rotate.");
  Gui::Label("light red");
  lightColor.r = Gui::HorizontalScrollbar(lightColor.r, 0.1f, 0.0f, 1.0f, 200);
  Gui::Label("light green");
  lightColor.g = Gui::HorizontalScrollbar(lightColor.g, 0.1f, 0.0f, 1.0f, 200);
  Gui::Label("light blue");
  lightColor.b = Gui::HorizontalScrollbar(lightColor.b, 0.1f, 0.0f, 1.0f, 200);
  Gui::Label("Shore line intensity:");
  shoreLineIntensity = Gui::HorizontalScrollbar(shoreLineIntensity, 0.2f, 0.0f, 5.0f, 200);
  Gui::Label("alpha:");
  alpha = Gui::HorizontalScrollbar(alpha, 0.1f, 0.0f, 1.0f, 200);
  MirrorReflection* mirror = mirrorReflection.get();
  // Without a mirror the remaining controls are not drawn and alpha goes nowhere, but Update still
  // sends reflectionIntensity to the material.
  if (!mirror) return;
  mirror->enableMirrorReflection = Gui::Toggle(mirror->enableMirrorReflection, "Mirror reflection");
  if (mirror->enableMirrorReflection) {
    Gui::Label("Reflection intensity:");
    reflectionIntensity = Gui::HorizontalScrollbar(reflectionIntensity, 0.1f, 0.0f, 1.0f, 200);
  }
  mirror->alpha = alpha;
}

void DebugOverlayKey::Update() {
  GameObject* o = overlay.get();
  // KeyCode::None turns the shortcut off.
  if (o && key != KeyCode::None && Input::GetKeyDown(key)) o->SetActive(!o->activeSelf());
}

}  // namespace wl
