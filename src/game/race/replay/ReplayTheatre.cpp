/*
 * Plays a recording back inside the running level. Open takes the recorder's snapshot and Start a
 * requested best run; both go through OpenRecording, which stops game time, hides the live riders
 * and the screen's other objects, plans the cameras and stands up the models. While open,
 * LateUpdate reads the keys, moves clock_ by real time and calls Show, which sets models, camera
 * and labels from the clock's time. Close puts back what opening changed, or loads the home scene
 * after a requested best run, so anything new that OpenRecording alters needs its counterpart
 * there.
 */
#include "game/race/replay/ReplayTheatre.h"

#include <cmath>
#include <cstdio>

#include "game/ai/AIVehicle.h"
#include "game/camera/PhotoMode.h"
#include "game/localization/LocalizationKeys.h"
#include "game/localization/LocalizationManager.h"
#include "game/race/GameManager.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/ghost/GhostRider.h"
#include "game/race/replay/ReplayRecorder.h"
#include "platform/core/Application.h"
#include "platform/core/TextCatalog.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UINavigation.h"

namespace wl {

Ref<ReplayTheatre> ReplayTheatre::instance;

WL_REGISTER(ReplayTheatre) {
  WL_FIELD(panel);
  WL_FIELD(recorder);
  WL_FIELD(timeline);
  WL_FIELD(timeText);
  WL_FIELD(speedText);
  WL_FIELD(cameraText);
  WL_FIELD(playText);
  WL_FIELD(marks);
  WL_FIELD(hideWhileOpen);
  WL_RUNTIME(open);
  WL_RUNTIME(replayTime);
  WL_RUNTIME(playing);
  WL_RUNTIME(speed);
  WL_RUNTIME(camera);
  WL_RUNTIME(shot);
  WL_RUNTIME(shotSpot);
  WL_METHOD(Open);
  WL_METHOD(Close);
  WL_METHOD(TogglePlay);
  WL_METHOD(StepForward);
  WL_METHOD(StepBack);
  WL_METHOD(NextGate);
  WL_METHOD(PreviousGate);
  WL_METHOD(NextEvent);
  WL_METHOD(PreviousEvent);
  WL_METHOD(Faster);
  WL_METHOD(Slower);
  WL_METHOD(NextCamera);
  WL_METHOD(Scrub);
  WL_METHOD(Seek);
}

namespace {

// The free camera's reach, speed (metres and degrees per second).
constexpr float kFreeMetresPerSecond = 12.0f;
constexpr float kFreeDegreesPerSecond = 70.0f;
// Beside a gate: this far to its side and this high, so the camera never stands in the ring.
constexpr float kSpotSide = 14.0f;
constexpr float kSpotHeight = 5.0f;
// A course turning more than this at a gate makes its camera a bend's.
constexpr float kBendDegrees = 35.0f;

// Returned by reference, so that ShowLabels can hold its c_str() while composing the label.
const std::string& ShotName(ShotKind k) {
  switch (k) {
    case ShotKind::FlyBy: return Localized(loc::kShotFlyBy, "Fly-by");
    case ShotKind::Chase: break;
    case ShotKind::Trackside: return Localized(loc::kShotTrackside, "Trackside");
    case ShotKind::Landing: return Localized(loc::kShotLanding, "Landing");
  }
  return Localized(loc::kShotChase, "Chase");
}

float Axis(GamepadAxis a) {
  const float v = Input::GetGamepadAxis(a);
  // Readings up to 0.2 count as rest; beyond that the value passes unscaled, so 0.25 stays 0.25.
  return std::fabs(v) > 0.2f ? v : 0.0f;
}

float KeyAxis(KeyCode minus, KeyCode plus) {
  return (Input::GetKey(plus) ? 1.0f : 0.0f) - (Input::GetKey(minus) ? 1.0f : 0.0f);
}

}  // namespace

void ReplayTheatre::Awake() {
  instance = this;
  // Reserved here, so opening the theatre mid-run allocates only the recording's copy.
  models_.reserve(Recording::kMaxRiders);
  // The capacity is also the limit SetLiveRiders keeps to, with four places beyond the riders for
  // the likes of the ghost and the end view's model.
  liveRiders_.reserve(Recording::kMaxRiders + 4);
  hidden_.reserve(hideWhileOpen.size());
}

void ReplayTheatre::Start() {
  if (!bestRequested_) return;
  bestRequested_ = false;
  GameManager* gm = GameManager::instance.get();
  Recording best;
  if (gm && ReplayRecorder::LoadBest(gm->currentMode, gm->currentLevel, gm->currentVehicle, best) &&
      OpenRecording(best)) {
    // Set only after opening worked; Close reads it to leave for the home scene instead of handing
    // back the level.
    closeGoesHome_ = true;
    return;
  }
  Debug::LogWarning("ReplayTheatre: no best run of this level to watch");
}

void ReplayTheatre::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
  // The time scale outlives this object, so a scene left with the theatre open would leave it at
  // 0. After Close, open is false and the scale is already back.
  if (open) Time::SetTimeScale(timeScaleWas_);
}

std::vector<CameraSpot> ReplayTheatre::SpotsOf(const LevelInfo& level) {
  std::vector<CameraSpot> spots;
  // Checkpoint levels film their gates, racing levels their position checkpoints.
  const Transform* chain = level.waypoints && level.waypoints->childCount() > 0 ? level.waypoints.get()
                                                                                : level.checkPointsForPosition.get();
  if (chain) {
    const int n = chain->childCount();
    for (int k = 0; k < n; ++k) {
      const Transform* g = chain->GetChild(k);
      // Alternate sides, so two gates in a row are not filmed from the same flank; by the finish,
      // out past the ends of its arch.
      const bool atFinish = level.endPoint && Vector3::Distance(g->position(), level.endPoint->position()) < 40.0f;
      // Gate 0 is filmed from 14 m to its right, gate 1 from 14 m to its left; within 40 m of the
      // end point that becomes 35 m.
      const float side = (k % 2 == 0 ? kSpotSide : -kSpotSide) * (atFinish ? 2.5f : 1.0f);
      CameraSpot s{g->position() + g->right() * side + Vector3::up() * kSpotHeight, CameraSpotKind::Gate};
      if (k > 0 && k + 1 < n) {
        const Vector3 in = g->position() - chain->GetChild(k - 1)->position();
        const Vector3 out = chain->GetChild(k + 1)->position() - g->position();
        // Height is taken out, so a climb between gates does not pass for a bend.
        if (Vector3::Angle(Vector3(in.x, 0, in.z), Vector3(out.x, 0, out.z)) > kBendDegrees) {
          s.kind = CameraSpotKind::Bend;
          // On the outside of the turn, where the bike comes at the camera.
          const float turn = Vector3::Cross(in, out).y;
          // Coming along +z and leaving along +x, a right turn, gives a positive y, and the camera
          // goes 14 m to the gate's left.
          s.position = g->position() + g->right() * (turn > 0.0f ? -kSpotSide : kSpotSide) +
                       Vector3::up() * kSpotHeight;
        }
      }
      spots.push_back(s);
    }
  }
  if (const Transform* ramps = level.transform()->Find("Ramps")) {
    for (int k = 0; k < ramps->childCount(); ++k) {
      const Transform* r = ramps->GetChild(k);
      spots.push_back(
          {r->position() + r->right() * 12.0f + r->forward() * 10.0f + Vector3::up() * 2.0f, CameraSpotKind::Ramp});
    }
  }
  return spots;
}

void ReplayTheatre::Open() {
  Recording rec;
  if (!recorder || !recorder->Snapshot(rec)) return;
  OpenRecording(rec);
}

bool ReplayTheatre::OpenRecording(const Recording& rec) {
  if (rec.empty()) return false;
  // Opening over an open theatre would save the stopped time scale as the one to return to and
  // forget what had been hidden, so the earlier showing is closed first.
  if (open) Close();
  rec_ = rec;
  GameManager* gm = GameManager::instance.get();
  spots_.clear();
  if (gm && gm->levelInfo) spots_ = SpotsOf(*gm->levelInfo);
  director_.Plan(rec_, spots_, -1);
  clock_.Reset(rec_.Duration());
  camera = 0;
  open = true;
  // The race stands still while it is watched: its clock (and so the play time counted), its
  // physics and its routines wait; the theatre runs on real time.
  timeScaleWas_ = Time::timeScale();
  Time::SetTimeScale(0.0f);
  // What was on screen goes; the live bikes step aside for the models.
  hidden_.clear();
  // Just the objects that were active are listed, so Close does not switch on something that was
  // off before.
  for (const Ref<GameObject>& o : hideWhileOpen)
    if (o && o->activeSelf()) {
      o->SetActive(false);
      hidden_.push_back(o);
    }
  // Done before the models are made, so that none of them can be taken for a live object and
  // hidden.
  SetLiveRiders(false);
  models_.clear();
  if (gm) {
    const size_t n = gm->endVehiclesPrefabs.size();
    for (size_t r = 0; r < rec_.riders.size() && n > 0; ++r) {
      // Zero and up is a player's vehicle, negative a rival. With 10 prefabs and current vehicle
      // 3, the rivals -1, -2 and -3 get 8 % 10 = 8, 15 % 10 = 5 and 22 % 10 = 2.
      const int v = rec_.riders[r].vehicle;
      // Rivals ride in other colours than the player's.
      const size_t index = v >= 0 ? static_cast<size_t>(v) % n
                                  : (static_cast<size_t>(gm->currentVehicle) + 5 + 7 * static_cast<size_t>(-1 - v)) % n;
      const ReplayPose p = rec_.PoseAt(r, 0.0f);
      models_.push_back(
          Instantiate(gm->endVehiclesPrefabs[index], p.position, Quaternion::Euler(0.0f, p.heading, 0.0f)));
    }
    // The race's own cameras stand still; the theatre moves the main camera itself.
    cameras_.Take(*gm);
    if (gm->mainCamera) fieldOfViewWas_ = gm->mainCamera->fieldOfView;
  }
  if (panel) panel->SetActive(true);
  PlaceMarks();
  const CameraView v = director_.ViewAt(rec_, 0.0f);
  freePosition_ = v.position;
  // Measured from here, the first LateUpdate does not count the time before opening as play.
  lastTicks_ = Time::unscaledTicks();
  UINavigation::SuspendThisFrame();
  // -1 differs from the first time, speed, camera and play state, so Show writes the labels
  // afresh.
  shownTenths_ = shownSpeed_ = shownCamera_ = shownShot_ = shownPlaying_ = -1;
  Show();
  return true;
}

void ReplayTheatre::Close() {
  if (!open) return;
  open = false;
  Time::SetTimeScale(timeScaleWas_);
  // Leaving for home replaces the scene, so the models, cameras and hidden objects are not put
  // back.
  if (closeGoesHome_) {
    closeGoesHome_ = false;
    SceneManager::LoadScene("home");
    return;
  }
  for (const Ref<GameObject>& m : models_)
    if (m) Destroy(m.get());
  models_.clear();
  cameras_.Give();
  GameManager* gm = GameManager::instance.get();
  if (gm && gm->mainCamera) {
    gm->mainCamera->fieldOfView = fieldOfViewWas_;
    // Show set the camera in world space; a zero local pose returns it to its parent.
    gm->mainCamera->transform()->SetLocalPosition(Vector3::zero());
    gm->mainCamera->transform()->SetLocalRotation(Quaternion::identity());
  }
  SetLiveRiders(true);
  if (panel) panel->SetActive(false);
  for (const Ref<GameObject>& o : hidden_)
    if (o) o->SetActive(true);
  hidden_.clear();
}

void ReplayTheatre::SetLiveRiders(bool visible) {
  GameManager* gm = GameManager::instance.get();
  if (!visible) {
    // Hiding collects what is active now and showing gives back just that list, so the two calls
    // have to come in pairs: a second hide would lose the first list.
    liveRiders_.clear();
    if (gm && gm->vehicleObj && gm->vehicleObj->activeSelf()) liveRiders_.push_back(gm->vehicleObj);
    if (gm && gm->levelInfo)
      for (const auto& ai : gm->levelInfo->aiVehicles)
        if (ai && ai->gameObject()->activeSelf() && liveRiders_.size() < liveRiders_.capacity())
          liveRiders_.push_back(ai->gameObject());
    // The ghost, and the end view's model standing past the finish, would ride along as doubles.
    if (auto* ghost = FindObjectOfType<GhostRider>(); ghost && liveRiders_.size() < liveRiders_.capacity())
      liveRiders_.push_back(ghost->gameObject());
    const Transform* endPos = gm && gm->levelInfo ? gm->levelInfo->vehicleEndPos.get() : nullptr;
    // The end view's model is known only by standing exactly at vehicleEndPos among the scene's
    // roots; the level itself is left out, as it may share that position.
    if (Scene* scene = endPos ? gm->gameObject()->scene() : nullptr)
      for (GameObject* root : scene->rootObjects())
        if (root != gm->levelInfo->gameObject() && root->activeSelf() &&
            root->transform()->position() == endPos->position() && liveRiders_.size() < liveRiders_.capacity())
          liveRiders_.push_back(root);
    for (const auto& o : liveRiders_) o->SetActive(false);
  } else {
    for (const auto& o : liveRiders_)
      if (o) o->SetActive(true);
    liveRiders_.clear();
  }
}

ReplayPose ReplayTheatre::ShownPose(size_t rider) const { return rec_.PoseAt(rider, clock_.seconds()); }

Vector3 ReplayTheatre::SubjectPosition() const {
  // Cameras from 1 up to the number of riders follow rider camera - 1; the director and the free
  // camera take the rider of the planned shot.
  const int rider = camera >= 1 && static_cast<size_t>(camera) <= rec_.riders.size()
                        ? camera - 1
                        : director_.ShotAt(clock_.seconds()).rider;
  return ShownPose(static_cast<size_t>(rider)).position;
}

void ReplayTheatre::TogglePlay() { clock_.TogglePlay(); }
void ReplayTheatre::StepForward() { clock_.StepFrames(1); }
void ReplayTheatre::StepBack() { clock_.StepFrames(-1); }
// A jump leaves the clock playing or paused as it was, while a frame step pauses it. With no
// further gate NextMark gives back the present time and the picture stays.
void ReplayTheatre::NextGate() { clock_.Seek(ReplayClock::NextMark(rec_, clock_.seconds(), true)); }
void ReplayTheatre::PreviousGate() { clock_.Seek(ReplayClock::PreviousMark(rec_, clock_.seconds(), true)); }
void ReplayTheatre::NextEvent() { clock_.Seek(ReplayClock::NextMark(rec_, clock_.seconds(), false)); }
void ReplayTheatre::PreviousEvent() { clock_.Seek(ReplayClock::PreviousMark(rec_, clock_.seconds(), false)); }
void ReplayTheatre::Faster() { clock_.Faster(); }
void ReplayTheatre::Slower() { clock_.Slower(); }
void ReplayTheatre::Seek(float seconds) { clock_.Seek(seconds); }

void ReplayTheatre::Scrub(float normalized) { clock_.Seek(Mathf::Clamp01(normalized) * clock_.duration()); }

void ReplayTheatre::NextCamera() {
  // With three riders the round is 0 the director, 1 to 3 the riders, 4 the free camera, then 0
  // again.
  camera = (camera + 1) % static_cast<int>(rec_.riders.size() + 2);
  // The director again, on the chosen rider (the leader first).
  if (camera <= static_cast<int>(rec_.riders.size())) director_.Plan(rec_, spots_, camera - 1);
  if (camera == static_cast<int>(rec_.riders.size()) + 1) {
    // The free camera starts where the picture was.
    GameManager* gm = GameManager::instance.get();
    if (gm && gm->mainCamera) {
      const Transform* t = gm->mainCamera->transform();
      freePosition_ = t->position();
      const Vector3 f = t->forward();
      freeYaw_ = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
      // Looking up has a positive f.y but a negative pitch, since a positive x angle turns the
      // nose down. The clamp keeps a rounding error past 1 from making asin return NaN.
      freePitch_ = -std::asin(Mathf::Clamp(f.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
  }
}

void ReplayTheatre::Controls() {
  const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  const bool ctrl = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
  auto pressed = [](KeyCode k, GamepadButton b) { return Input::GetKeyDown(k) || Input::GetGamepadButtonDown(b); };
  if (pressed(KeyCode::Space, GamepadButton::A)) TogglePlay();
  if (Input::GetKeyDown(KeyCode::RightArrow) || Input::GetGamepadButtonDown(GamepadButton::DPadRight)) {
    if (shift)
      NextGate();
    else if (ctrl)
      NextEvent();
    else
      StepForward();
  }
  if (Input::GetKeyDown(KeyCode::LeftArrow) || Input::GetGamepadButtonDown(GamepadButton::DPadLeft)) {
    if (shift)
      PreviousGate();
    else if (ctrl)
      PreviousEvent();
    else
      StepBack();
  }
  if (Input::GetGamepadButtonDown(GamepadButton::RightShoulder)) NextGate();
  if (Input::GetGamepadButtonDown(GamepadButton::LeftShoulder)) PreviousGate();
  if (pressed(KeyCode::UpArrow, GamepadButton::DPadUp)) Faster();
  if (pressed(KeyCode::DownArrow, GamepadButton::DPadDown)) Slower();
  if (pressed(KeyCode::C, GamepadButton::Back)) NextCamera();
  if (pressed(KeyCode::Escape, GamepadButton::B)) Close();
}

void ReplayTheatre::FlyFreeCamera(float dt) {
  freeYaw_ += (KeyAxis(KeyCode::J, KeyCode::L) + Axis(GamepadAxis::RightX)) * kFreeDegreesPerSecond * dt;
  // Stopping at 80 degrees keeps the view off straight up or down, where LookRotation has no
  // heading to go by.
  freePitch_ = Mathf::Clamp(freePitch_ + (KeyAxis(KeyCode::I, KeyCode::K) + Axis(GamepadAxis::RightY)) *
                                             kFreeDegreesPerSecond * dt,
                            -80.0f, 80.0f);
  const Quaternion look = Quaternion::Euler(freePitch_, freeYaw_, 0.0f);
  // Keys and sticks add up, and LeftY is subtracted, so a negative reading flies forward. Rising
  // and sinking follow the world's up, whichever way the camera looks.
  const Vector3 move = look * Vector3(KeyAxis(KeyCode::A, KeyCode::D) + Axis(GamepadAxis::LeftX), 0.0f,
                                      KeyAxis(KeyCode::S, KeyCode::W) - Axis(GamepadAxis::LeftY)) +
                       Vector3::up() *
                           (KeyAxis(KeyCode::F, KeyCode::R) + Input::GetGamepadAxis(GamepadAxis::RightTrigger) -
                            Input::GetGamepadAxis(GamepadAxis::LeftTrigger));
  freePosition_ += move * (kFreeMetresPerSecond * dt);
  // The water lies at height 0, so the camera stays just above it.
  if (freePosition_.y < 0.3f) freePosition_.y = 0.3f;
}

void ReplayTheatre::LateUpdate() {
  if (!open) return;
  // Real time: the theatre plays while the race's clock stands still.
  const Ticks now = Time::unscaledTicks();
  const Ticks real = now - lastTicks_;
  // Renewed before the photo mode check, so time spent in photo mode is not made up in one leap
  // afterwards.
  lastTicks_ = now;
  // The theatre's keys are its own: the menus' selection frame leaves them alone.
  UINavigation::SuspendThisFrame();
  // Photo mode holds the picture still and has the keys, also in the frame it closes.
  if (PhotoMode::IsOpen() || (PhotoMode::instance && PhotoMode::instance->closedFrame == Time::frameCount())) return;
  Controls();
  // Controls may have closed the theatre, and Show would then move the race's own camera again.
  if (!open) return;
  // Whether play is slow is looked up at the time before the step: at 1x a slow part counts half
  // the real ticks. The free camera is left at the chosen speed.
  clock_.AdvanceTicks(real, camera <= static_cast<int>(rec_.riders.size()) && director_.SlowAt(clock_.seconds()));
  // Flown in real time, so it also moves while the replay is paused.
  if (camera == static_cast<int>(rec_.riders.size()) + 1) FlyFreeCamera(static_cast<float>(Time::ToSeconds(real)));
  Show();
}

void ReplayTheatre::Show() {
  const float t = clock_.seconds();
  replayTime = t;
  playing = clock_.playing();
  speed = clock_.speedFactor();
  PlaceModels();
  GameManager* gm = GameManager::instance.get();
  Camera* cam = gm ? gm->mainCamera.get() : nullptr;
  const size_t riders = rec_.riders.size();
  const Shot& s = director_.ShotAt(t);
  shot = static_cast<int>(s.kind);
  // In a landing the spot is a sample number, so only trackside shots pass it on.
  shotSpot = s.kind == ShotKind::Trackside ? s.spot : -1;
  if (cam) {
    CameraView v;
    if (camera <= static_cast<int>(riders)) {
      v = director_.ViewAt(rec_, t);
    } else {
      v.position = freePosition_;
      v.target = freePosition_ + Quaternion::Euler(freePitch_, freeYaw_, 0.0f) * Vector3::forward();
    }
    Vector3 dir = v.target - v.position;
    // LookRotation needs a direction; with camera and target in one place any will do.
    if (dir.sqrMagnitude() < 1e-6f) dir = Vector3::forward();
    cam->transform()->SetPositionAndRotation(v.position, Quaternion::LookRotation(dir));
    cam->fieldOfView = v.fieldOfView;
  }
  ShowLabels();
}

void ReplayTheatre::PlaceModels() {
  for (size_t r = 0; r < models_.size() && r < rec_.riders.size(); ++r) {
    GameObject* m = models_[r].get();
    if (!m) continue;
    const ReplayPose p = ShownPose(r);
    // ReplayRecorder::PoseOf turned the sign of the pitch when recording; here it is turned back.
    m->transform()->SetPositionAndRotation(p.position, Quaternion::Euler(-p.pitch, p.heading, p.lean));
  }
}

void ReplayTheatre::ShowLabels() {
  const float t = clock_.seconds();
  // 12.37 s gives 123 and reads 12.3, so the text is rebuilt only when the shown digit changes.
  const int tenths = static_cast<int>(std::floor(t * 10.0f));
  if (tenths != shownTenths_) {
    shownTenths_ = tenths;
    if (timeText) {
      char text[40];
      std::snprintf(text, sizeof text, "%.1f / %.1f s", static_cast<double>(tenths) / 10.0,
                    static_cast<double>(clock_.duration()));
      timeText->SetText(text);
    }
  }
  // Following play notifies nobody: only the player's drags scrub.
  if (timeline) timeline->SetValueWithoutNotify(clock_.duration() > 0.0f ? t / clock_.duration() : 0.0f);
  if (clock_.speed() != shownSpeed_ && speedText) {
    static const char* const kNames[ReplayClock::kSpeeds] = {"0.25x", "0.5x", "1x", "2x"};
    shownSpeed_ = clock_.speed();
    speedText->SetText(kNames[shownSpeed_]);
  }
  const int playingNow = clock_.playing() ? 1 : 0;
  if (playingNow != shownPlaying_ && playText) {
    shownPlaying_ = playingNow;
    playText->SetText(playingNow ? "II" : ">");
  }
  const int riders = static_cast<int>(rec_.riders.size());
  // The free camera shows no shot, so a constant -1 keeps the plan's cuts from rewriting its
  // label.
  const int shotNow = camera <= riders ? shot : -1;
  if ((camera != shownCamera_ || shotNow != shownShot_) && cameraText) {
    shownCamera_ = camera;
    shownShot_ = shotNow;
    char text[96];
    const char* shotName = ShotName(static_cast<ShotKind>(shot)).c_str();
    char rival[16];
    // Camera 1 is the player, so camera 2 is rival 1.
    std::snprintf(rival, sizeof rival, "%d", camera - 1);
    if (camera == 0)
      TextCatalog::Compose(text, sizeof text, Localized(loc::kDirector, "Director: {s}"), {{"{s}", shotName}});
    else if (camera == 1)
      TextCatalog::Compose(text, sizeof text, Localized(loc::kFollowYou, "You: {s}"), {{"{s}", shotName}});
    else if (camera <= riders)
      TextCatalog::Compose(text, sizeof text, Localized(loc::kFollowRival, "Rival {n}: {s}"),
                           {{"{n}", rival}, {"{s}", shotName}});
    else
      std::snprintf(text, sizeof text, "%s", Localized(loc::kFreeCamera, "Free camera").c_str());
    cameraText->SetText(text);
  }
}

void ReplayTheatre::PlaceMarks() {
  size_t used = 0;
  const float d = rec_.Duration();
  for (const ReplayEvent& e : rec_.events) {
    if (used == marks.size()) break;
    // The player's gates, where a jump with Shift goes.
    if (e.kind != ReplayEventKind::Gate || e.rider != 0 || !(d > 0.0f)) continue;
    RectTransform* m = marks[used++].get();
    if (!m) continue;
    // A gate at 20 s of 80 gets x = 0.25; equal anchors left and right pin the mark to that point
    // over the full height.
    const float x = e.time / d;
    m->anchorMin = Vector2(x, 0.0f);
    m->anchorMax = Vector2(x, 1.0f);
    m->gameObject()->SetActive(true);
  }
  for (size_t k = used; k < marks.size(); ++k)
    if (marks[k]) marks[k]->gameObject()->SetActive(false);
}

}  // namespace wl
