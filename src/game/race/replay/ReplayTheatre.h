// The replay theatre: plays a recording back over the course it was raced on. The riders are
// models placed from the recording (never the live bikes or their physics), the camera is the
// director's, a chosen rider's chase or a free camera the player flies, and the controls play,
// pause, step, scrub, change speed and jump between gates and events. Watching reads the store
// and writes nothing: no coins, no achievement, no saved value.
#pragma once

#include <string>
#include <vector>

#include "game/camera/RaceCameraHold.h"
#include "game/race/replay/Recording.h"
#include "game/race/replay/ReplayClock.h"
#include "game/race/replay/ReplayDirector.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace wl {

class Text;
class Slider;
class RectTransform;
class ReplayRecorder;
class LevelInfo;

class ReplayTheatre : public Behaviour {
 public:
  WL_COMPONENT(ReplayTheatre, Behaviour)
  Ref<GameObject> panel;  // the theatre's controls, shown while it is open
  Ref<ReplayRecorder> recorder;
  Ref<Slider> timeline;  // 0 .. 1 along the recording
  Ref<Text> timeText;
  Ref<Text> speedText;
  Ref<Text> cameraText;
  Ref<Text> playText;  // the play button's label: ">" paused, "II" playing
  // Gate marks along the timeline, placed when a recording opens; the spare ones stay hidden.
  std::vector<Ref<RectTransform>> marks;
  // Hidden while the theatre is open and shown again as they were when it closes.
  std::vector<Ref<GameObject>> hideWhileOpen;

  bool open = false;
  float replayTime = 0.0f;  // seconds from the recording's first sample
  bool playing = false;
  float speed = 1.0f;
  int camera = 0;  // 0 the director on the leader, 1 .. riders the director on that rider, then the free camera
  int shot = 0;    // the director's shot showing (ShotKind)
  int shotSpot = -1;

  static Ref<ReplayTheatre> instance;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The level screen asks for the stored best of the chosen level: the game scene opens straight
  // into the theatre, and closing it goes back to the menus.
  static void RequestBest() { bestRequested_ = true; }
  static bool BestRequested() { return bestRequested_; }
  void LateUpdate() override;

  // The run just raced (or the last two minutes of free ride).
  void Open();
  // A recording from elsewhere (the level's best): false when it is empty.
  bool OpenRecording(const Recording& rec);
  void Close();
  void TogglePlay();
  void StepForward();
  void StepBack();
  void NextGate();
  void PreviousGate();
  void NextEvent();
  void PreviousEvent();
  void Faster();
  void Slower();
  void NextCamera();
  // The timeline's value, 0 .. 1.
  void Scrub(float normalized);
  void Seek(float seconds);

  const Recording& recording() const { return rec_; }
  const ReplayClock& clock() const { return clock_; }
  const ReplayDirector& director() const { return director_; }
  // The pose the theatre shows a rider in now.
  ReplayPose ShownPose(size_t rider) const;
  // The models standing for the riders.
  const std::vector<Ref<GameObject>>& models() const { return models_; }
  // Where the subject of the picture is (the followed rider): photo mode's centre.
  Vector3 SubjectPosition() const;

  // Trackside cameras beside the level's gates (bends where the course turns) and ramps.
  static std::vector<CameraSpot> SpotsOf(const LevelInfo& level);

 private:
  void Show();
  void ShowLabels();
  void Controls();
  void FlyFreeCamera(float dt);
  void PlaceModels();
  void PlaceMarks();
  void SetLiveRiders(bool visible);

  static inline bool bestRequested_ = false;
  bool closeGoesHome_ = false;
  float timeScaleWas_ = 1.0f;
  Recording rec_;
  ReplayClock clock_;
  ReplayDirector director_;
  std::vector<CameraSpot> spots_;
  std::vector<Ref<GameObject>> models_;
  std::vector<Ref<GameObject>> hidden_;  // what Open hid, to show again
  std::vector<Ref<GameObject>> liveRiders_;
  RaceCameraHold cameras_;
  Vector3 freePosition_;
  float freeYaw_ = 0.0f;
  float freePitch_ = 10.0f;
  float fieldOfViewWas_ = 60.0f;
  Ticks lastTicks_ = 0;
  int shownTenths_ = -1;
  int shownSpeed_ = -1;
  int shownCamera_ = -1;
  int shownShot_ = -1;
  int shownPlaying_ = -1;
};

}  // namespace wl
