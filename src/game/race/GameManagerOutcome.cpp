// The race's end: completion and failure with their panels and count-ups, the unlock, the level
// reward, play time and earnings, and the two rewarded-video offers (double reward, extra time).
#include "game/race/GameManager.h"

#include <algorithm>
#include <cstdio>

#include "game/Activation.h"
#include "game/ads/RewardedAdsController.h"
#include "game/progress/DatabaseManager.h"
#include "game/progress/PrefKeys.h"
#include "game/race/RaceSceneUtil.h"
#include "game/race/coach/Practice.h"
#include "game/race/course/LevelInfo.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"

namespace wl {

namespace {

// The last level index a completion can open.
constexpr int kLastLevel = 19;
// Animator values of the display model: a random cheer from 1 to 3 on completion, 5 on failure.
constexpr int kFirstCheer = 1;
constexpr int kCheersEnd = 4;
constexpr int kSadPose = 5;
constexpr int kExtraSeconds = 60;
constexpr float kEndFieldOfView = 60.0f;
// Count-ups longer than this many coins take this many steps.
constexpr int kCountUpSteps = 50;
// Game time from the line to the result panel: with the finish's slow motion (0.25 s of game time
// at 0.35) the panel comes about 1.2 s of play after the crossing.
constexpr float kFinishMomentSeconds = 0.75f;

void ScaleMusic(float factor) {
  if (auto* sm = SoundManager::instance.get())
    if (sm->bgAudioSource) sm->bgAudioSource->volume *= factor;
}

void StopEffects() {
  if (auto* sm = SoundManager::instance.get()) sm->StopOneShotClip();
}

}  // namespace

void GameManager::MissionComplete() {
  if (isGameOver) return;
  // A practice run from a gate ends without the outcome: no pay, no best, no achievement.
  if (Practice::EndsRace(*this, true)) return;
  const RaceModeRules& rules = Rules();
  const bool lost = rules.LostBeforeFinish(*this);
  if (!crossedLine_) {
    crossedLine_ = true;
    // The finishers so far are the player's place (the developer key completes with none yet).
    const bool standings = rules.HasStandings();
    const int place = standings ? std::max(racing_.finishCounter, 1) : 0;
    const int field = standings && levelInfo ? static_cast<int>(levelInfo->aiVehicles.size()) + 1 : 1;
    events_.crossedLine.Notify({place, std::max(place, field), !lost});
  }
  if (lost) {
    MissionFail();
    return;
  }
  DatabaseManager* db = DatabaseManager::instance.get();
  if (!db) return;
  isGameOver = true;
  CalculateGameTime();
  race_scene::PlayClip(&SoundManager::levelCompleteClip);
  clock_.Stop();

  {
    // The unlock, the achievement it raises and the best run (the listeners of finished) reach
    // the store in one commit.
    Prefs::Batch batch;
    // Replaying an older level unlocks nothing; the count never passes the last level.
    int unlocked = rules.UnlockedLevels(*db);
    if (unlocked < kLastLevel && currentLevel >= unlocked) {
      rules.SetUnlockedLevels(*db, unlocked + 1);
      unlocked += 1;
    }
    events_.finished.Notify({currentLevel, unlocked});
  }

  // The race end camera frames the bike over the line; the end view waits for the panel.
  EnableCameras(false, false);
  if (levelInfo) SetActiveIfPresent(levelInfo->fireWorks, true);
  race_scene::PlayClip(&SoundManager::fireworkClip);
  outcome_.coinsEarned = db->GetCoins() - startCoins;
  const int reward = levelInfo ? levelInfo->levelReward : 0;
  db->AddCoins(reward);
  outcome_.levelReward = reward;
  events_.rewardPaid.Notify({RaceReward::LevelReward, reward});
  ScaleMusic(0.5f);
  StartCoroutine(MissionCompleteCoroutine());
}

Routine GameManager::MissionCompleteCoroutine() {
  co_await WaitForSeconds(kFinishMomentSeconds);
  if (levelInfo) ShowEndView();
  SetActiveIfPresent(gameplayPanel, false);
  SetActiveIfPresent(missionCompletePanel, true);
  SetActiveIfPresent(vehicleObj, false);
  if (mainCamera) mainCamera->fieldOfView = kEndFieldOfView;
  ShowEndModel(true);
  ScaleMusic(2.0f);
  co_await CountUp(outcome_.coinsEarned, coinsEarnedText.get());
  StopEffects();
  co_await CountUp(outcome_.levelReward, levelCompleteRewardText.get());
  StopEffects();
  const int total = DatabaseManager::instance ? DatabaseManager::instance->GetCoins() : 0;
  co_await CountUp(total, coinsTextGameComplete.get());
  // A double reward paid while the figures counted up (its video paused them) shows at the end:
  // the doubled pay and the balance, not the figures the count-ups set out for.
  if (outcome_.doubled) {
    race_scene::ShowNumber(coinsEarnedText, 2 * outcome_.coinsEarned);
    race_scene::ShowNumber(levelCompleteRewardText, 2 * outcome_.levelReward);
  }
  ShowBalance(coinsTextGameComplete.get());
  outcome_.levelEarning = outcome_.coinsEarned + outcome_.levelReward;
  events_.earningsCounted.Notify({outcome_.levelEarning});
}

// Both race cameras at the level's end pose, turned to where the display model stands: the pose is
// chosen so that the panels' text stands on open water and sky, clear of the finish gate.
void GameManager::ShowEndView() {
  MoveCameras(levelInfo->cameraEndPos);
  endLook_ = levelInfo->vehicleEndPos;
  if (endLook_) CamerasLookAt(endLook_.get());
}

// The display model at the level's end pose; its first child's animator plays a random cheer or
// the sad pose. The cheer is drawn only once the model exists.
void GameManager::ShowEndModel(bool cheering) {
  if (!levelInfo || !levelInfo->vehicleEndPos || currentVehicle >= static_cast<int>(endVehiclesPrefabs.size())) return;
  GameObject* model = Instantiate(endVehiclesPrefabs[static_cast<size_t>(currentVehicle)],
                                  levelInfo->vehicleEndPos->position(), levelInfo->vehicleEndPos->rotation());
  if (!model) return;
  if (Transform* first = model->transform()->GetChild(0))
    if (auto* anim = first->gameObject()->GetComponent<Animator>())
      anim->SetInteger("value", cheering ? Random::Range(kFirstCheer, kCheersEnd) : kSadPose);
}

// Large values count in a fixed number of steps, so a count-up takes at most about a second; the
// exact value shows last.
Routine GameManager::CountUp(int value, Text* label) {
  race_scene::PlayClip(&SoundManager::coinsCounting);
  const int steps = value >= kCountUpSteps ? kCountUpSteps : value;
  const int increment = value >= kCountUpSteps ? value / kCountUpSteps : 1;
  int shown = 0;
  char text[16];
  for (int i = 0; i < steps; ++i) {
    shown += increment;
    std::snprintf(text, sizeof text, "%d", shown);
    if (label) label->SetText(text);
    co_await clock_.waitTemp;
  }
  std::snprintf(text, sizeof text, "%d", value);
  if (label) label->SetText(text);
}

void GameManager::MissionFail() {
  if (isGameOver) return;
  if (Practice::EndsRace(*this, false)) return;
  const RaceModeRules& rules = Rules();
  rules.ShowFailureNotice(*this);
  CalculateGameTime();
  ShowBalance(coinsTextGameover.get());
  isGameOver = true;
  events_.failed.Notify({currentLevel});
  SetActiveIfPresent(gameplayPanel, false);
  clock_.Stop();
  if (rules.FailureShowsLevelEnd()) {
    if (checkPointsText) {
      // The tally counts the finish as one more gate.
      const int total = (levelInfo ? race_scene::ChildCount(levelInfo->waypoints) : 0) + 1;
      checkPointsText->SetText(std::to_string(checkPointCounter) + " / " + std::to_string(total));
    }
    EnableCameras(false, false);
    // Lost at the line: the race end camera frames the bike until the panel.
    if (levelInfo && !crossedLine_) ShowEndView();
  }
  StartCoroutine(MissionFailCoroutine());
  DatabaseManager* db = DatabaseManager::instance.get();
  outcome_.coinsEarned = (db ? db->GetCoins() : 0) - startCoins;
  events_.earningsCounted.Notify({outcome_.coinsEarned});
}

Routine GameManager::MissionFailCoroutine() {
  // Straight after the declined add-time offer the panel follows at once: the cameras are already
  // off, so a wait would show a second of bare scene.
  if (crossedLine_)
    co_await WaitForSeconds(kFinishMomentSeconds);
  else if (!failAtOnce_)
    co_await clock_.waitOneSecond;
  EnableCameras(false, false);
  // A race lost at the finish: the panel stands over the same open view as a win.
  if ((crossedLine_ || !Rules().FailureShowsLevelEnd()) && levelInfo) ShowEndView();
  race_scene::PlayClip(&SoundManager::coinsCounting);
  if (mainCamera) mainCamera->fieldOfView = kEndFieldOfView;
  SetActiveIfPresent(missionFailPanel, true);
  if (Rules().FailureShowsLevelEnd() && levelInfo && levelInfo->vehicleEndPos &&
      currentVehicle < static_cast<int>(endVehiclesPrefabs.size())) {
    ShowEndModel(false);
    SetActiveIfPresent(vehicleObj, false);
  }
}

// Each second of the race scene counts once, however often this runs.
void GameManager::CalculateGameTime() {
  const int now = static_cast<int>(Time::time());
  const int seconds = now - startTime;
  startTime = now;
  const int total = Prefs::GetInt(PrefKeys::GameTime) + seconds;
  Prefs::SetInt(PrefKeys::GameTime, total);
  events_.playTimeCounted.Notify({seconds, total});
}

void GameManager::WatchVideoToAddTime() {
  outcome_.Choose(RewardOffer::ExtraTime);
  RewardedAdsController::Request();
}

void GameManager::NoThanks() {
  SetActiveIfPresent(addTimePanel, false);
  failAtOnce_ = true;
  MissionFail();
}

void GameManager::DoubleReward() {
  outcome_.Choose(RewardOffer::DoubleReward);
  RewardedAdsController::Request();
}

// One call per watched video, for whichever offer asked for it.
void GameManager::RewardUser() {
  if (outcome_.Chose(RewardOffer::ExtraTime)) {
    clock_.isTimeAdded = true;
    SetActiveIfPresent(addTimePanel, false);
    clock_.timeLeft = kExtraSeconds;
    SetActiveIfPresent(gameplayPanel, true);
    EnableCameras(false, true);
    clock_.Start();
    events_.rewardPaid.Notify({RaceReward::ExtraTime, 0});
  } else if (outcome_.Chose(RewardOffer::DoubleReward)) {
    DatabaseManager* db = DatabaseManager::instance.get();
    if (!db) return;
    const int reward = levelInfo ? levelInfo->levelReward : 0;
    db->AddCoins(outcome_.coinsEarned);
    db->AddCoins(reward);
    outcome_.doubled = true;
    race_scene::ShowNumber(coinsEarnedText, 2 * outcome_.coinsEarned);
    race_scene::ShowNumber(levelCompleteRewardText, 2 * reward);
    ShowBalance(coinsTextGameComplete.get());
    SetActiveIfPresent(doubleRewardButton, false);
    Debug::Log("GameManager Rewarded");
    events_.rewardPaid.Notify({RaceReward::DoubleReward, outcome_.coinsEarned + reward});
  }
}

}  // namespace wl
