// Checkpoints, pickups, the finish, and the in-race menu, driven frame by frame.
#include "game/race/RaceFixture.h"

#include "game/ai/AIVehicle.h"
#include "game/race/course/WoodenChest.h"
#include "game/race/hud/RaceResult.h"
#include "game/race/modes/RaceModeRules.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace wl::test {
namespace {

// The touches are made by calling OnTriggerEnter by hand, so the test sets their exact order
// without any driving. Frames and seconds are run only where something has to move, grow or time
// out.
TEST_F(RaceTest, CheckpointsInOrderBehindTheArrowWithTheMissingCheckpointWarning) {
  ASSERT_TRUE(StartRace(1));
  Frames(2);
  CarController* c = car();
  ASSERT_TRUE(c);
  EXPECT_TRUE(Active("Level/Waypoints/W0"));
  EXPECT_FALSE(Active("Level/Waypoints/W1"));
  // Compares transform pointers, not positions: the arrow's target must be this very gate.
  EXPECT_EQ(c->currentWaypoint.get(), FindAny("Level/Waypoints/W0")->transform());
  EXPECT_EQ(gm()->vehicleTransform->position(), Vector3(5, 0, 7));

  // One touch has to do four things together: hide the gate, reveal the next, move the arrow's
  // target on and raise the counter.
  c->OnTriggerEnter(ColliderOf("Level/Waypoints/W0"));
  EXPECT_FALSE(Active("Level/Waypoints/W0"));
  EXPECT_TRUE(Active("Level/Waypoints/W1"));
  EXPECT_EQ(c->currentWaypoint.get(), FindAny("Level/Waypoints/W1")->transform());
  EXPECT_EQ(gm()->checkPointCounter, 1);
  // The revealed gate grows from nothing in twenty steps of (0.15, 0.15, 2.7).
  Transform* w1 = FindAny("Level/Waypoints/W1")->transform();
  // Read before any frame runs, so the gate must already be at zero size when it is revealed.
  EXPECT_EQ(w1->localScale(), Vector3::zero());
  Seconds(1.0);
  // After one second nineteen of the twenty steps are done: 19 * 0.15 = 2.85 and 19 * 2.7 = 51.3.
  // The full size would be 3 and 54.
  EXPECT_NEAR(w1->localScale().x, 2.85f, 1e-4f);
  EXPECT_NEAR(w1->localScale().z, 51.3f, 1e-3f);

  // Two of the three gates are now taken and W2 is still open, which is what makes the next touch
  // of the finish too early.
  c->OnTriggerEnter(ColliderOf("Level/Waypoints/W1"));
  // Finish with one checkpoint missing: the warning for 3 seconds, the race goes on.
  c->OnTriggerEnter(ColliderOf("Level/End"));
  EXPECT_TRUE(Active("Warning"));
  EXPECT_FALSE(gm()->isGameOver);
  // 2.9 s and then 0.2 s more put one check on each side of the 3 second limit.
  Seconds(2.9);
  EXPECT_TRUE(Active("Warning"));
  Seconds(0.2);
  EXPECT_FALSE(Active("Warning"));
  // The last gate has no link: the arrow turns to the finish, which now completes the level.
  c->OnTriggerEnter(ColliderOf("Level/Waypoints/W2"));
  EXPECT_EQ(c->currentWaypoint.get(), FindAny("Level/End")->transform());
  // The target changes at the touch, but the arrow needs a frame to turn towards it.
  Frames(1);
  Vector3 toEnd = (FindAny("Level/End")->transform()->position() - c->arrow->position()).normalized();
  // A dot product above 0.999 means the arrow points within about 2.6 degrees of the finish.
  EXPECT_GT(Vector3::Dot(c->arrow->forward(), toEnd), 0.999f);
  c->OnTriggerEnter(ColliderOf("Level/End"));
  EXPECT_TRUE(gm()->isGameOver);
  EXPECT_TRUE(Active("Level/FireWorks"));
  EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelsUnlockedWaypoints), 1);
}

// Mode 2 ends at the first touch of the finish, with no gate entered before it and no warning
// stage.
TEST_F(RaceTest, RacingFinishNeedsNoCheckpoints) {
  ASSERT_TRUE(StartRace(2));
  car()->OnTriggerEnter(ColliderOf("Level/End"));
  EXPECT_TRUE(gm()->isGameOver);
  EXPECT_FALSE(car()->arrow->gameObject()->activeSelf());
  Seconds(2.1);
  EXPECT_TRUE(Active("Complete"));
}

TEST_F(RaceTest, CoinPopUpsUseConsecutiveSlotsAndTheOlderTimerHidesAReusedOne) {
  for (int slots : {2, 1}) {
    SCOPED_TRACE(slots);
    ASSERT_TRUE(StartRace(1, 0, 0, slots));
    Seconds(kTimerStart + 1);
    // The balance is read here so that the checks count only what these two coins add, 100 each,
    // whatever the store held before.
    const int coins = DatabaseManager::instance->GetCoins();
    gm()->CoinPick();
    Seconds(0.5);
    gm()->CoinPick();
    EXPECT_EQ(DatabaseManager::instance->GetCoins(), coins + 200);
    EXPECT_EQ(Shown("Coins").back(), std::to_string(coins + 200));
    EXPECT_TRUE(Active("Pop0"));
    if (slots == 2) {
      EXPECT_TRUE(Active("Pop1"));
    }
    Seconds(0.6);  // the first pop-up's second is over
    EXPECT_FALSE(Active("Pop0"));
    if (slots == 2) {
      EXPECT_TRUE(Active("Pop1"));
    }
    // Now 1.6 s after the first coin and 1.1 s after the second, so the second slot's own timer
    // has run out too.
    Seconds(0.5);
    if (slots == 2) {
      EXPECT_FALSE(Active("Pop1"));
    }
  }
}

TEST_F(RaceTest, FootballsPayEachHitAndGiftsAndChestsPay) {
  // The tag decides how a touch is paid. The ball has gravity off, so any vertical speed it shows
  // later comes from being hit. The chest stands at (50, 0, 50), well away from the bike's start,
  // and carries its own component.
  WriteAsset("prefabs/pickups.json", R"({"root": {"name": "Pickups", "children": [
      {"name": "Ball", "tag": "Ball", "components": [{"type": "Rigidbody", "fields": {"useGravity": false}},
                                                      {"type": "SphereCollider", "fields": {"isTrigger": true}}]},
      {"name": "Gift", "tag": "Gift", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
      {"name": "Coin", "tag": "Coin", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
      {"id": "chest", "name": "Chest", "tag": "CoinGift", "position": [50, 0, 50], "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true}}, {"type": "WoodenChest"}]}]}})");
  ASSERT_TRUE(StartRace(1));
  Instantiate(Prefab::Load("prefabs/pickups.json"));
  Frames(2);
  const int start = DatabaseManager::instance->GetCoins();
  CarController* c = car();
  c->OnTriggerEnter(ColliderOf("Pickups/Ball"));
  c->OnTriggerEnter(ColliderOf("Pickups/Ball"));
  // The ball pays 10 per touch and stays in play, so two touches give 20. The later totals add up
  // from here: 500 for the gift, 100 for the coin and 100 for the chest make 720.
  EXPECT_EQ(DatabaseManager::instance->GetCoins(), start + 20);
  Seconds(0.1);
  EXPECT_GT(FindAny("Pickups/Ball")->GetComponent<Rigidbody>()->velocity().y, 1.0f);
  c->OnTriggerEnter(ColliderOf("Pickups/Gift"));
  EXPECT_FALSE(Active("Pickups/Gift"));
  EXPECT_EQ(DatabaseManager::instance->GetCoins(), start + 520);
  c->OnTriggerEnter(ColliderOf("Pickups/Coin"));
  EXPECT_FALSE(Active("Pickups/Coin"));
  EXPECT_EQ(DatabaseManager::instance->GetCoins(), start + 620);
  // The chest pays once when the player drives in, then goes 3 seconds later.
  auto* chest = FindAny("Pickups/Chest")->GetComponent<WoodenChest>();
  // The roles are reversed here: the chest receives the touch and is handed the vehicle's
  // collider, whereas for the other pickups the car receives it.
  chest->OnTriggerEnter(gm()->vehicleObj->GetComponent<Collider>());
  EXPECT_FALSE(ColliderOf("Pickups/Chest")->enabled()) << "its trigger goes off, so it pays once";
  EXPECT_EQ(DatabaseManager::instance->GetCoins(), start + 720);
  EXPECT_EQ(Shown("Coins").back(), std::to_string(start + 720));
  Seconds(3.1);
  EXPECT_FALSE(Active("Pickups/Chest"));
}

TEST_F(RaceTest, PauseStandsEverythingStillAndResumeRestoresTheVelocity) {
  ASSERT_TRUE(StartRace(1));
  Seconds(kTimerStart + 5);
  auto* rb = gm()->vehicleObj->GetComponent<Rigidbody>();
  rb->SetVelocity(Vector3(0, 0, 12));
  rb->SetAngularVelocity(Vector3(0, 1, 0));
  Frames(1);
  // Label and clock are both taken just before the pause, so a clock that runs on behind a frozen
  // label would be noticed as well.
  const std::string label = Shown("TimerBox/Timer").back();
  const int left = gm()->clock().timeLeft;
  gm()->Pause();
  EXPECT_TRUE(Active("Pause"));
  EXPECT_FALSE(Active("Gameplay"));
  EXPECT_FALSE(Active("Bike"));
  Seconds(20);
  EXPECT_EQ(gm()->clock().timeLeft, left);
  EXPECT_EQ(Shown("TimerBox/Timer").back(), label);
  gm()->Resume();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(Active("Bike"));
  // The bike is switched off during the pause, so its speed has to be given back on resuming. The
  // tolerance of 0.5 leaves room for the frame that ran between setting the velocity and pausing.
  EXPECT_NEAR(rb->velocity().z, 12.0f, 0.5f);
  // Just over one second takes exactly one off the clock; had the 20 paused seconds counted, far
  // more would be gone.
  Seconds(1.05);
  EXPECT_EQ(gm()->clock().timeLeft, left - 1);
}

TEST_F(RaceTest, NextRestartAndHomeWithAndWithoutTheLoadingScreen) {
  std::vector<std::string> loaded;
  EngineEvents::Get().sceneLoaded.push_back([&](const std::string& n, int) { loaded.push_back(n); });
  // Next on the last level: the menu at once.
  ASSERT_TRUE(StartRace(1, 19));
  // Cleared after StartRace, so that only the loads caused by the call under test are compared.
  loaded.clear();
  gm()->Next();
  Frames(1);
  EXPECT_EQ(loaded, std::vector<std::string>{"home"});
  // Next elsewhere: loading screen, the ad caller after a second, the next level after two.
  ASSERT_TRUE(StartRace(2, 3));
  loaded.clear();
  gm()->Next();
  // The next level, 3 + 1 = 4, is stored at once, before the loading screen has run its two
  // seconds.
  EXPECT_EQ(Prefs::GetInt(PrefKeys::CurrentLevel), 4);
  EXPECT_TRUE(Active("Loading"));
  Seconds(1.05);
  EXPECT_TRUE(Active("AdsCallerEnd"));
  EXPECT_TRUE(loaded.empty());
  Seconds(1.0);
  ASSERT_EQ(loaded, std::vector<std::string>{"game"});
  EXPECT_EQ(gm()->currentLevel, 4);
  EXPECT_EQ(gm()->currentMode, 2);
  // Home and restart from the pause menu: at once.
  loaded.clear();
  gm()->Pause();
  gm()->Home();
  // A single frame is enough, even though the game is still paused when Home is called.
  Frames(1);
  EXPECT_EQ(loaded, std::vector<std::string>{"home"});
}

TEST_F(RaceTest, DeveloperKeysCompleteFailAndTeleport) {
  ASSERT_TRUE(StartRace(1));
  Frames(2);
  // A player's build: N is only the nitro key.
  Input::FeedKeyPress(KeyCode::N);
  Frames(1);
  EXPECT_FALSE(gm()->isGameOver);
  Application::SetSetting("developerKeys", "1");
  // Puts the setting back when the test leaves this scope, also when an assertion returns early,
  // so that later tests do not run with the developer keys on.
  struct Off {
    ~Off() { Application::SetSetting("developerKeys", "0"); }
  } off;
  Input::FeedKeyPress(KeyCode::P);
  Frames(1);
  EXPECT_EQ(gm()->vehicleTransform->position(), FindAny("Level/Waypoints/W0")->transform()->position());
  // The teleport moves its own counter on to 1, separately from the bike's position.
  EXPECT_EQ(car()->tempCounter, 1);
  Input::FeedKeyPress(KeyCode::N);
  Frames(1);
  EXPECT_TRUE(gm()->isGameOver);
  Input::FeedKeyPress(KeyCode::M);  // the end is final
  Frames(1);
  // N ended the race without unlocking anything. Had M still been able to turn that into a win,
  // the count would be 1, as after a normal finish.
  EXPECT_EQ(Prefs::GetInt(PrefKeys::LevelsUnlockedWaypoints), 0);
}

// Every collider of a vehicle may touch the finish: each vehicle still counts once.
TEST_F(RaceTest, EachVehicleCountsOnceAtTheFinish) {
  ASSERT_TRUE(StartRace(2));
  Seconds(kTimerStart + 2);
  // A bare object with only the driver component is enough, since the touches are delivered by
  // hand.
  GameObject* rival = GameObject::Create("Rival");
  auto* driver = rival->AddComponent<AIVehicle>();
  driver->OnTriggerEnter(ColliderOf("Level/End"));
  driver->OnTriggerEnter(ColliderOf("Level/End"));
  EXPECT_EQ(gm()->racing().finishCounter, 1);
  car()->OnTriggerEnter(ColliderOf("Level/End"));
  car()->OnTriggerEnter(ColliderOf("Level/End"));
  EXPECT_EQ(gm()->racing().finishCounter, 2);
  EXPECT_TRUE(gm()->isGameOver);
  Seconds(1.1);
  // The player came second, and isGameOver is set for a win and a loss alike, so only the panel
  // tells them apart.
  EXPECT_TRUE(Active("Fail"));

  // Alone at the finish, touched twice half a second apart: still the winner.
  ASSERT_TRUE(StartRace(2));
  Seconds(kTimerStart + 2);
  car()->OnTriggerEnter(ColliderOf("Level/End"));
  // The second touch falls between the finish and the result panel. If it counted, the counter
  // would read 2 and the win could turn into a second place.
  Seconds(0.5);
  car()->OnTriggerEnter(ColliderOf("Level/End"));
  EXPECT_EQ(gm()->racing().finishCounter, 1);
  Seconds(2.1);
  EXPECT_TRUE(Active("Complete"));
  EXPECT_FALSE(Active("Fail"));
}

// The result panels: the place in racing levels, and on failure the time taken and the best time.
TEST_F(RaceTest, ResultPanelsTellThePlaceTheTimeAndTheBestTime) {
  const Json objects = {Label("place", "Place"), Label("failPlace", "FailPlace"), Label("failTime", "FailTime"),
                        Label("failBest", "FailBest"),
                        Json::parse(R"({"name": "Result", "components": [{"type": "RaceResult", "fields": {
        "placeText": {"ref": "place"}, "failPlaceText": {"ref": "failPlace"}, "failTimeText": {"ref": "failTime"},
        "failBestText": {"ref": "failBest"}}}]})")};
  // Gives the latest text a label has shown, or an empty string if it has shown none.
  auto text = [&](const std::string& path) {
    const std::vector<std::string> shown = Shown(path);
    return shown.empty() ? std::string() : shown.back();
  };
  // A win: first of the field.
  ASSERT_TRUE(StartRace(2, 0, 0, 2, objects));
  Seconds(kTimerStart + 2);
  car()->OnTriggerEnter(ColliderOf("Level/End"));
  EXPECT_EQ(text("Place"), "1st of 1");

  // Behind an opponent, three seconds after "Go" (3.25 s), with a best time stored.
  Prefs::SetFloat(RaceModeRules::For(RaceMode::Racing).BestTimeKey(0), 41.5f);
  ASSERT_TRUE(StartRace(2, 0, 0, 2, objects));
  Seconds(kTimerStart + 2);
  // Stands in for an opponent who has already finished: the player's touch makes the count 2,
  // hence "2nd of 2".
  gm()->racing().finishCounter = 1;
  car()->OnTriggerEnter(ColliderOf("Level/End"));
  EXPECT_EQ(text("FailPlace"), "2nd of 2");
  EXPECT_EQ(text("FailTime"), "Time 3.0 s");
  EXPECT_EQ(text("FailBest"), "Best 41.5 s");

  // A checkpoint level that times out: no place, the time, and no best yet.
  Level(2, 500);
  ASSERT_TRUE(StartRace(1, 0, 0, 2, objects));
  Frames(1);
  EXPECT_FALSE(Active("Place"));
  EXPECT_FALSE(Active("FailPlace"));
  Seconds(kTimerStart + 3.2);
  gm()->NoThanks();
  // Finding the prefix at position 0 is a starts-with check; the tenths are left open.
  EXPECT_EQ(text("FailTime").rfind("Time 4.", 0), 0u) << text("FailTime");
  // The 41.5 s stored above sits under the racing key of the same level number. It must not show
  // up here, because each mode has its own key.
  EXPECT_EQ(text("FailBest"), "No best time yet");
  char ord[16];
  // 11, 12, 13 and 111 take "th" although they end in 1, 2 or 3, while 21 and 22 go back to "st"
  // and "nd". The last two digits therefore matter, not just the last one.
  for (auto [n, want] : {std::pair{1, "1st"},
                         {2, "2nd"},
                         {3, "3rd"},
                         {4, "4th"},
                         {11, "11th"},
                         {12, "12th"},
                         {13, "13th"},
                         {21, "21st"},
                         {22, "22nd"},
                         {111, "111th"}}) {
    RaceResult::Ordinal(n, ord, sizeof ord);
    EXPECT_STREQ(ord, want);
  }
}

}  // namespace
}  // namespace wl::test
