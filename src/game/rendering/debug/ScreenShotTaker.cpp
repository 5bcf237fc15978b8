#include "game/rendering/debug/ScreenShotTaker.h"

#include <string>

#include "platform/core/Application.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderSystem.h"

namespace wl {

WL_REGISTER(ScreenShotTaker) {
  WL_FIELD(ssNo);
  WL_METHOD(TakeScreenShot);
}

void ScreenShotTaker::Start() { ssNo = Prefs::GetInt("ssNo"); }

void ScreenShotTaker::Update() {
  if (Input::GetKeyDown(KeyCode::A)) Capture();
}

void ScreenShotTaker::TakeScreenShot() {
  ssNo = Prefs::GetInt("ssNo");
  Capture();
}

void ScreenShotTaker::Capture() {
  // The picture is written at the end of this frame, once the UI has drawn.
  ScreenCapture::CaptureScreenshot(Application::persistentDataPath() + "/" + std::to_string(ssNo) + ".png", 2);
  ++ssNo;
  Prefs::SetInt("ssNo", ssNo);
}

}  // namespace wl
