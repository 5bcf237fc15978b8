/*
 * Lets the player fly the main camera around a paused race or a replay and save what it sees as a
 * PNG. Open records the camera's pose, field of view and the objects it hides, and Close puts them
 * back, so the two must stay matched. While open, LateUpdate reads input, Fly changes the wanted
 * pose, Place limits it and writes it to the camera, and only then may a picture be requested. The
 * folder and file name come from two free functions that reach the environment and disk through
 * their arguments.
 */
#include "game/camera/PhotoMode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/race/GameManager.h"
#include "game/race/replay/ReplayTheatre.h"
#include "platform/core/TextCatalog.h"
#include "platform/input/Bindings.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UINavigation.h"

namespace wl {

Ref<PhotoMode> PhotoMode::instance;

WL_REGISTER(PhotoMode) {
  WL_FIELD(panel);
  WL_FIELD(noticeText);
  WL_FIELD(lookOverlay);
  WL_FIELD(hideWhileOpen);
  WL_RUNTIME(open);
  WL_RUNTIME(fieldOfView);
  WL_RUNTIME(look);
  WL_RUNTIME(lastPicture);
  WL_RUNTIME(closedFrame);
  WL_METHOD(Open);
  WL_METHOD(Close);
  WL_METHOD(TakePicture);
  WL_METHOD(NextLook);
  WL_METHOD(Wider);
  WL_METHOD(Narrower);
}

namespace {

constexpr float kMetresPerSecond = 6.0f;
constexpr float kDegreesPerSecond = 70.0f;
constexpr float kZoomPerSecond = 30.0f;

// The looks: a tint laid over the whole picture (none first).
constexpr Color kLookTints[PhotoMode::kLooks] = {
    {0, 0, 0, 0},                  // as it is
    {1.0f, 0.55f, 0.2f, 0.2f},     // warm, late sun
    {0.2f, 0.45f, 1.0f, 0.18f},    // cool morning
    {0.45f, 0.15f, 0.55f, 0.25f},  // dusk
    {0.95f, 0.9f, 0.75f, 0.3f},    // faded print
};

// Both keys held cancel out to zero.
float KeyAxis(KeyCode minus, KeyCode plus) {
  return (Input::GetKey(plus) ? 1.0f : 0.0f) - (Input::GetKey(minus) ? 1.0f : 0.0f);
}

float Stick(GamepadAxis a) {
  const float v = Input::GetGamepadAxis(a);
  // Ignores small readings, so a stick resting slightly off centre does not drift the camera.
  return std::fabs(v) > 0.2f ? v : 0.0f;
}

bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  // Text over 65536 bytes is reported as a failure, and PicturesFolder then ignores it.
  return out.size() <= 1 << 16;  // a settings file, not a dump
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

}  // namespace

// Tries the environment variable, then the user-dirs file, then Pictures under the home folder.
// Returns an empty string when none of them gives an absolute path, which the caller must check.
std::string PicturesFolder(const std::function<const char*(const char*)>& env,
                           const std::function<bool(const std::string&, std::string&)>& readFile) {
  const char* homeVar = env("HOME");
  // A relative HOME counts as unset, since the folder would otherwise depend on the working
  // directory.
  const std::string home = homeVar && homeVar[0] == '/' ? homeVar : "";
  std::string pictures;
  if (const char* p = env("XDG_PICTURES_DIR"); p && p[0] == '/') pictures = p;
  if (pictures.empty() && !home.empty()) {
    const char* cfg = env("XDG_CONFIG_HOME");
    const std::string config = cfg && cfg[0] == '/' ? std::string(cfg) : home + "/.config";
    std::string text;
    if (readFile(config + "/user-dirs.dirs", text)) {
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);) {
        line = Trimmed(line);
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // The file's own rule: "$HOME/..." or an absolute path; "$HOME/" alone means none is set.
        if (v.compare(0, 5, "$HOME") == 0) v = home + v.substr(5);
        while (v.size() > 1 && v.back() == '/') v.pop_back();
        // With home /home/u, "$HOME/Bilder" gives /home/u/Bilder, while "$HOME/" trims down to the
        // home folder itself and is passed over. The loop goes on after a match, so the last valid
        // line wins.
        if (!v.empty() && v[0] == '/' && v != home) pictures = v;
      }
    }
  }
  if (pictures.empty() && !home.empty()) pictures = home + "/Pictures";
  if (pictures.empty()) return "";
  while (pictures.size() > 1 && pictures.back() == '/') pictures.pop_back();
  return pictures + "/wakeline";
}

std::string NewPictureName(const std::string& folder, const std::string& stamp,
                           const std::function<bool(const std::string&)>& exists) {
  const std::string base = folder + "/wakeline-" + stamp;
  std::string name = base + ".png";
  // Two pictures within the same second share a stamp: the first has no number, the next ends in
  // -2, then -3.
  for (int n = 2; exists(name) && n < 100000; ++n) name = base + "-" + std::to_string(n) + ".png";
  return name;
}

void PhotoMode::Awake() {
  instance = this;
  hidden_.reserve(hideWhileOpen.size());
}

void PhotoMode::OnDestroy() {
  // An instance that has since been replaced must not clear its successor's entry.
  if (instance.get() == this) instance = nullptr;
}

void PhotoMode::Open() {
  if (open) return;
  GameManager* gm = GameManager::instance.get();
  ReplayTheatre* theatre = ReplayTheatre::instance.get();
  const bool inTheatre = theatre && theatre->open;
  // Opens only over a replay or a paused race, and returns before anything is changed, so a
  // refused call needs no undoing.
  if (!gm || !gm->mainCamera || (!inTheatre && !gm->isPaused)) return;
  if (inTheatre) {
    theatre->TogglePlay();
    // Checked after the first toggle, so a replay which that toggle set running is toggled once
    // more.
    if (theatre->clock().playing()) theatre->TogglePlay();
    centre_ = theatre->SubjectPosition();
  } else if (gm->vehicleTransform) {
    centre_ = gm->vehicleTransform->position();
    // The paused race hides the bike; its model stands in for the picture.
    if (!gm->vehicleObj || !gm->vehicleObj->activeSelf()) {
      const size_t n = gm->endVehiclesPrefabs.size();
      // The remainder wraps a vehicle number past the end of the list, and the size check keeps it
      // from dividing by zero.
      if (n > 0)
        stand_ = Instantiate(gm->endVehiclesPrefabs[static_cast<size_t>(gm->currentVehicle) % n], centre_,
                             gm->vehicleTransform->rotation());
    }
  }
  open = true;
  hidden_.clear();
  for (const Ref<GameObject>& o : hideWhileOpen)
    if (o && o->activeSelf()) {
      o->SetActive(false);
      // Only objects that were active are remembered, so Close does not reveal something that was
      // already hidden.
      hidden_.push_back(o);
    }
  cameras_.Take(*gm);
  Transform* cam = gm->mainCamera->transform();
  // The local pose is kept because Close restores the camera relative to its parent, while flying
  // works in world space.
  cameraLocalPosition_ = cam->localPosition();
  cameraLocalRotation_ = cam->localRotation();
  fieldOfViewWas_ = gm->mainCamera->fieldOfView;
  fieldOfView = fieldOfViewWas_;
  position_ = cam->position();
  const Vector3 f = cam->forward();
  yaw_ = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
  // Positive pitch looks down: a forward y of -0.5 gives 30 degrees. The clamp keeps a rounding
  // error just past 1 from making asin return NaN. Roll is not read, so the flown view is level.
  pitch_ = -std::asin(Mathf::Clamp(f.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  if (panel) panel->SetActive(true);
  if (noticeText) noticeText->SetText("");
  ShowLook();
  // Restarts the clock, so the first frame of flight does not count the time from before opening.
  lastTicks_ = Time::unscaledTicks();
  UINavigation::SuspendThisFrame();
  Place();
}

void PhotoMode::Close() {
  if (!open) return;
  open = false;
  closedFrame = Time::frameCount();
  // The next opening starts without a tint.
  look = 0;
  ShowLook();
  cameras_.Give();
  GameManager* gm = GameManager::instance.get();
  if (gm && gm->mainCamera) {
    gm->mainCamera->fieldOfView = fieldOfViewWas_;
    gm->mainCamera->transform()->SetLocalPosition(cameraLocalPosition_);
    gm->mainCamera->transform()->SetLocalRotation(cameraLocalRotation_);
  }
  if (stand_) Destroy(stand_.get());
  stand_ = nullptr;
  if (panel) panel->SetActive(false);
  for (const Ref<GameObject>& o : hidden_)
    if (o) o->SetActive(true);
  hidden_.clear();
  // Drops a pending return of the panel when closing right after a picture.
  showPanelAt_ = -1;
}

void PhotoMode::NextLook() {
  look = (look + 1) % kLooks;
  ShowLook();
}

void PhotoMode::ShowLook() {
  if (!lookOverlay) return;
  lookOverlay->color = kLookTints[look];
  lookOverlay->SetVerticesDirty();
  // Look 0 is the plain picture, so the overlay is switched off rather than drawn fully
  // transparent.
  lookOverlay->gameObject()->SetActive(look != 0);
}

void PhotoMode::Wider() { fieldOfView = Mathf::Clamp(fieldOfView + 5.0f, kMinFieldOfView, kMaxFieldOfView); }
void PhotoMode::Narrower() { fieldOfView = Mathf::Clamp(fieldOfView - 5.0f, kMinFieldOfView, kMaxFieldOfView); }

void PhotoMode::TakePicture() {
  if (!open) return;
  const char* (*getenv)(const char*) = [](const char* n) -> const char* { return std::getenv(n); };
  const std::string folder = PicturesFolder(getenv, ReadWhole);
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  // Without a usable folder the player gets a notice, with the system's reason if creating it
  // failed, and no capture is requested.
  if (folder.empty() || ec) {
    if (noticeText)
      noticeText->SetText(Localized(loc::kNoPicturesFolder, "No pictures folder") +
                          (ec ? ": " + ec.message() : std::string()));
    return;
  }
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  lastPicture = NewPictureName(folder, stamp, [](const std::string& p) {
    std::error_code e;
    // A path that cannot be checked counts as taken, so another name is tried instead of risking
    // an overwrite.
    return std::filesystem::exists(p, e) || e;
  });
  // The hints leave this frame's picture and come back with the notice in the next.
  if (panel) panel->SetActive(false);
  ScreenCapture::CaptureScreenshot(lastPicture, 1);
  // Taken on frame 500, the panel is due back on frame 501.
  showPanelAt_ = Time::frameCount() + 1;
  if (noticeText) {
    char text[1024];
    TextCatalog::Compose(text, sizeof text, Localized(loc::kPhotoSaved, "Saved to {f}"),
                         {{"{f}", lastPicture.c_str()}});
    noticeText->SetText(text);
  }
}

void PhotoMode::Fly(float dt) {
  yaw_ += (KeyAxis(KeyCode::J, KeyCode::L) + Stick(GamepadAxis::RightX)) * kDegreesPerSecond * dt;
  // Stopping short of 90 degrees keeps the view from tipping over the vertical.
  pitch_ = Mathf::Clamp(
      pitch_ + (KeyAxis(KeyCode::I, KeyCode::K) + Stick(GamepadAxis::RightY)) * kDegreesPerSecond * dt, -85.0f, 85.0f);
  const Quaternion q = Quaternion::Euler(pitch_, yaw_, 0.0f);
  // Forward and sideways follow the view, so moving forward while looking down also descends; R, F
  // and the triggers move along the world's vertical. The left stick's Y is subtracted, so
  // negative readings move forward.
  const Vector3 move = q * Vector3(KeyAxis(KeyCode::A, KeyCode::D) + Stick(GamepadAxis::LeftX), 0.0f,
                                   KeyAxis(KeyCode::S, KeyCode::W) - Stick(GamepadAxis::LeftY)) +
                       Vector3::up() *
                           (KeyAxis(KeyCode::F, KeyCode::R) + Input::GetGamepadAxis(GamepadAxis::RightTrigger) -
                            Input::GetGamepadAxis(GamepadAxis::LeftTrigger));
  position_ += move * (kMetresPerSecond * dt);
  const float zoom = KeyAxis(KeyCode::X, KeyCode::Z) +
                     (Input::GetGamepadButton(GamepadButton::LeftShoulder) ? 1.0f : 0.0f) -
                     (Input::GetGamepadButton(GamepadButton::RightShoulder) ? 1.0f : 0.0f);
  // Z and the left shoulder widen, X and the right shoulder narrow: half a second held changes the
  // angle by 15 degrees.
  fieldOfView = Mathf::Clamp(fieldOfView + zoom * kZoomPerSecond * dt, kMinFieldOfView, kMaxFieldOfView);
}

void PhotoMode::Place() {
  // Within the radius of the bike and above the water.
  const Vector3 off = position_ - centre_;
  // The corrected position is stored, so pushing against the limit builds up no travel to undo
  // later. The height floor follows, and so has the last word.
  if (off.magnitude() > kRadius) position_ = centre_ + off.normalized() * kRadius;
  if (position_.y < 0.3f) position_.y = 0.3f;
  GameManager* gm = GameManager::instance.get();
  if (!gm || !gm->mainCamera) return;
  gm->mainCamera->transform()->SetPositionAndRotation(position_, Quaternion::Euler(pitch_, yaw_, 0.0f));
  gm->mainCamera->fieldOfView = fieldOfView;
}

void PhotoMode::LateUpdate() {
  if (!open) {
    // P opens it unless the player bound P to an action (a rebound pause must resume); the pause
    // panel's Photo button always does.
    const bool key = Input::GetKeyDown(KeyCode::P) && Bindings::KeyHolder(KeyCode::P) == Action::Count;
    if (key || Input::GetGamepadButtonDown(GamepadButton::Y)) Open();
    // Returning here keeps the P press that opened the mode from also taking a picture in the same
    // frame.
    return;
  }
  const Ticks now = Time::unscaledTicks();
  // Unscaled time keeps the flight independent of the game's time scale, which matters while the
  // race is paused.
  const float dt = static_cast<float>(Time::ToSeconds(now - lastTicks_));
  lastTicks_ = now;
  UINavigation::SuspendThisFrame();  // its keys are its own
  if (showPanelAt_ >= 0 && Time::frameCount() >= showPanelAt_) {
    showPanelAt_ = -1;
    if (panel) panel->SetActive(true);
  }
  auto pressed = [](KeyCode k, GamepadButton b) { return Input::GetKeyDown(k) || Input::GetGamepadButtonDown(b); };
  // Closing is handled before flight and pictures, so nothing moves the camera after its pose is
  // restored.
  if (pressed(KeyCode::Escape, GamepadButton::B)) {
    Close();
    return;
  }
  if (pressed(KeyCode::G, GamepadButton::X)) NextLook();
  Fly(dt);
  Place();
  // Comes after Place, so the camera already has this frame's pose and field of view when the
  // capture is requested.
  if (pressed(KeyCode::P, GamepadButton::A) || Input::GetKeyDown(KeyCode::Return)) TakePicture();
}

}  // namespace wl
