// The race controller of the game scene: set-up from the stored selections, the countdown, the
// race timer, the outcome and its rewards, the pickups' payments and the in-race menu.
// Its fields and operations are what scenes, scripts and traces see; behind them the state lives in
// the parts that own it (the clock, the pick-up pop-ups, the racing state, the outcome), each mode's
// rules live in their own unit (RaceModeRules), and what happens in the race goes out as RaceEvents.
// The members are defined by topic: GameManager.cpp (set-up, per frame), GameManagerCountdown.cpp,
// GameManagerCourse.cpp (pickups and course events), GameManagerOutcome.cpp, GameManagerMenu.cpp.
#pragma once

#include <string>
#include <vector>

#include "game/race/RaceClock.h"
#include "game/race/RaceEvents.h"
#include "game/race/RaceOutcome.h"
#include "game/race/hud/PickupPopups.h"
#include "game/race/modes/RacingState.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace wl {

class Text;
class Image;
class Camera;
class Material;
class ParticleSystem;
class LevelInfo;
class VehicleStandardInput;
class VehicleCameraController;
class VehicleCamera;
class PositionManager;
class RaceModeRules;

class GameManager : public Behaviour {
 public:
  WL_COMPONENT(GameManager, Behaviour)
  Ref<GameObject> pausePanel;
  Ref<GameObject> gameplayPanel;
  Ref<GameObject> addTimePanel;
  Ref<GameObject> missionCompletePanel;
  Ref<GameObject> missionFailPanel;
  Ref<GameObject> loadingPanel;
  std::vector<Prefab> vehiclesPrefabs;
  std::vector<Prefab> endVehiclesPrefabs;
  std::vector<Prefab> levelsPrefabs;
  std::vector<Prefab> racingLevelsPrefabs;
  Prefab freeModePrefab;
  Ref<GameObject> vehicleObj;
  Ref<GameObject> adsCallerEnd;
  Ref<GameObject> waterDrops;
  Ref<GameObject> doubleRewardButton;
  Ref<GameObject> envObj;
  Ref<GameObject> finishAtText;
  Ref<Transform> vehicleTransform;
  Ref<Transform> freeModePos;
  Ref<Text> countText;
  Ref<Text> checkPointsText;
  Ref<Text> timerText;
  Ref<Text> coinsTextGameplay;
  Ref<Text> coinsTextGameover;
  Ref<Text> coinsEarnedText;
  Ref<Text> levelCompleteRewardText;
  Ref<Text> coinsTextGameComplete;
  Ref<Image> nitroBar;
  std::vector<Ref<Text>> positionTexts;
  Ref<VehicleStandardInput> vehicleInput;
  Ref<VehicleCameraController> camController;
  Ref<VehicleCamera> vehicleCamera;
  Ref<PositionManager> positionManager;
  Ref<Camera> mainCamera;
  Ref<ParticleSystem> checkPointPS;
  Ref<ParticleSystem> coinPS;
  Ref<ParticleSystem> coinPSGift;
  Ref<ParticleSystem> waterEnterPS;
  int currentLevel = 0;
  int currentVehicle = 0;
  int currentMode = 0;
  bool isGameOver = false;
  int startCoins = 0;
  bool isPaused = false;
  int startTime = 0;
  int checkPointCounter = 0;
  static Ref<GameManager> instance;
  Ref<LevelInfo> levelInfo;
  Ref<Material> finishPointMat;
  Ref<Material> foamMat;
  Vector2 finishPointOffset;
  Vector2 foamOffset;
  bool isRacingEnd = false;
  Vector3 velocity;
  int counter = 0;
  Ref<GameObject> captureAllCheckpoints;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // The countdown.
  Routine CountTextAnim();

  // Outcome and rewards.
  void MissionComplete();
  void MissionFail();
  Routine MissionCompleteCoroutine();
  Routine MissionFailCoroutine();
  void CalculateGameTime();
  void DoubleReward();
  void WatchVideoToAddTime();
  void NoThanks();
  void RewardUser();

  // Pickups and course events.
  void CoinPick();
  void FootballHit();
  void DisableCoinAnim();
  void DisableTenCoinAnim();
  bool IsAllCheckpointsCaptured() const;
  void WarnUser();
  void DisableWarnUser();
  void WaterEnter();
  void DisableWaterDrops();
  void RaceEndTriggerEnter();

  // In-race menu and scene changes.
  void Pause();
  void Resume();
  void ResetCar();
  void Restart();
  void Next();
  void Home();
  void ShowAdAndLoadScene(const std::string& sceneName);
  Routine LoadingRoutine(std::string sceneName);
  void NextLevel();
  void Heiyaaaa();

  // The stored mode's rules: what every "which mode?" asks.
  const RaceModeRules& Rules() const;
  RaceEvents& events() { return events_; }
  // The parts that hold the race's state.
  RaceClock& clock() { return clock_; }
  const RaceClock& clock() const { return clock_; }
  PickupPopups& popups() { return popups_; }
  RacingState& racing() { return racing_; }
  const RacingState& racing() const { return racing_; }
  RaceOutcome& outcome() { return outcome_; }

  // For the course's components: what they report instead of touching the fields.
  // The player's vehicle took the next checkpoint.
  void CheckpointTaken();
  // An opponent's vehicle reached the finish.
  void OpponentFinished();
  // The player's vehicle entered a position checkpoint.
  void PositionCheckpointEntered(const Transform* checkpoint);
  // The player's vehicle entered the finish.
  void PlayerReachedFinish();
  // A pickup paid coins into the store (gifts and chests pay for themselves).
  void PickupPaid(RacePickup pickup, int coins);

  // Set-up steps the modes compose.
  void SpawnLevel(const Prefab& level);
  void ShowTimerBox(bool show);
  void RemoveStandings();
  // For the parts: the cameras on or off, the balance on a label.
  void EnableCameras(bool controller, bool follower);
  void ShowBalance(Text* label) const;

 private:
  void Aim();
  // Until "Go" the player's bike has no drive and no nitro.
  void HoldOnGrid(bool hold);
  // Outcome.
  Routine CountUp(int value, Text* label);
  void ShowEndModel(bool cheering);
  void MoveCameras(const Ref<Transform>& pose);
  void CamerasLookAt(Transform* target);
  void ShowEndView();

  RaceEvents events_;
  RaceClock clock_{*this};
  PickupPopups popups_{*this};
  RacingState racing_;
  RaceOutcome outcome_;
  std::vector<Ref<GameObject>> cycleLevels_;
  // The failure comes from the declined add-time offer: its panel shows without the usual wait.
  bool failAtOnce_ = false;
  // The player's bike crossed the finish line (told once, win or lose).
  bool crossedLine_ = false;
  // Once the end view shows, the cameras keep looking here instead of at the (hidden) bike.
  Ref<Transform> endLook_;
};

}  // namespace wl
