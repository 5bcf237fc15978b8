#include "game/race/GameManager.h"

#include "game/race/DeveloperKeys.h"

#include "game/Activation.h"
#include "game/ai/PositionManager.h"
#include "game/ai/VehicleInfo.h"
#include "game/audio/SoundManager.h"
#include "game/progress/DatabaseManager.h"
#include "game/race/LevelInfo.h"
#include "game/vehicles/VehicleStandardInput.h"
#include "packages/vehicles/VehicleCameras.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "game/race/RaceAchievements.h"
#include "game/race/RaceModeRules.h"
#include "game/race/RaceSceneUtil.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderers.h"
#include "platform/ui/Graphic.h"

namespace wl {

Ref<GameManager> GameManager::instance;

WL_REGISTER(GameManager) {
  r.Field("pausePanel", &GameManager::pausePanel);
  r.Field("gameplayPanel", &GameManager::gameplayPanel);
  r.Field("addTimePanel", &GameManager::addTimePanel);
  r.Field("missionCompletePanel", &GameManager::missionCompletePanel);
  r.Field("missionFailPanel", &GameManager::missionFailPanel);
  r.Field("loadingPanel", &GameManager::loadingPanel);
  r.Field("vehiclesPrefabs", &GameManager::vehiclesPrefabs);
  r.Field("endVehiclesPrefabs", &GameManager::endVehiclesPrefabs);
  r.Field("levelsPrefabs", &GameManager::levelsPrefabs);
  r.Field("racingLevelsPrefabs", &GameManager::racingLevelsPrefabs);
  r.Field("freeModePrefab", &GameManager::freeModePrefab);
  r.Field("vehicleObj", &GameManager::vehicleObj);
  r.Field("adsCallerEnd", &GameManager::adsCallerEnd);
  r.Field("waterDrops", &GameManager::waterDrops);
  r.Field("doubleRewardButton", &GameManager::doubleRewardButton);
  r.Field("envObj", &GameManager::envObj);
  r.Field("finishAtText", &GameManager::finishAtText);
  r.Field("vehicleTransform", &GameManager::vehicleTransform);
  r.Field("freeModePos", &GameManager::freeModePos);
  r.Field("countText", &GameManager::countText);
  r.Field("checkPointsText", &GameManager::checkPointsText);
  r.Field("timerText", &GameManager::timerText);
  r.Field("coinsTextGameplay", &GameManager::coinsTextGameplay);
  r.Field("coinsTextGameover", &GameManager::coinsTextGameover);
  r.Field("coinsEarnedText", &GameManager::coinsEarnedText);
  r.Field("levelCompleteRewardText", &GameManager::levelCompleteRewardText);
  r.Field("coinsTextGameComplete", &GameManager::coinsTextGameComplete);
  r.Field("nitroBar", &GameManager::nitroBar);
  r.Field("positionTexts", &GameManager::positionTexts);
  r.Field("vehicleInput", &GameManager::vehicleInput);
  r.Field("camController", &GameManager::camController);
  r.Field("vehicleCamera", &GameManager::vehicleCamera);
  r.Field("positionManager", &GameManager::positionManager);
  r.Field("mainCamera", &GameManager::mainCamera);
  r.Field("checkPointPS", &GameManager::checkPointPS);
  r.Field("coinPS", &GameManager::coinPS);
  r.Field("coinPSGift", &GameManager::coinPSGift);
  r.Field("waterEnterPS", &GameManager::waterEnterPS);
  r.Field("currentLevel", &GameManager::currentLevel);
  r.Field("currentVehicle", &GameManager::currentVehicle);
  r.Field("currentMode", &GameManager::currentMode);
  r.Field("isGameOver", &GameManager::isGameOver);
  r.Field("startCoins", &GameManager::startCoins);
  r.Field("isPaused", &GameManager::isPaused);
  r.Field("startTime", &GameManager::startTime);
  r.Field("isTimeAdded", &GameManager::isTimeAdded);
  r.Field("finishCounter", &GameManager::finishCounter);
  r.Field("checkPointCounter", &GameManager::checkPointCounter);
  r.Field("levelInfo", &GameManager::levelInfo);
  r.Field("timeLeft", &GameManager::timeLeft);
  r.Field("colonText", &GameManager::colonText);
  r.Field("finishPointMat", &GameManager::finishPointMat);
  r.Field("foamMat", &GameManager::foamMat);
  r.Field("finishPointOffset", &GameManager::finishPointOffset);
  r.Field("foamOffset", &GameManager::foamOffset);
  r.Field("isRacingEnd", &GameManager::isRacingEnd);
  r.Field("levelEarning", &GameManager::levelEarning);
  r.Field("coinsEarned", &GameManager::coinsEarned);
  r.Field("levelReward", &GameManager::levelReward);
  r.Field("velocity", &GameManager::velocity);
  r.Field("counter", &GameManager::counter);
  r.Field("currentReward", &GameManager::currentReward);
  r.Field("coinsAnimCounter", &GameManager::coinsAnimCounter);
  r.Field("tenCoinsAnimCounter", &GameManager::tenCoinsAnimCounter);
  r.Field("coinAnims", &GameManager::coinAnims);
  r.Field("tenCoinAnims", &GameManager::tenCoinAnims);
  r.Field("captureAllCheckpoints", &GameManager::captureAllCheckpoints);

  r.Method("MissionComplete", &GameManager::MissionComplete);
  r.Method("MissionFail", &GameManager::MissionFail);
  r.Method("CalculateGameTime", &GameManager::CalculateGameTime);
  r.Method("DoubleReward", &GameManager::DoubleReward);
  r.Method("WatchVideoToAddTime", &GameManager::WatchVideoToAddTime);
  r.Method("NoThanks", &GameManager::NoThanks);
  r.Method("RewardUser", &GameManager::RewardUser);
  r.Method("CoinPick", &GameManager::CoinPick);
  r.Method("FootballHit", &GameManager::FootballHit);
  r.Method("DisableCoinAnim", &GameManager::DisableCoinAnim);
  r.Method("DisableTenCoinAnim", &GameManager::DisableTenCoinAnim);
  r.Method("WarnUser", &GameManager::WarnUser);
  r.Method("DisableWarnUser", &GameManager::DisableWarnUser);
  r.Method("WaterEnter", &GameManager::WaterEnter);
  r.Method("DisableWaterDrops", &GameManager::DisableWaterDrops);
  r.Method("RaceEndTriggerEnter", &GameManager::RaceEndTriggerEnter);
  r.Method("Pause", &GameManager::Pause);
  r.Method("Resume", &GameManager::Resume);
  r.Method("ResetCar", &GameManager::ResetCar);
  r.Method("Restart", &GameManager::Restart);
  r.Method("Next", &GameManager::Next);
  r.Method("Home", &GameManager::Home);
  r.Method("ShowAdAndLoadScene", &GameManager::ShowAdAndLoadScene);
  r.Method("NextLevel", &GameManager::NextLevel);
  r.Method("Heiyaaaa", &GameManager::Heiyaaaa);
}

namespace {

// A stored index outside its list (a hand-edited or older save) falls back to the first entry.
int CheckedIndex(int value, int count, const char* what) {
  if (value >= 0 && value < count) return value;
  Debug::LogWarning(std::string("GameManager: stored ") + what + " " + std::to_string(value) +
                    " is out of range (0.." + std::to_string(count - 1) + "); using 0");
  return 0;
}

}  // namespace

void GameManager::Awake() {
  Screen::sleepTimeout = Screen::NeverSleep;
  instance = this;
  Time::SetTimeScale(1.0f);
  SetActiveIfPresent(envObj, true);
  hud_.Connect(events_);
  ListenForAchievements(events_);

  DatabaseManager* db = DatabaseManager::instance.get();
  if (!db) {
    Debug::LogError("GameManager: no progress store in the scene; the race cannot start");
    return;
  }
  currentLevel = db->GetCurrentLevel();
  currentVehicle = db->GetCurrentVehicle();
  currentMode = db->GetCurrentMode();
  startCoins = db->GetCoins();

  if (!IsKnownRaceMode(currentMode)) {
    Debug::LogWarning("GameManager: stored mode " + std::to_string(currentMode) + " is unknown; using free ride (0)");
    currentMode = RaceModeNumber(RaceMode::FreeRide);
  }
  if (vehiclesPrefabs.empty()) {
    Debug::LogError("GameManager: the scene lists no vehicle templates");
    return;
  }
  currentVehicle = CheckedIndex(currentVehicle, static_cast<int>(vehiclesPrefabs.size()), "vehicle");
  if (const std::vector<Prefab>* levels = Rules().Levels(*this)) {
    if (levels->empty()) {
      Debug::LogWarning("GameManager: the scene lists no levels for mode " + std::to_string(currentMode) +
                        "; using free ride (0)");
      currentMode = RaceModeNumber(RaceMode::FreeRide);
    } else {
      currentLevel = CheckedIndex(currentLevel, static_cast<int>(levels->size()), "level");
    }
  }

  GameObject* vehicle = Instantiate(vehiclesPrefabs[static_cast<size_t>(currentVehicle)]);
  vehicleObj = vehicle;
  vehicleTransform = vehicle->transform();
  ShowBalance(coinsTextGameplay.get());
  if (waterEnterPS) waterEnterPS->transform()->SetParent(vehicle->transform());
  Rules().BuildCourse(*this);

  startTime = static_cast<int>(Time::time());
  Aim();
  StartCoroutine(CountTextAnim());
  // The banner request belongs to the ad layer, which this build does not carry yet.
}

void GameManager::OnDestroy() {
  // Leaving the scene counts the play time since the last count.
  if (DatabaseManager::instance) CalculateGameTime();
}

void GameManager::Update() {
  if (isRacingEnd && vehicleTransform) CamerasLookAt(vehicleTransform.get());
  const float dt = Time::deltaTime();
  finishPointOffset.x -= 0.5f * dt;
  finishPointOffset.y = 0.0f;
  if (finishPointMat) finishPointMat->SetTextureOffset("_MainTex", finishPointOffset);
  foamOffset.x -= 0.08f * dt;
  foamOffset.y = 0.0f;
  if (foamMat) foamMat->SetTextureOffset("_MainTex", foamOffset);
  if (!DeveloperKeysEnabled()) return;
  if (Input::GetKeyDown(KeyCode::M))
    MissionComplete();
  else if (Input::GetKeyDown(KeyCode::N))
    MissionFail();
}

const RaceModeRules& GameManager::Rules() const { return RaceModeRules::For(Mode()); }

// ---- Set-up steps --------------------------------------------------------------------------------

void GameManager::SpawnLevel(const Prefab& level) {
  GameObject* spawned = Instantiate(level);
  spawned->SetActive(true);
  levelInfo = spawned->GetComponent<LevelInfo>();
  if (!levelInfo) Debug::LogError("GameManager: level template " + level.path() + " has no LevelInfo");
  if (levelInfo) race_scene::PlaceAt(vehicleTransform.get(), levelInfo->vehiclePos);
}

// The timer label's parent is the box that holds it.
void GameManager::ShowTimerBox(bool show) {
  if (timerText && timerText->transform()->parent()) timerText->transform()->parent()->gameObject()->SetActive(show);
}

// Outside racing levels there are no standings: the manager, the player's rank label and info go.
void GameManager::RemoveStandings() {
  if (positionManager) Destroy(positionManager->gameObject());
  if (!vehicleObj) return;
  if (auto* info = vehicleObj->GetComponent<VehicleInfo>()) {
    if (info->textMesh) Destroy(info->textMesh->gameObject());
    Destroy(info);
  }
}

void GameManager::Aim() {
  if (vehicleInput && vehicleObj) vehicleInput->target = vehicleObj->GetComponent<VehiclePhysicsController>();
  if (camController) camController->target = vehicleTransform;
  if (vehicleCamera) {
    vehicleCamera->target = vehicleTransform;
    mainCamera = vehicleCamera->GetComponentInChildren<Camera>(true);
  }
}

void GameManager::EnableCameras(bool controller, bool follower) {
  if (camController) camController->SetEnabled(controller);
  if (vehicleCamera) vehicleCamera->SetEnabled(follower);
}

void GameManager::MoveCameras(const Ref<Transform>& pose) {
  if (camController) race_scene::PlaceAt(camController->transform(), pose);
  if (vehicleCamera) race_scene::PlaceAt(vehicleCamera->transform(), pose);
}

void GameManager::CamerasLookAt(Transform* target) {
  if (vehicleCamera) vehicleCamera->transform()->LookAt(target);
  if (camController) camController->transform()->LookAt(target);
}

void GameManager::ShowBalance(Text* label) const {
  if (label && DatabaseManager::instance) label->SetText(std::to_string(DatabaseManager::instance->GetCoins()));
}

}  // namespace wl
