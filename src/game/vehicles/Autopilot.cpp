#include "game/vehicles/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/race/Assists.h"
#include "game/race/DeveloperKeys.h"
#include "game/race/GameManager.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/modes/RaceModeRules.h"
#include "game/vehicles/VehicleNitro1.h"
#include "game/vehicles/VehicleStandardInput.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace wl {

namespace {

// Driving constants, in world units, seconds and degrees.
constexpr float kSteerGain = 1.0f / 22.0f;  // full lock at 22 degrees off the line
constexpr float kReachRadius = 14.0f;       // a racing-level position checkpoint counts as passed
constexpr float kPassRadius = 35.0f;        // ... or once it is behind us and this close
constexpr float kNitroMaxAngle = 7.0f;      // nitro only when lined up this well
constexpr float kNitroMinDistance = 60.0f;  // ... with this much straight ahead
constexpr float kNitroMinSpeed = 20.0f;
constexpr float kMinCornerSpeed = 8.0f;  // never slow below this for a bend
constexpr float kStuckSpeed = 3.0f;      // slower than this while pushing forward is stuck
constexpr float kStuckTime = 1.0f;
constexpr float kReverseTime = 1.2f;
constexpr float kRecoveryWindow = 12.0f;  // attempts within this long escalate
constexpr float kNoProgressTime = 15.0f;  // no gain on the target this long: respawn

class AutopilotSystem final : public EngineSystem {
 public:
  static AutopilotSystem& Get() {
    static AutopilotSystem s;
    return s;
  }

  Autopilot::Stats stats;
  Ref<Transform> target;
  Autopilot::Advice advice;

  int order() const override { return 50; }

  void EngineStarted() override { Reload(); }
  void SceneUnloading(Scene&) override { Release(); }
  void SceneLoaded(Scene&) override { Reload(); }
  void EngineStopping() override { Release(); }

  void BeginFrame() override {
    // The drive assists of this race ask it what it would do; the autopilot itself drives.
    advising_ = !enabled_ && ThisRace().NeedsAutopilot();
    advice.fresh = false;
    if (!enabled_ && !advising_) return;
    GameManager* gm = GameManager::instance.get();
    VehicleStandardInput* vsi = gm ? gm->vehicleInput.get() : nullptr;
    VehiclePhysicsController* car = vsi ? vsi->target.get() : nullptr;
    // Drive only while the race screen with its controls is up: not during the countdown, the
    // pause menu, the add-time offer or the end panels.
    GameObject* panel = gm ? gm->gameplayPanel.get() : nullptr;
    const bool racing = car && !gm->isGameOver && !gm->isPaused && Time::timeScale() > 0.0f &&
                        (!panel || panel->activeInHierarchy());
    if (!racing) {
      if (gm && gm->isGameOver && driving_ && !advising_) Report(*gm);
      Release();
      return;
    }
    if (vsi != input_.get()) Begin(vsi, car);
    Drive(*gm, *vsi, *car);
  }

 private:
  bool enabled_ = false;
  bool advising_ = false;
  bool fed_ = false;  // it fed inputs since it began driving (not only advised)
  bool driving_ = false;
  Ref<VehicleStandardInput> input_;
  Ref<VehicleNitro1> nitro_;
  int positionIndex_ = 0;
  bool nitroHeld_ = false;
  bool nitroKeyUsable_ = false;
  KeyCode nitroKey_ = KeyCode::None;
  bool resetKeyHeld_ = false;
  float stuckFor_ = 0.0f;
  float reverseLeft_ = 0.0f;
  float reverseSteer_ = 0.0f;
  int attempts_ = 0;
  float sinceAttempt_ = 0.0f;
  float bestDistance_ = 0.0f;
  float noGainFor_ = 0.0f;
  Transform* progressTarget_ = nullptr;
  // The course's marks are passed on the way (counted here), not taken by the game.
  bool passedOnTheWay_ = false;

  void Reload() {
    Release();
    enabled_ = Autopilot::Enabled();
    stats = {};
    target.reset();
    input_.reset();
    positionIndex_ = 0;
  }

  void Begin(VehicleStandardInput* vsi, VehiclePhysicsController* car) {
    input_ = vsi;
    nitro_ = car->GetComponent<VehicleNitro1>();
    if (!nitro_) nitro_ = FindObjectOfType<VehicleNitro1>();
    // With the developer keys on, N also fails the race: never press it then.
    nitroKeyUsable_ = nitro_ && !(nitro_->key == KeyCode::N && DeveloperKeysEnabled());
    nitroKey_ = nitro_ ? nitro_->key : KeyCode::None;
    if (!advising_ && !VehicleNitro1::UsesButton() && nitro_ && !nitroKeyUsable_)
      Debug::LogWarning(
          "autopilot: with the developer keys on, the nitro key N would fail the race; driving without nitro");
    positionIndex_ = 0;
    stuckFor_ = reverseLeft_ = sinceAttempt_ = noGainFor_ = 0.0f;
    attempts_ = 0;
    progressTarget_ = nullptr;
    passedOnTheWay_ = false;
  }

  // Where to steer: the next checkpoint, then the finish; in racing levels the position
  // checkpoints in order, then the finish; in free ride nothing (it cruises in a wide circle, one
  // that clears the bay's islands on its swell).
  Transform* PickTarget(GameManager& gm, const Vector3& pos, const Vector3& fwd) {
    LevelInfo* li = gm.levelInfo.get();
    if (!li) return nullptr;
    const AutopilotCourse course = gm.Rules().AutopilotTargets(*li);
    passedOnTheWay_ = course.passedOnTheWay;
    if (course.passedOnTheWay) {
      Transform* group = course.marks;
      const int n = group ? group->childCount() : 0;
      while (positionIndex_ < n) {
        Transform* cp = group->GetChild(positionIndex_);
        Vector3 to = cp->position() - pos;
        to.y = 0;
        const float d = to.magnitude();
        const bool behind = Vector3::Dot(to, fwd) < 0.0f;
        if (d > kReachRadius && !(behind && d < kPassRadius)) return cp;
        ++positionIndex_;
        ++stats.targetsReached;
      }
      return li->endPoint.get();
    }
    Transform* wps = course.marks;
    const int taken = gm.checkPointCounter;
    if (wps && taken < wps->childCount()) return wps->GetChild(taken);
    return li->endPoint.get();
  }

  void Drive(GameManager& gm, VehicleStandardInput& vsi, VehiclePhysicsController& car) {
    driving_ = true;
    ++stats.frames;
    const float dt = Time::deltaTime();
    stats.seconds += dt;
    Transform* tr = car.transform();
    const Vector3 pos = tr->position();
    Vector3 fwd = tr->forward();
    fwd.y = 0;
    fwd = fwd.normalized();

    Transform* goal = PickTarget(gm, pos, fwd);
    if (goal != progressTarget_) {
      if (progressTarget_ && !passedOnTheWay_) ++stats.targetsReached;
      progressTarget_ = goal;
      bestDistance_ = 1e30f;
      noGainFor_ = 0.0f;
    }
    target = goal;

    float angle = 0.0f, distance = 0.0f;
    if (goal) {
      Vector3 local = tr->InverseTransformDirection(goal->position() - pos);
      local.y = 0;
      distance = local.magnitude();
      angle = std::atan2(local.x, local.z) * Mathf::Rad2Deg;
    }
    const float speed = car.speed;
    const float absAngle = std::fabs(angle);

    float steerOut = goal ? std::clamp(angle * kSteerGain, -1.0f, 1.0f) : 0.42f;
    float forward = 1.0f, reverse = 0.0f, hand = 0.0f;
    // Corner speed: the arc through the goal from here has radius d / (2 sin bearing); above the
    // speed at which the hull can turn that tight, coast or brake, else it orbits the gate.
    if (goal && absAngle > 15.0f) {
      const float yawRate = car.tuning.turnRate * Mathf::Deg2Rad * 0.75f;
      const float radius = distance / (2.0f * std::sin(std::min(absAngle, 90.0f) * Mathf::Deg2Rad));
      const float cornerSpeed = std::max(kMinCornerSpeed, yawRate * radius);
      if (speed > cornerSpeed + 4.0f) {
        forward = 0.0f;
        reverse = 1.0f;  // moving forwards, so this brakes
      } else if (speed > cornerSpeed) {
        forward = 0.0f;
      }
      if (absAngle > 60.0f && speed > 15.0f) hand = 1.0f;
    }

    // Progress on the goal; a long stretch without any means we are circling or wedged.
    if (goal) {
      if (distance < bestDistance_ - 2.0f) {
        bestDistance_ = distance;
        noGainFor_ = 0.0f;
      } else {
        noGainFor_ += dt;
      }
    }

    // Stuck: pushing forward but not moving. Back off, then use the reset key, then respawn.
    sinceAttempt_ += dt;
    if (sinceAttempt_ > kRecoveryWindow) attempts_ = 0;
    bool pressReset = false;
    // Advising the steering alone, it cannot tell a player waiting from one stuck: no backing off.
    const bool mayBackOff = !advising_ || ThisRace().autoThrottle;
    if (reverseLeft_ > 0.0f) {
      reverseLeft_ -= dt;
      forward = 0.0f;
      reverse = 1.0f;
      hand = 0.0f;
      steerOut = reverseSteer_;
      stuckFor_ = 0.0f;
    } else if (speed < kStuckSpeed && mayBackOff) {
      stuckFor_ += dt;
      stats.longestStuck = std::max(stats.longestStuck, stuckFor_);
      if (stuckFor_ >= kStuckTime) {
        stuckFor_ = 0.0f;
        sinceAttempt_ = 0.0f;
        ++attempts_;
        if (attempts_ <= 2) {
          reverseLeft_ = kReverseTime;
          reverseSteer_ = angle > 0.0f ? -1.0f : 1.0f;  // reversing swings the nose toward the goal
          ++stats.reverses;
        } else if (attempts_ == 3) {
          pressReset = true;
          ++stats.resets;
        } else {
          if (!advising_) gm.ResetCar();
          ++stats.resets;
          attempts_ = 0;
        }
      }
    } else {
      stuckFor_ = 0.0f;
    }
    if (goal && noGainFor_ > kNoProgressTime && !advising_) {
      Debug::LogWarning("autopilot: no gain on " + goal->gameObject()->path() + " for 15 s; using the reset button");
      gm.ResetCar();
      ++stats.resets;
      noGainFor_ = 0.0f;
      bestDistance_ = 1e30f;
    }

    const bool wantNitro = goal && reverseLeft_ <= 0.0f && absAngle < kNitroMaxAngle && distance > kNitroMinDistance &&
                           speed > kNitroMinSpeed;
    if (nitroHeld_) stats.nitroTime += dt;
    if (advising_) {
      advice = {true, steerOut, forward, reverse, hand};
      return;
    }
    Feed(vsi, steerOut, forward, reverse, hand, wantNitro, pressReset);
  }

  // Writes the inputs where a player's would land: the named axes and keys, or on Android the
  // touch operations; nitro through the button handlers on button platforms, else the key.
  void Feed(VehicleStandardInput& vsi, float steerOut, float forward, float reverse, float hand, bool nitro,
            bool pressReset) {
    fed_ = true;
    if (Application::platform() == RuntimePlatform::Android) {
      vsi.SteerInput(steerOut);
      vsi.RaceInput(forward > 0.25f ? 1 : 0);
      vsi.BrakeInput(reverse > 0.25f ? 1 : 0);
      vsi.HandBrakeInput(hand > 0.5f ? 1 : 0);
    } else {
      Input::FeedAxis(vsi.steerAxis, steerOut);
      if (vsi.throttleAndBrakeInput == VehicleStandardInput::ThrottleAndBrakeInput::SeparateAxes) {
        Input::FeedAxis(vsi.throttleAxis, forward);
        Input::FeedAxis(vsi.brakeAxis, reverse);
      } else {
        Input::FeedAxis(vsi.throttleAndBrakeAxis, forward - reverse);
      }
      Input::FeedAxis(vsi.handbrakeAxis, hand);
    }
    SetNitro(vsi, nitro);
    if (resetKeyHeld_) {
      Input::FeedKey(vsi.resetVehicleKey, false);
      resetKeyHeld_ = false;
    }
    if (pressReset) {
      Input::FeedKey(vsi.resetVehicleKey, true);
      resetKeyHeld_ = true;
    }
  }

  void SetNitro(VehicleStandardInput& vsi, bool on) {
    if (on == nitroHeld_) return;
    if (on && !VehicleNitro1::UsesButton() && !nitroKeyUsable_) return;
    nitroHeld_ = on;
    if (VehicleNitro1::UsesButton()) {
      // Held as long as it wants the boost, whatever the player's hold or toggle choice.
      if (on)
        vsi.StartNitro();
      else
        vsi.StopNitro();
    } else if (nitroKeyUsable_) {
      Input::FeedKey(nitroKey_, on);
    }
  }

  // One line when the race ends, for calibrating level times and checking soak runs.
  void Report(const GameManager& gm) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "autopilot: race over after %.2f s driven, %d checkpoints, %d targets, %d reverses, %d resets, "
                  "longest stuck %.2f s, nitro %.2f s, %d s left",
                  static_cast<double>(stats.seconds), gm.checkPointCounter, stats.targetsReached, stats.reverses,
                  stats.resets, static_cast<double>(stats.longestStuck), static_cast<double>(stats.nitroTime),
                  gm.clock().timeLeft);
    Debug::Log(line);
  }

  // Lets go of everything, so a person at the keyboard has the controls again.
  void Release() {
    if (!driving_) return;
    driving_ = false;
    target.reset();
    advice = {};
    if (!fed_) {
      reverseLeft_ = stuckFor_ = 0.0f;
      return;  // it only advised: there is nothing to let go of
    }
    fed_ = false;
    if (VehicleStandardInput* vsi = input_.get()) {
      if (Application::platform() == RuntimePlatform::Android) {
        vsi->SteerInput(0.0f);
        vsi->RaceInput(0);
        vsi->BrakeInput(0);
        vsi->HandBrakeInput(0);
      } else {
        Input::ClearAxis(vsi->steerAxis);
        Input::ClearAxis(vsi->throttleAndBrakeAxis);
        Input::ClearAxis(vsi->throttleAxis);
        Input::ClearAxis(vsi->brakeAxis);
        Input::ClearAxis(vsi->handbrakeAxis);
      }
      SetNitro(*vsi, false);
      if (resetKeyHeld_) Input::FeedKey(vsi->resetVehicleKey, false);
    } else {
      // The input component went with its scene: clear the default axes it would have read.
      for (const char* axis : {"Horizontal", "Vertical", "Fire2", "Fire3", "Jump"}) Input::ClearAxis(axis);
      if (nitroHeld_ && VehicleNitro1::UsesButton()) VehicleNitro1::NitroClicked = false;
      if (nitroHeld_ && !VehicleNitro1::UsesButton() && nitroKeyUsable_) Input::FeedKey(nitroKey_, false);
      if (resetKeyHeld_) Input::FeedKey(KeyCode::Return, false);
    }
    nitroHeld_ = false;
    resetKeyHeld_ = false;
    reverseLeft_ = stuckFor_ = 0.0f;
  }
};

[[maybe_unused]] const bool kRegistered = (Engine::Get().AddSystem(&AutopilotSystem::Get()), true);

}  // namespace

bool Autopilot::Enabled() { return Application::Setting("autopilot") == "1"; }
const Autopilot::Stats& Autopilot::stats() { return AutopilotSystem::Get().stats; }
Transform* Autopilot::currentTarget() { return AutopilotSystem::Get().target.get(); }
const Autopilot::Advice& Autopilot::advice() { return AutopilotSystem::Get().advice; }

}  // namespace wl
