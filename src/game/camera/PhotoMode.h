// Photo mode, in a paused race and in the replay theatre: the HUD goes, a free camera moves within
// a radius of the bike, the field of view and a look (a tint over the picture) change, and the
// picture key saves a PNG at the window's size into the player's pictures folder, under a
// wakeline folder, never over an earlier picture, and says where.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/camera/RaceCameraHold.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace wl {

class Text;
class Image;

// The pictures folder: XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of user-dirs.dirs in
// XDG_CONFIG_HOME (default ~/.config), else ~/Pictures; then "wakeline" inside it. env reads a
// variable (null when unset); readFile reads a whole file (false when it cannot). Empty when no
// home is known.
std::string PicturesFolder(const std::function<const char*(const char*)>& env,
                           const std::function<bool(const std::string&, std::string&)>& readFile);
// A name in folder no file has: "wakeline-YYYYMMDD-HHMMSS.png" for the given time, "-2", "-3"...
// added while one is taken.
std::string NewPictureName(const std::string& folder, const std::string& stamp,
                           const std::function<bool(const std::string&)>& exists);

class PhotoMode : public Behaviour {
 public:
  WL_COMPONENT(PhotoMode, Behaviour)
  Ref<GameObject> panel;   // the hints and the notice, hidden in the picture itself
  Ref<Text> noticeText;    // "Saved to ..." or why not
  Ref<Image> lookOverlay;  // a full-screen tint: part of the picture
  std::vector<Ref<GameObject>> hideWhileOpen;

  bool open = false;
  float fieldOfView = 60.0f;
  int look = 0;
  std::string lastPicture;  // the file the last picture went to
  int closedFrame = -1;     // the frame it last closed in: that frame's keys were its own

  static constexpr float kRadius = 15.0f;  // metres from the bike the camera may go
  static constexpr float kMinFieldOfView = 15.0f;
  static constexpr float kMaxFieldOfView = 100.0f;
  static constexpr int kLooks = 5;

  static Ref<PhotoMode> instance;
  static bool IsOpen() { return instance && instance->open; }

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

  // Opens in a paused race or over the theatre; elsewhere it does nothing.
  void Open();
  void Close();
  void TakePicture();
  void NextLook();
  void Wider();
  void Narrower();

 private:
  void Fly(float dt);
  void Place();
  void ShowLook();

  Vector3 centre_;
  Vector3 position_;
  float yaw_ = 0.0f;
  float pitch_ = 10.0f;
  Vector3 cameraLocalPosition_;
  Quaternion cameraLocalRotation_;
  float fieldOfViewWas_ = 60.0f;
  std::vector<Ref<GameObject>> hidden_;
  RaceCameraHold cameras_;
  Ref<GameObject> stand_;  // the bike's model in a paused race (the live bike is hidden there)
  int showPanelAt_ = -1;   // the frame the panel comes back after a picture
  Ticks lastTicks_ = 0;
};

}  // namespace wl
