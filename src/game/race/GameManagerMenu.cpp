// The race screen's buttons: pause and resume, reset, restart, next and home with the two-second
// loading screen (which lets the game-end ad caller run), and the developer level-cycling tool.
#include "game/race/GameManager.h"

#include "game/Activation.h"
#include "game/progress/DatabaseManager.h"
#include "game/race/RaceSceneUtil.h"
#include "game/race/course/LevelInfo.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"

namespace wl {

namespace {
constexpr const char* kMenuScene = "home";
// A scene without a name (a test scene) reloads as the race scene.
constexpr const char* kRaceScene = "game";
// The cycling tool wraps after the last checkpoint level.
constexpr int kLastCycledLevel = 19;
constexpr float kCycleSettleSeconds = 0.2f;

std::string ActiveSceneName() {
  Scene* active = SceneManager::GetActiveScene();
  return active ? active->name() : std::string(kRaceScene);
}
}  // namespace

void GameManager::Pause() {
  Time::SetTimeScale(0.0f);
  isPaused = true;
  SetActiveIfPresent(pausePanel, true);
  SetActiveIfPresent(gameplayPanel, false);
  if (vehicleObj)
    if (auto* rb = vehicleObj->GetComponent<Rigidbody>()) velocity = rb->velocity();
  SetActiveIfPresent(vehicleObj, false);
  race_scene::PlayClip(&SoundManager::buttonClickClip);
}

void GameManager::Resume() {
  Time::SetTimeScale(1.0f);
  isPaused = false;
  SetActiveIfPresent(pausePanel, false);
  SetActiveIfPresent(gameplayPanel, true);
  race_scene::PlayClip(&SoundManager::buttonClickClip);
  SetActiveIfPresent(vehicleObj, true);
  if (vehicleObj)
    if (auto* rb = vehicleObj->GetComponent<Rigidbody>()) rb->SetVelocity(velocity);
}

void GameManager::ResetCar() {
  if (vehicleObj)
    if (auto* pc = vehicleObj->GetComponent<VehiclePhysicsController>()) pc->Respawn();
}

// While paused the waiting routines stand still, so the paused paths load at once.
void GameManager::Home() {
  if (!isPaused) {
    ShowAdAndLoadScene(kMenuScene);
  } else {
    SceneManager::LoadScene(kMenuScene);
    race_scene::PlayClip(&SoundManager::buttonClickClip);
  }
}

void GameManager::Restart() {
  const std::string name = ActiveSceneName();
  if (isPaused) {
    SceneManager::LoadScene(name);
    race_scene::PlayClip(&SoundManager::buttonClickClip);
  } else {
    ShowAdAndLoadScene(name);
  }
}

// The last-level test uses the checkpoint list in every mode.
void GameManager::Next() {
  if (currentLevel >= static_cast<int>(levelsPrefabs.size()) - 1) {
    SceneManager::LoadScene(kMenuScene);
    return;
  }
  currentLevel += 1;
  if (auto* db = DatabaseManager::instance.get()) db->SetCurrentLevel(currentLevel);
  ShowAdAndLoadScene(ActiveSceneName());
}

void GameManager::ShowAdAndLoadScene(const std::string& sceneName) { StartCoroutine(LoadingRoutine(sceneName)); }

Routine GameManager::LoadingRoutine(std::string sceneName) {
  SetActiveIfPresent(loadingPanel, true);
  co_await clock_.waitOneSecond;
  SetActiveIfPresent(adsCallerEnd, true);
  co_await clock_.waitOneSecond;
  SceneManager::LoadScene(sceneName);
}

void GameManager::NextLevel() {
  if (levelsPrefabs.empty() || !vehicleObj) return;
  // The levels of the tool are spawned once, inactive, and then switched on and off in turn.
  cycleLevels_.resize(levelsPrefabs.size());
  auto spawned = [&](int i) -> GameObject* {
    auto& slot = cycleLevels_[static_cast<size_t>(i)];
    if (!slot) {
      slot = Instantiate(levelsPrefabs[static_cast<size_t>(i)]);
      if (slot) slot->SetActive(false);
    }
    return slot.get();
  };
  if (counter < 0 || counter >= static_cast<int>(levelsPrefabs.size())) counter = 0;
  if (GameObject* shown = spawned(counter)) shown->SetActive(false);
  const int following = counter + 1;
  counter = following > kLastCycledLevel || following >= static_cast<int>(levelsPrefabs.size()) ? 0 : following;
  GameObject* level = spawned(counter);
  if (!level) return;
  if (auto* info = level->GetComponent<LevelInfo>()) race_scene::PlaceAt(vehicleTransform.get(), info->vehiclePos);
  level->SetActive(true);
  if (auto* rb = vehicleObj->GetComponent<Rigidbody>()) {
    rb->SetVelocity(Vector3::zero());
    rb->isKinematic = true;
  }
  Invoke("Heiyaaaa", kCycleSettleSeconds);
}

// The level tool's settle step: the vehicle falls again.
void GameManager::Heiyaaaa() {
  if (vehicleObj)
    if (auto* rb = vehicleObj->GetComponent<Rigidbody>()) rb->isKinematic = false;
}

}  // namespace wl
