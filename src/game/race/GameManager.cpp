#include "game/race/GameManager.h"

#include "game/race/DeveloperKeys.h"

#include <cstdio>

#include "game/ads/RewardedAdsController.h"
#include "game/ai/AIPath.h"
#include "game/ai/AIVehicle.h"
#include "game/ai/PositionManager.h"
#include "game/ai/VehicleInfo.h"
#include "game/progress/DatabaseManager.h"
#include "game/progress/PrefKeys.h"
#include "game/race/LevelInfo.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderers.h"
#include "platform/ui/Graphic.h"
#include "platform/vehicles/VehicleCameras.h"
#include "platform/vehicles/VehiclePhysicsController.h"
#include "game/vehicles/VehicleStandardInput.h"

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
  WL_RUNTIME(isTimeAdded);
  WL_RUNTIME(finishCounter);
  WL_RUNTIME(checkPointCounter);
  WL_RUNTIME(levelInfo);
  WL_RUNTIME(timeLeft);
  WL_FIELD(colonText);
  WL_FIELD(finishPointMat);
  WL_FIELD(foamMat);
  WL_RUNTIME(finishPointOffset);
  WL_RUNTIME(foamOffset);
  WL_RUNTIME(isRacingEnd);
  WL_RUNTIME(levelEarning);
  WL_RUNTIME(coinsEarned);
  WL_RUNTIME(levelReward);
  WL_RUNTIME(velocity);
  WL_RUNTIME(counter);
  WL_RUNTIME(currentReward);
  WL_RUNTIME(coinsAnimCounter);
  WL_RUNTIME(tenCoinsAnimCounter);
  WL_FIELD(coinAnims);
  WL_FIELD(tenCoinAnims);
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

void Play(const Ref<AudioClip> SoundManager::*slot) {
  if (auto* sm = SoundManager::instance.get()) sm->PlayOneShotClip((sm->*slot).get());
}

void SetActive(const Ref<GameObject>& go, bool active) {
  if (auto* g = go.get()) g->SetActive(active);
}

void SetLabel(const Ref<Text>& label, int value) {
  if (auto* t = label.get()) t->SetText(std::to_string(value));
}

void MoveTo(Transform* t, const Ref<Transform>& pose) {
  if (t && pose) t->SetPositionAndRotation(pose->position(), pose->rotation());
}

int ChildCount(const Ref<Transform>& t) { return t ? t->childCount() : 0; }

// A stored index outside its list (a hand-edited or older save) falls back to the first entry.
int Checked(int value, int count, const char* what) {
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
  SetActive(envObj, true);
  coinAnimQueue_.reserve(coinAnims.size() + 8);
  tenCoinAnimQueue_.reserve(tenCoinAnims.size() + 8);

  DatabaseManager* db = DatabaseManager::instance.get();
  if (!db) {
    Debug::LogError("GameManager: no progress store in the scene; the race cannot start");
    return;
  }
  currentLevel = db->GetCurrentLevel();
  currentVehicle = db->GetCurrentVehicle();
  currentMode = db->GetCurrentMode();
  startCoins = db->GetCoins();

  if (currentMode < 0 || currentMode > 2) {
    Debug::LogWarning("GameManager: stored mode " + std::to_string(currentMode) + " is unknown; using free ride (0)");
    currentMode = 0;
  }
  if (vehiclesPrefabs.empty()) {
    Debug::LogError("GameManager: the scene lists no vehicle templates");
    return;
  }
  currentVehicle = Checked(currentVehicle, static_cast<int>(vehiclesPrefabs.size()), "vehicle");
  if (currentMode != 0) {
    const auto& levels = currentMode == 2 ? racingLevelsPrefabs : levelsPrefabs;
    if (levels.empty()) {
      Debug::LogWarning("GameManager: the scene lists no levels for mode " + std::to_string(currentMode) +
                        "; using free ride (0)");
      currentMode = 0;
    } else {
      currentLevel = Checked(currentLevel, static_cast<int>(levels.size()), "level");
    }
  }

  GameObject* vehicle = Instantiate(vehiclesPrefabs[static_cast<size_t>(currentVehicle)]);
  vehicleObj = vehicle;
  vehicleTransform = vehicle->transform();
  ShowBalance(coinsTextGameplay.get());
  if (waterEnterPS) waterEnterPS->transform()->SetParent(vehicle->transform());

  if (currentMode == 2 || currentMode == 1) {
    const Prefab& level = currentMode == 2 ? racingLevelsPrefabs[static_cast<size_t>(currentLevel)]
                                           : levelsPrefabs[static_cast<size_t>(currentLevel)];
    GameObject* lv = Instantiate(level);
    lv->SetActive(true);
    levelInfo = lv->GetComponent<LevelInfo>();
    if (!levelInfo) Debug::LogError("GameManager: level template " + level.path() + " has no LevelInfo");
    if (levelInfo) MoveTo(vehicle->transform(), levelInfo->vehiclePos);
    if (currentMode == 2) {
      if (timerText && timerText->transform()->parent())
        timerText->transform()->parent()->gameObject()->SetActive(false);
      if (levelInfo) SpawnOpponents();
    } else {
      timeLeft = levelInfo ? levelInfo->levelTime : 0;
    }
  } else {
    MoveTo(vehicle->transform(), freeModePos);
    if (freeModePrefab) Instantiate(freeModePrefab);
    if (timerText && timerText->transform()->parent())
      timerText->transform()->parent()->gameObject()->SetActive(true);
    timeLeft = 100;
  }
  if (currentMode != 2) RemoveStandings();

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

void GameManager::SpawnOpponents() {
  LevelInfo& lv = *levelInfo;
  const size_t n = lv.aiPlayersPrefabs.size();
  if (lv.aiPlayerPositions.size() < n || lv.aiPaths.size() < n || lv.forwardSpeeds.size() < n) {
    Debug::LogError("GameManager: racing level lists fewer start poses, paths or speeds than opponents");
    return;
  }
  lv.aiVehicles.assign(n, Ref<AIVehicle>());
  PositionManager* pm = positionManager.get();
  for (size_t i = 0; i < n; ++i) {
    const Transform* pose = lv.aiPlayerPositions[i].get();
    GameObject* ai = pose ? Instantiate(lv.aiPlayersPrefabs[i], pose->position(), pose->rotation())
                          : Instantiate(lv.aiPlayersPrefabs[i]);
    auto* driver = ai->GetComponent<AIVehicle>();
    lv.aiVehicles[i] = driver;
    if (driver && lv.aiPaths[i]) driver->nextNode = lv.aiPaths[i]->firstNode;
    auto* info = ai->GetComponent<VehicleInfo>();
    if (info) info->vehicleNo = static_cast<int>(i);
    if (auto* vc = ai->GetComponent<VehicleControl>()) vc->carSetting.LimitForwardSpeed = lv.forwardSpeeds[i];
    if (pm && info) {
      CarPos entry;
      entry.vehicleInfo = info;
      pm->listOfCars.push_back(entry);
    }
  }
  auto* mine = vehicleObj ? vehicleObj->GetComponent<VehicleInfo>() : nullptr;
  if (pm && mine) {
    CarPos entry;
    entry.vehicleInfo = mine;
    pm->listOfCars.push_back(entry);
  }
  if (mine) mine->vehicleNo = 2;
}

void GameManager::ReleaseOpponents() {
  for (auto& driver : levelInfo->aiVehicles)
    if (driver) driver->SetEnabled(true);
}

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
  if (camController) MoveTo(camController->transform(), pose);
  if (vehicleCamera) MoveTo(vehicleCamera->transform(), pose);
}

void GameManager::CamerasLookAt(Transform* target) {
  if (vehicleCamera) vehicleCamera->transform()->LookAt(target);
  if (camController) camController->transform()->LookAt(target);
}

void GameManager::ShowBalance(Text* label) const {
  if (label && DatabaseManager::instance) label->SetText(std::to_string(DatabaseManager::instance->GetCoins()));
}

// ---- Countdown and timer ----------------------------------------------------------------------

Routine GameManager::CountTextAnim() {
  Animator* anim = countText ? countText->GetComponent<Animator>() : nullptr;
  static const char* const kSteps[] = {"3", "2", "1"};
  for (const char* step : kSteps) {
    if (countText) countText->SetText(step);
    if (anim) anim->Restart();
    Play(&SoundManager::bipClip);
    co_await waitOneSecond;
  }
  Play(&SoundManager::beepClip);
  co_await WaitForSeconds(0.25f);
  if (countText) countText->SetText("Go");
  if (anim) anim->Restart();
  SetActive(gameplayPanel, true);
  co_await waitOneSecond;
  if (countText) countText->gameObject()->SetActive(false);
  if (currentMode == 2) {
    if (levelInfo) ReleaseOpponents();
  } else {
    timerCoroutine = StartCoroutine(TimerCoroutine());
  }
}

Routine GameManager::TimerCoroutine() {
  co_await NextFrame{};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d%s%d", timeLeft / 60, colonText.c_str(), timeLeft % 60);
  if (timerText) timerText->SetText(buf);
  co_await waitOneSecond;
  while (timeLeft >= 1) {
    std::snprintf(buf, sizeof buf, "%d%s%02d", timeLeft / 60, colonText.c_str(), timeLeft % 60);
    if (timerText) timerText->SetText(buf);
    co_await waitOneSecond;
    timeLeft -= 1;
  }
  if (!isTimeAdded) {
    SetActive(addTimePanel, true);
    SetActive(gameplayPanel, false);
    EnableCameras(false, false);
  } else if (!isGameOver) {
    MissionFail();
  }
}

// ---- Outcome and rewards ------------------------------------------------------------------------

void GameManager::MissionComplete() {
  if (isGameOver) return;
  if (currentMode == 2 && finishCounter >= 2) {
    MissionFail();
    return;
  }
  DatabaseManager* db = DatabaseManager::instance.get();
  if (!db) return;
  isGameOver = true;
  CalculateGameTime();
  Play(&SoundManager::levelCompleteClip);
  StopCoroutine(timerCoroutine);

  int u = currentMode == 1 ? db->GetWaypointsLevelsUnlocked() : db->GetRacingLevelsUnlocked();
  if (u <= 18 && currentLevel >= u) {
    if (currentMode == 1)
      db->SetWaypointsLevelsUnlocked(u + 1);
    else
      db->SetRacingLevelsUnlocked(u + 1);
    u += 1;
  }
  if (u == 14 && Prefs::GetInt(PrefKeys::AchievementClaimed(6)) == 0)
    Prefs::SetInt(PrefKeys::AchievementAvailable(6), 1);
  else if (u == 4 && Prefs::GetInt(PrefKeys::AchievementClaimed(4)) == 0)
    Prefs::SetInt(PrefKeys::AchievementAvailable(4), 1);

  EnableCameras(false, false);
  if (levelInfo) {
    MoveCameras(levelInfo->cameraEndPos);
    SetActive(levelInfo->fireWorks, true);
  }
  Play(&SoundManager::fireworkClip);
  coinsEarned = db->GetCoins() - startCoins;
  const int reward = levelInfo ? levelInfo->levelReward : 0;
  db->AddCoins(reward);
  levelReward = reward;
  if (auto* sm = SoundManager::instance.get())
    if (sm->bgAudioSource) sm->bgAudioSource->volume *= 0.5f;
  StartCoroutine(MissionCompleteCoroutine());
}

Routine GameManager::MissionCompleteCoroutine() {
  co_await waitOneSecond;
  co_await waitOneSecond;
  SetActive(gameplayPanel, false);
  SetActive(missionCompletePanel, true);
  SetActive(vehicleObj, false);
  if (mainCamera) mainCamera->fieldOfView = 60.0f;
  if (levelInfo && levelInfo->vehicleEndPos && currentVehicle < static_cast<int>(endVehiclesPrefabs.size())) {
    GameObject* model = Instantiate(endVehiclesPrefabs[static_cast<size_t>(currentVehicle)],
                                    levelInfo->vehicleEndPos->position(), levelInfo->vehicleEndPos->rotation());
    if (Transform* first = model->transform()->GetChild(0))
      if (auto* anim = first->gameObject()->GetComponent<Animator>()) anim->SetInteger("value", Random::Range(1, 4));
  }
  if (auto* sm = SoundManager::instance.get())
    if (sm->bgAudioSource) sm->bgAudioSource->volume *= 2.0f;
  co_await CountUp(coinsEarned, coinsEarnedText.get());
  if (auto* sm = SoundManager::instance.get()) sm->StopOneShotClip();
  co_await CountUp(levelReward, levelCompleteRewardText.get());
  if (auto* sm = SoundManager::instance.get()) sm->StopOneShotClip();
  const int total = DatabaseManager::instance ? DatabaseManager::instance->GetCoins() : 0;
  co_await CountUp(total, coinsTextGameComplete.get());
  levelEarning = coinsEarned + levelReward;
  if (Prefs::GetInt(PrefKeys::AchievementClaimed(5)) == 0) {
    const int earnings = Prefs::GetInt(PrefKeys::GameEarnings) + levelEarning;
    Prefs::SetInt(PrefKeys::GameEarnings, earnings);
    if (earnings >= 50000) Prefs::SetInt(PrefKeys::AchievementAvailable(5), 1);
  }
}

Routine GameManager::CountUp(int value, Text* label) {
  Play(&SoundManager::coinsCounting);
  const int steps = value >= 50 ? 50 : value;
  const int inc = value >= 50 ? value / 50 : 1;
  int shown = 0;
  char buf[16];
  for (int i = 0; i < steps; ++i) {
    shown += inc;
    std::snprintf(buf, sizeof buf, "%d", shown);
    if (label) label->SetText(buf);
    co_await waitTemp;
  }
  std::snprintf(buf, sizeof buf, "%d", value);
  if (label) label->SetText(buf);
}

void GameManager::MissionFail() {
  if (isGameOver) return;
  if (currentMode == 2) {
    SetActive(finishAtText, true);
    if (checkPointsText && checkPointsText->transform()->parent())
      checkPointsText->transform()->parent()->gameObject()->SetActive(false);
  }
  CalculateGameTime();
  ShowBalance(coinsTextGameover.get());
  isGameOver = true;
  SetActive(gameplayPanel, false);
  StopCoroutine(timerCoroutine);
  if (currentMode == 1 || currentMode == 2) {
    if (checkPointsText) {
      const int total = (levelInfo ? ChildCount(levelInfo->waypoints) : 0) + 1;
      checkPointsText->SetText(std::to_string(checkPointCounter) + " / " + std::to_string(total));
    }
    EnableCameras(false, false);
    if (levelInfo) MoveCameras(levelInfo->cameraEndPos);
  }
  StartCoroutine(MissionFailCoroutine());
  DatabaseManager* db = DatabaseManager::instance.get();
  coinsEarned = (db ? db->GetCoins() : 0) - startCoins;
  if (Prefs::GetInt(PrefKeys::AchievementClaimed(5)) == 0) {
    const int earnings = Prefs::GetInt(PrefKeys::GameEarnings) + coinsEarned;
    Prefs::SetInt(PrefKeys::GameEarnings, earnings);
    if (earnings >= 50000) Prefs::SetInt(PrefKeys::AchievementAvailable(5), 1);
  }
}

Routine GameManager::MissionFailCoroutine() {
  co_await waitOneSecond;
  EnableCameras(false, false);
  Play(&SoundManager::coinsCounting);
  if (mainCamera) mainCamera->fieldOfView = 60.0f;
  SetActive(missionFailPanel, true);
  if ((currentMode == 1 || currentMode == 2) && levelInfo && levelInfo->vehicleEndPos &&
      currentVehicle < static_cast<int>(endVehiclesPrefabs.size())) {
    GameObject* model = Instantiate(endVehiclesPrefabs[static_cast<size_t>(currentVehicle)],
                                    levelInfo->vehicleEndPos->position(), levelInfo->vehicleEndPos->rotation());
    if (Transform* first = model->transform()->GetChild(0))
      if (auto* anim = first->gameObject()->GetComponent<Animator>()) anim->SetInteger("value", 5);
    SetActive(vehicleObj, false);
  }
}

void GameManager::CalculateGameTime() {
  const int now = static_cast<int>(Time::time());
  const int n = now - startTime;
  startTime = now;
  const int total = Prefs::GetInt(PrefKeys::GameTime) + n;
  Prefs::SetInt(PrefKeys::GameTime, total);
  if (total >= 600 && Prefs::GetInt(PrefKeys::AchievementClaimed(1)) == 0)
    Prefs::SetInt(PrefKeys::AchievementAvailable(1), 1);
  if (total >= 1200 && Prefs::GetInt(PrefKeys::AchievementClaimed(3)) == 0)
    Prefs::SetInt(PrefKeys::AchievementAvailable(3), 1);
}

void GameManager::WatchVideoToAddTime() {
  currentReward = 1;
  RewardedAdsController::Request();
}

void GameManager::NoThanks() {
  SetActive(addTimePanel, false);
  MissionFail();
}

void GameManager::DoubleReward() {
  currentReward = 0;
  RewardedAdsController::Request();
}

void GameManager::RewardUser() {
  if (currentReward == 1) {
    isTimeAdded = true;
    SetActive(addTimePanel, false);
    timeLeft = 60;
    SetActive(gameplayPanel, true);
    EnableCameras(false, true);
    timerCoroutine = StartCoroutine(TimerCoroutine());
  } else if (currentReward == 0) {
    DatabaseManager* db = DatabaseManager::instance.get();
    if (!db) return;
    const int reward = levelInfo ? levelInfo->levelReward : 0;
    db->AddCoins(coinsEarned);
    db->AddCoins(reward);
    SetLabel(coinsEarnedText, 2 * coinsEarned);
    SetLabel(levelCompleteRewardText, 2 * reward);
    ShowBalance(coinsTextGameComplete.get());
    SetActive(doubleRewardButton, false);
    Debug::Log("GameManager Rewarded");
  }
}

// ---- Pickups and course events -------------------------------------------------------------------

void GameManager::CoinPick() {
  if (auto* db = DatabaseManager::instance.get()) db->AddCoins(100);
  ShowBalance(coinsTextGameplay.get());
  if (coinAnims.empty()) return;
  SetActive(coinAnims[static_cast<size_t>(coinsAnimCounter)], true);
  coinAnimQueue_.push_back(coinsAnimCounter);
  Invoke("DisableCoinAnim", 1.0f);
  coinsAnimCounter = (coinsAnimCounter + 1) % static_cast<int>(coinAnims.size());
}

void GameManager::FootballHit() {
  if (auto* db = DatabaseManager::instance.get()) db->AddCoins(10);
  ShowBalance(coinsTextGameplay.get());
  if (tenCoinAnims.empty()) return;
  SetActive(tenCoinAnims[static_cast<size_t>(tenCoinsAnimCounter)], true);
  tenCoinAnimQueue_.push_back(tenCoinsAnimCounter);
  Invoke("DisableTenCoinAnim", 1.0f);
  tenCoinsAnimCounter = (tenCoinsAnimCounter + 1) % static_cast<int>(tenCoinAnims.size());
}

// Each delayed call hides the slot its own pick-up showed: the calls fall due in the order made.
void GameManager::DisableCoinAnim() {
  if (coinAnimQueue_.empty()) return;
  const size_t slot = static_cast<size_t>(coinAnimQueue_.front());
  coinAnimQueue_.erase(coinAnimQueue_.begin());
  if (slot < coinAnims.size()) SetActive(coinAnims[slot], false);
}

void GameManager::DisableTenCoinAnim() {
  if (tenCoinAnimQueue_.empty()) return;
  const size_t slot = static_cast<size_t>(tenCoinAnimQueue_.front());
  tenCoinAnimQueue_.erase(tenCoinAnimQueue_.begin());
  if (slot < tenCoinAnims.size()) SetActive(tenCoinAnims[slot], false);
}

bool GameManager::IsAllCheckpointsCaptured() const {
  return checkPointCounter >= (levelInfo ? ChildCount(levelInfo->waypoints) : 0);
}

void GameManager::WarnUser() {
  SetActive(captureAllCheckpoints, true);
  Invoke("DisableWarnUser", 3.0f);
}

void GameManager::DisableWarnUser() { SetActive(captureAllCheckpoints, false); }

void GameManager::WaterEnter() {
  if (!waterEnterPS || !vehicleTransform) return;
  waterEnterPS->transform()->SetPosition(vehicleTransform->position());
  waterEnterPS->Play();
}

void GameManager::DisableWaterDrops() { SetActive(waterDrops, false); }

void GameManager::RaceEndTriggerEnter() { isRacingEnd = true; }

// ---- In-race menu and scene changes ------------------------------------------------------------------

void GameManager::Pause() {
  Time::SetTimeScale(0.0f);
  isPaused = true;
  SetActive(pausePanel, true);
  SetActive(gameplayPanel, false);
  if (vehicleObj)
    if (auto* rb = vehicleObj->GetComponent<Rigidbody>()) velocity = rb->velocity();
  SetActive(vehicleObj, false);
  Play(&SoundManager::buttonClickClip);
}

void GameManager::Resume() {
  Time::SetTimeScale(1.0f);
  isPaused = false;
  SetActive(pausePanel, false);
  SetActive(gameplayPanel, true);
  Play(&SoundManager::buttonClickClip);
  SetActive(vehicleObj, true);
  if (vehicleObj)
    if (auto* rb = vehicleObj->GetComponent<Rigidbody>()) rb->SetVelocity(velocity);
}

void GameManager::ResetCar() {
  if (vehicleObj)
    if (auto* pc = vehicleObj->GetComponent<VehiclePhysicsController>()) pc->Respawn();
}

void GameManager::Home() {
  if (!isPaused) {
    ShowAdAndLoadScene("home");
  } else {
    SceneManager::LoadScene("home");
    Play(&SoundManager::buttonClickClip);
  }
}

void GameManager::Restart() {
  Scene* active = SceneManager::GetActiveScene();
  const std::string name = active ? active->name() : std::string("game");
  if (isPaused) {
    SceneManager::LoadScene(name);
    Play(&SoundManager::buttonClickClip);
  } else {
    ShowAdAndLoadScene(name);
  }
}

void GameManager::Next() {
  if (currentLevel >= static_cast<int>(levelsPrefabs.size()) - 1) {
    SceneManager::LoadScene("home");
    return;
  }
  currentLevel += 1;
  if (auto* db = DatabaseManager::instance.get()) db->SetCurrentLevel(currentLevel);
  Scene* active = SceneManager::GetActiveScene();
  ShowAdAndLoadScene(active ? active->name() : std::string("game"));
}

void GameManager::ShowAdAndLoadScene(const std::string& sceneName) { StartCoroutine(LoadingRoutine(sceneName)); }

Routine GameManager::LoadingRoutine(std::string sceneName) {
  SetActive(loadingPanel, true);
  co_await waitOneSecond;
  SetActive(adsCallerEnd, true);
  co_await waitOneSecond;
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
      slot->SetActive(false);
    }
    return slot.get();
  };
  if (counter < 0 || counter >= static_cast<int>(levelsPrefabs.size())) counter = 0;
  spawned(counter)->SetActive(false);
  counter = counter + 1 > 19 || counter + 1 >= static_cast<int>(levelsPrefabs.size()) ? 0 : counter + 1;
  GameObject* level = spawned(counter);
  if (auto* info = level->GetComponent<LevelInfo>()) MoveTo(vehicleTransform.get(), info->vehiclePos);
  level->SetActive(true);
  if (auto* rb = vehicleObj->GetComponent<Rigidbody>()) {
    rb->SetVelocity(Vector3::zero());
    rb->isKinematic = true;
  }
  Invoke("Heiyaaaa", 0.2f);
}

void GameManager::Heiyaaaa() {
  if (vehicleObj)
    if (auto* rb = vehicleObj->GetComponent<Rigidbody>()) rb->isKinematic = false;
}

}  // namespace wl
