/*
 * Sets up a race when its scene wakes and does the manager's work for each frame. Awake reads the
 * stored selections, replaces unusable ones, spawns the vehicle, lets the mode's rules build the
 * course and starts the countdown with the bike held. The rules call back into steps such as
 * SpawnLevel and RemoveStandings, which work on the vehicle, so it has to exist first. Update
 * turns the cameras at the end of a race and scrolls two materials. OnDestroy puts the
 * process-wide assists and game speed back.
 */
#include "game/race/GameManager.h"

#include "game/race/DeveloperKeys.h"

#include "game/Activation.h"
#include "game/ads/AdMob_KVX.h"
#include "game/ai/PositionManager.h"
#include "game/ai/VehicleInfo.h"
#include "game/audio/SoundManager.h"
#include "game/progress/DatabaseManager.h"
#include "game/race/Assists.h"
#include "game/race/RaceAchievements.h"
#include "game/race/RaceSceneUtil.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/modes/RaceModeRules.h"
#include "game/vehicles/VehicleNitro1.h"
#include "game/vehicles/VehicleStandardInput.h"
#include "packages/vehicles/VehicleCameras.h"
#include "packages/vehicles/VehiclePhysicsController.h"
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
  WL_FIELD(pausePanel);
  WL_FIELD(gameplayPanel);
  WL_FIELD(addTimePanel);
  WL_FIELD(missionCompletePanel);
  WL_FIELD(missionFailPanel);
  WL_FIELD(loadingPanel);
  WL_FIELD(vehiclesPrefabs);
  WL_FIELD(endVehiclesPrefabs);
  WL_FIELD(levelsPrefabs);
  WL_FIELD(racingLevelsPrefabs);
  WL_FIELD(freeModePrefab);
  WL_RUNTIME(vehicleObj);
  WL_FIELD(adsCallerEnd);
  WL_FIELD(waterDrops);
  WL_FIELD(doubleRewardButton);
  WL_FIELD(envObj);
  WL_FIELD(finishAtText);
  WL_RUNTIME(vehicleTransform);
  WL_FIELD(freeModePos);
  WL_FIELD(countText);
  WL_FIELD(checkPointsText);
  WL_FIELD(timerText);
  WL_FIELD(coinsTextGameplay);
  WL_FIELD(coinsTextGameover);
  WL_FIELD(coinsEarnedText);
  WL_FIELD(levelCompleteRewardText);
  WL_FIELD(coinsTextGameComplete);
  WL_FIELD(nitroBar);
  WL_FIELD(positionTexts);
  WL_FIELD(vehicleInput);
  WL_FIELD(camController);
  WL_FIELD(vehicleCamera);
  WL_FIELD(positionManager);
  WL_FIELD(mainCamera);
  WL_FIELD(checkPointPS);
  WL_FIELD(coinPS);
  WL_FIELD(coinPSGift);
  WL_FIELD(waterEnterPS);
  WL_RUNTIME(currentLevel);
  WL_RUNTIME(currentVehicle);
  WL_RUNTIME(currentMode);
  WL_RUNTIME(isGameOver);
  WL_RUNTIME(startCoins);
  WL_RUNTIME(isPaused);
  WL_RUNTIME(startTime);
  // The entries ending in _IN name the part that holds the member, here the one clock() returns,
  // because GameManager has no such field itself.
  WL_RUNTIME_IN(clock(), isTimeAdded);
  WL_RUNTIME_IN(racing(), finishCounter);
  WL_RUNTIME(checkPointCounter);
  WL_RUNTIME(levelInfo);
  WL_RUNTIME_IN(clock(), timeLeft);
  WL_FIELD_IN(clock(), colonText);
  WL_FIELD(finishPointMat);
  WL_FIELD(foamMat);
  WL_RUNTIME(finishPointOffset);
  WL_RUNTIME(foamOffset);
  WL_RUNTIME(isRacingEnd);
  WL_RUNTIME_IN(outcome(), levelEarning);
  WL_RUNTIME_IN(outcome(), coinsEarned);
  WL_RUNTIME_IN(outcome(), levelReward);
  WL_RUNTIME(velocity);
  WL_RUNTIME(counter);
  WL_RUNTIME_IN(outcome(), currentReward);
  WL_RUNTIME_IN(popups(), coinsAnimCounter);
  WL_RUNTIME_IN(popups(), tenCoinsAnimCounter);
  WL_FIELD_IN(popups(), coinAnims);
  WL_FIELD_IN(popups(), tenCoinAnims);
  WL_FIELD(captureAllCheckpoints);

  WL_METHOD(MissionComplete);
  WL_METHOD(MissionFail);
  WL_METHOD(CalculateGameTime);
  WL_METHOD(DoubleReward);
  WL_METHOD(WatchVideoToAddTime);
  WL_METHOD(NoThanks);
  WL_METHOD(RewardUser);
  WL_METHOD(CoinPick);
  WL_METHOD(FootballHit);
  WL_METHOD(DisableCoinAnim);
  WL_METHOD(DisableTenCoinAnim);
  WL_METHOD(WarnUser);
  WL_METHOD(DisableWarnUser);
  WL_METHOD(WaterEnter);
  WL_METHOD(DisableWaterDrops);
  WL_METHOD(RaceEndTriggerEnter);
  WL_METHOD(Pause);
  WL_METHOD(Resume);
  WL_METHOD(ResetCar);
  WL_METHOD(Restart);
  WL_METHOD(Next);
  WL_METHOD(Home);
  WL_METHOD(ShowAdAndLoadScene);
  WL_METHOD(NextLevel);
  WL_METHOD(Heiyaaaa);
}

namespace {

// A stored index outside its list (a hand-edited or older save) falls back to the first entry.
int CheckedIndex(int value, int count, const char* what) {
  // With 5 entries a stored 7 is reported as outside 0..4 and becomes 0. The list must not be
  // empty, since 0 would then be out of range too; both callers test for that first.
  if (value >= 0 && value < count) return value;
  Debug::LogWarning(std::string("GameManager: stored ") + what + " " + std::to_string(value) + " is out of range (0.." +
                    std::to_string(count - 1) + "); using 0");
  return 0;
}

}  // namespace

// An early return leaves the scene without a countdown: no progress store, no vehicle templates,
// or a template that cannot be spawned. vehicleObj then stays null, so the helpers further down
// test it before use.
void GameManager::Awake() {
  Screen::sleepTimeout = Screen::NeverSleep;
  instance = this;
  Time::SetTimeScale(1.0f);
  SetActiveIfPresent(envObj, true);
  // Listeners are attached before the vehicle and course are spawned, so an event raised during
  // set-up already finds them.
  popups_.Connect(events_);
  ListenForAchievements(events_);

  DatabaseManager* db = DatabaseManager::instance.get();
  if (!db) {
    Debug::LogError("GameManager: no progress store in the scene; the race cannot start");
    return;
  }
  // The difficulty and assists hold for the whole race; the game speed composes with pause's scale.
  BeginRaceAssists(RaceAssists::FromSettings());
  // Turns per cent into a factor, 80 into 0.8. It has to follow BeginRaceAssists, or ThisRace()
  // would still give the previous values.
  Time::SetGameSpeed(static_cast<float>(ThisRace().gameSpeed) / 100.0f);
  currentLevel = db->GetCurrentLevel();
  currentVehicle = db->GetCurrentVehicle();
  currentMode = db->GetCurrentMode();
  startCoins = db->GetCoins();

  // The mode must be a known one before Rules() is first asked below. Only this object's copy
  // changes; the stored mode is not written back.
  if (!RaceModeRules::Find(currentMode)) {
    Debug::LogWarning("GameManager: stored mode " + std::to_string(currentMode) + " is unknown; using free ride (0)");
    currentMode = RaceModeNumber(RaceMode::FreeRide);
  }
  if (vehiclesPrefabs.empty()) {
    Debug::LogError("GameManager: the scene lists no vehicle templates");
    return;
  }
  currentVehicle = CheckedIndex(currentVehicle, static_cast<int>(vehiclesPrefabs.size()), "vehicle");
  // A null list means the mode has no levels, as in free ride, and currentLevel then keeps its
  // stored number. An empty list changes the mode instead, and because Rules() looks the mode up
  // again on each call, BuildCourse below already runs free ride's rules.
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
  if (!vehicle) return;  // the template is broken: Instantiate said which and why
  vehicleObj = vehicle;
  vehicleTransform = vehicle->transform();
  ShowBalance(coinsTextGameplay.get());
  if (waterEnterPS) waterEnterPS->transform()->SetParent(vehicle->transform());
  // Needs vehicleTransform, because the course places the bike at its start. It also has to
  // precede the timer text: free ride, for one, shows the box and sets timeLeft to 100 here.
  Rules().BuildCourse(*this);
  // The timer box shows the level's whole time from the start, not an empty box until the timer runs.
  if (timerText && timerText->gameObject()->activeInHierarchy()) clock_.ShowTimeLeft(false);

  startTime = static_cast<int>(Time::time());
  Aim();
  // The bike is locked before the countdown starts, so it cannot drive off in between.
  HoldOnGrid(true);
  StartCoroutine(CountTextAnim());
  AdMob_KVX::RequestBanner();
}

void GameManager::OnDestroy() {
  // Leaving the scene counts the play time since the last count.
  if (DatabaseManager::instance) CalculateGameTime();
  // Assists and game speed outlive the scene. Without these two resets, a race at 80 % would leave
  // the next scene running at that pace.
  EndRaceAssists();
  Time::SetGameSpeed(1.0f);
}

void GameManager::Update() {
  // endLook_ wins over the bike once it is set. With neither case true, the cameras are left to
  // their own controllers.
  if (endLook_)
    CamerasLookAt(endLook_.get());
  else if (isRacingEnd && vehicleTransform)
    CamerasLookAt(vehicleTransform.get());
  const float dt = Time::deltaTime();
  // Moves half a texture width per second, so a frame of 0.02 s shifts it by 0.01. The offset
  // keeps falling and is not wrapped here.
  finishPointOffset.x -= 0.5f * dt;
  finishPointOffset.y = 0.0f;
  if (finishPointMat) finishPointMat->SetTextureOffset("_MainTex", finishPointOffset);
  foamOffset.x -= 0.08f * dt;
  foamOffset.y = 0.0f;
  if (foamMat) foamMat->SetTextureOffset("_MainTex", foamOffset);
  // Everything below this line runs only with the developer keys on, so work needed in each frame
  // belongs above it. If M and N go down in the same frame, M wins.
  if (!DeveloperKeysEnabled()) return;
  if (Input::GetKeyDown(KeyCode::M))
    MissionComplete();
  else if (Input::GetKeyDown(KeyCode::N))
    MissionFail();
}

const RaceModeRules& GameManager::Rules() const { return RaceModeRules::For(currentMode); }

// ---- Set-up steps --------------------------------------------------------------------------------

void GameManager::SpawnLevel(const Prefab& level) {
  GameObject* spawned = Instantiate(level);
  if (!spawned) return;  // the template is broken: Instantiate said which and why
  // Switches the level on even when its template was saved switched off.
  spawned->SetActive(true);
  levelInfo = spawned->GetComponent<LevelInfo>();
  if (!levelInfo) Debug::LogError("GameManager: level template " + level.path() + " has no LevelInfo");
  // Without a LevelInfo the level stays in the scene, but levelInfo is null and the bike keeps the
  // pose it was spawned with.
  if (levelInfo) race_scene::PlaceAt(vehicleTransform.get(), levelInfo->vehiclePos);
}

// The timer label's parent is the box that holds it.
void GameManager::ShowTimerBox(bool show) {
  if (timerText && timerText->transform()->parent()) timerText->transform()->parent()->gameObject()->SetActive(show);
}

// Outside racing levels there are no standings: the manager, the player's rank label and info go.
void GameManager::RemoveStandings() {
  // Removes the manager's whole object, not just the component.
  if (positionManager) Destroy(positionManager->gameObject());
  // The standings' panel on the race screen would stand empty.
  if (!positionTexts.empty() && positionTexts[0] && positionTexts[0]->transform()->parent())
    positionTexts[0]->transform()->parent()->gameObject()->SetActive(false);
  if (!vehicleObj) return;
  if (auto* info = vehicleObj->GetComponent<VehicleInfo>()) {
    // The label is a separate object reached through info, so it is dealt with before info itself.
    if (info->textMesh) Destroy(info->textMesh->gameObject());
    Destroy(info);
  }
}

void GameManager::Aim() {
  if (vehicleInput && vehicleObj) vehicleInput->SetTarget(vehicleObj->GetComponent<VehiclePhysicsController>());
  if (camController) camController->SetTarget(vehicleTransform);
  if (vehicleCamera) {
    vehicleCamera->SetTarget(vehicleTransform);
    // Replaces the camera assigned in the scene with the one found under vehicleCamera. When
    // vehicleCamera is missing, the scene's assignment stays.
    mainCamera = vehicleCamera->GetComponentInChildren<Camera>(true);
  }
}

// Uses two different switches: the physics controller stays enabled and only its driveLocked flag
// changes, while the nitro component is disabled outright. A vehicle lacking either component just
// skips that half.
void GameManager::HoldOnGrid(bool hold) {
  if (!vehicleObj) return;
  if (auto* drive = vehicleObj->GetComponent<VehiclePhysicsController>()) drive->driveLocked = hold;
  if (auto* nitro = vehicleObj->GetComponent<VehicleNitro1>()) nitro->SetEnabled(!hold);
}

// The two switches are independent: (false, true) leaves only vehicleCamera running, and (false,
// false) stops both so that a pose set by MoveCameras is not overridden by them.
void GameManager::EnableCameras(bool controller, bool follower) {
  if (camController) camController->SetEnabled(controller);
  if (vehicleCamera) vehicleCamera->SetEnabled(follower);
}

void GameManager::MoveCameras(const Ref<Transform>& pose) {
  if (camController) race_scene::PlaceAt(camController->transform(), pose);
  if (vehicleCamera) race_scene::PlaceAt(vehicleCamera->transform(), pose);
}

// The target is not tested for null here; Update checks it before calling.
void GameManager::CamerasLookAt(Transform* target) {
  if (vehicleCamera) vehicleCamera->transform()->LookAt(target);
  if (camController) camController->transform()->LookAt(target);
}

void GameManager::ShowBalance(Text* label) const {
  // Writes the balance as it is at this moment, so a label has to be shown again after coins
  // change. With no label or no store, nothing is written.
  if (label && DatabaseManager::instance) label->SetText(std::to_string(DatabaseManager::instance->GetCoins()));
}

}  // namespace wl
