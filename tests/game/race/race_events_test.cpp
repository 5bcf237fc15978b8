// The race events as a listener hears them: a checkpoint race and a lost race in order, and the
// signal itself (order, capacity, unsubscribing, no allocation while notifying).
#include "game/race/RaceFixture.h"

#include "game/race/RaceEvents.h"
#include "game/race/course/WoodenChest.h"
#include "support/AllocCounter.h"

namespace wl::test {
namespace {

// Checks the race's events from a listener's side and the signal that carries them. The race tests
// start a real race, hook a recorder to its events, then drive the car and the game manager by
// hand and compare the recorded lines with an exact list, so a missing, extra or misplaced event
// fails. Subscribing comes after the race has started, because the events belong to its game
// manager. The signal tests need no race: they use small listeners on the stack, which the signal
// knows by address.
const char* PickupName(RacePickup p) {
  switch (p) {
    case RacePickup::Coin: return "coin";
    case RacePickup::Football: return "football";
    case RacePickup::Gift: return "gift";
    case RacePickup::Chest: return "chest";
  }
  // Reached only by a value outside the listed cases; the line then reads "?" and the comparison
  // fails visibly.
  return "?";
}

const char* RewardName(RaceReward r) {
  switch (r) {
    case RaceReward::LevelReward: return "level reward";
    case RaceReward::DoubleReward: return "double reward";
    case RaceReward::ExtraTime: return "extra time";
  }
  return "?";
}

// Writes every event down as a line, and what the race screen showed at that moment.
struct Recorder {
  std::vector<std::string> heard;
  // Borrowed from the race screen, and read inside the coin handler so the line keeps the text of
  // that moment. While it is null, coin lines end in "label -".
  const Text* balanceLabel = nullptr;

  // Hands this recorder's address to each signal, so it must stay in place for as long as the race
  // can notify. Here it is a member of the fixture and lives through the whole test body.
  void Listen(RaceEvents& e) {
    e.checkpointTaken.Subscribe<&Recorder::OnCheckpoint>(this);
    e.coinsPicked.Subscribe<&Recorder::OnCoins>(this);
    e.opponentFinished.Subscribe<&Recorder::OnOpponent>(this);
    e.finished.Subscribe<&Recorder::OnFinished>(this);
    e.failed.Subscribe<&Recorder::OnFailed>(this);
    e.rewardPaid.Subscribe<&Recorder::OnReward>(this);
    e.playTimeCounted.Subscribe<&Recorder::OnPlayTime>(this);
    e.earningsCounted.Subscribe<&Recorder::OnEarnings>(this);
  }
  void OnCheckpoint(const race::CheckpointTaken& e) { heard.push_back("checkpoint " + std::to_string(e.taken)); }
  void OnCoins(const race::CoinsPicked& e) {
    heard.push_back(std::string(PickupName(e.pickup)) + " " + std::to_string(e.coins) + ", label " +
                    (balanceLabel ? balanceLabel->text : std::string("-")));
  }
  void OnOpponent(const race::OpponentFinished& e) { heard.push_back("opponent " + std::to_string(e.finishers)); }
  void OnFinished(const race::Finished& e) {
    heard.push_back("finished level " + std::to_string(e.level) + ", unlocked " + std::to_string(e.unlockedLevels));
  }
  void OnFailed(const race::Failed& e) { heard.push_back("failed level " + std::to_string(e.level)); }
  void OnReward(const race::RewardPaid& e) {
    heard.push_back(std::string(RewardName(e.reward)) + " " + std::to_string(e.coins));
  }
  // Drops the payload: only the event's place in the order is compared.
  void OnPlayTime(const race::PlayTimeCounted&) { heard.push_back("play time"); }
  void OnEarnings(const race::EarningsCounted& e) { heard.push_back("earnings " + std::to_string(e.coins)); }
};

class RaceEventsTest : public RaceTest {
 protected:
  // A coin, a gift and a chest beside the course.
  void Pickups() {
    WriteAsset("prefabs/pickups.json", R"({"root": {"name": "Pickups", "children": [
        {"name": "Coin", "tag": "Coin", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
        {"name": "Gift", "tag": "Gift", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
        {"name": "Chest", "tag": "CoinGift", "position": [50, 0, 50], "components": [
          {"type": "BoxCollider", "fields": {"isTrigger": true}}, {"type": "WoodenChest"}]}]}})");
    Instantiate(Prefab::Load("prefabs/pickups.json"));
  }
  // Calls the car's trigger handler directly with the named collider, so no driving or physics
  // step is needed and the test alone decides the order of hits.
  void Enter(const std::string& path) { car()->OnTriggerEnter(ColliderOf(path)); }

  Recorder recorder;
};

TEST_F(RaceEventsTest, ACheckpointRaceTellsItsListenersInOrder) {
  Prefs::SetInt(PrefKeys::Coins, 1000);
  ASSERT_TRUE(StartRace(1));
  Pickups();
  recorder.Listen(gm()->events());
  recorder.balanceLabel = gm()->coinsTextGameplay.get();
  Frames(2);
  Enter("Level/Waypoints/W0");
  Enter("Pickups/Coin");
  Enter("Level/Waypoints/W1");
  Enter("Pickups/Gift");
  Enter("Level/End");  // one checkpoint missing: only the warning, no event
  Enter("Level/Waypoints/W2");
  Enter("Level/End");
  Seconds(8);  // the count-ups, then the earnings
  EXPECT_EQ(recorder.heard, (std::vector<std::string>{
                                "checkpoint 1",
                                "coin 100, label 1100",  // the race screen listened first
                                "checkpoint 2",
                                "gift 500, label 1600",
                                "checkpoint 3",
                                "play time",
                                "finished level 0, unlocked 1",
                                "level reward 500",
                                "earnings 1100",
                            }));
  // 100 for the coin, 500 for the gift and 500 for the level. The 1000 coins held at the start are
  // not earnings, and the stored figure matches the one the event carried.
  EXPECT_EQ(Prefs::GetInt(PrefKeys::GameEarnings), 1100);
}

TEST_F(RaceEventsTest, AnOpponentAheadTurnsThePlayersFinishIntoAFailure) {
  ASSERT_TRUE(StartRace(2, 2));
  recorder.Listen(gm()->events());
  Seconds(kTimerStart + 1);
  gm()->OpponentFinished();  // what the opponent's driver reports at the finish
  Enter("Level/End");
  EXPECT_EQ(gm()->racing().finishCounter, 2);
  // A lost race still reports its earnings, 0 here since nothing was picked up and a failure
  // brings no level reward.
  EXPECT_EQ(recorder.heard, (std::vector<std::string>{"opponent 1", "play time", "failed level 2", "earnings 0"}));
}

TEST_F(RaceEventsTest, RewardedVideosAreToldWithWhatTheyPaid) {
  ASSERT_TRUE(StartRace(1));
  recorder.Listen(gm()->events());
  DatabaseManager::instance->AddCoins(150);
  gm()->MissionComplete();
  Seconds(8);
  // Drops the lines of the normal finish, so that only what the reward call sends is compared.
  recorder.heard.clear();
  // Picks the double reward, which RewardUser reads from here; 1 would pick extra time. It pays
  // the 150 earned plus the 500 for the level again, hence 650.
  gm()->outcome().currentReward = 0;
  gm()->RewardUser();
  EXPECT_EQ(recorder.heard, std::vector<std::string>{"double reward 650"});
}

TEST_F(RaceEventsTest, ChestsPayThroughTheSameEvent) {
  ASSERT_TRUE(StartRace(1));
  Pickups();
  recorder.Listen(gm()->events());
  recorder.balanceLabel = gm()->coinsTextGameplay.get();
  Frames(2);
  // No balance is set in this test, so the label is checked against the balance held just before.
  const int before = DatabaseManager::instance->GetCoins();
  auto* chest = FindAny("Pickups/Chest")->GetComponent<WoodenChest>();
  // The chest handles the trigger itself and is given the vehicle's collider, the reverse of
  // Enter, where the car is given the pickup's.
  chest->OnTriggerEnter(gm()->vehicleObj->GetComponent<Collider>());
  EXPECT_EQ(recorder.heard, std::vector<std::string>{"chest 100, label " + std::to_string(before + 100)});
}

struct Tally {
  // Shared by all the tallies of a test, so the ids land in one list in the order they were
  // called.
  std::vector<int>* order;
  int id;
  void On(const race::CheckpointTaken&) { order->push_back(id); }
};

TEST(SignalTest, ListenersHearInSubscriptionOrderUntilTheyLeaveAndAFullSignalRefuses) {
  Signal<race::CheckpointTaken, 3> signal;
  std::vector<int> order;
  Tally a{&order, 1}, b{&order, 2}, c{&order, 3}, d{&order, 4};
  EXPECT_TRUE(signal.Subscribe<&Tally::On>(&a));
  EXPECT_TRUE(signal.Subscribe<&Tally::On>(&b));
  EXPECT_TRUE(signal.Subscribe<&Tally::On>(&c));
  EXPECT_FALSE(signal.Subscribe<&Tally::On>(&d)) << "three slots";
  signal.Notify({1});
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  signal.Unsubscribe(&b);
  // The slot b gave up can be used again, but d joins at the end: the next round gives 1, 3, 4 and
  // not 1, 4, 3.
  EXPECT_TRUE(signal.Subscribe<&Tally::On>(&d));
  order.clear();
  signal.Notify({2});
  EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
}

// A listener that leaves while it hears (a menu disabled by its own claim handler) must not make
// the next one miss the event, and it hears nothing more.
TEST(SignalTest, AListenerLeavingInsideANotificationSkipsNoOther) {
  struct Leaver {
    Signal<int>* signal;
    std::vector<int>* heard;
    int id;
    void On(const int&) {
      heard->push_back(id);
      signal->Unsubscribe(this);
    }
  };
  Signal<int> signal;
  std::vector<int> heard;
  Leaver a{&signal, &heard, 1}, b{&signal, &heard, 2};
  signal.Subscribe<&Leaver::On>(&a);
  signal.Subscribe<&Leaver::On>(&b);
  signal.Notify(0);
  // A listener whose leaving had not taken effect would be called again here and its id would
  // stand in the list twice.
  signal.Notify(0);
  EXPECT_EQ(heard, (std::vector<int>{1, 2}));
}

TEST(SignalTest, SubscribingAndNotifyingAllocateNothing) {
  RaceEvents events;
  int heard = 0;
  // Read after the events are built, so only subscribing, notifying and unsubscribing are counted.
  const long long before = wl::alloc::count.load();
  // The lambda captures nothing and gets its target through the void pointer, which is also the
  // key for Unsubscribe.
  events.coinsPicked.Subscribe(&heard, [](void* h, const race::CoinsPicked& e) { *static_cast<int*>(h) += e.coins; });
  for (int i = 0; i < 1000; ++i) events.coinsPicked.Notify({RacePickup::Coin, 100});
  events.Unsubscribe(&heard);
  // Must reach nobody: 1000 notifications of 100 make 100000, and one more heard would make
  // 100100.
  events.coinsPicked.Notify({RacePickup::Coin, 100});
  EXPECT_EQ(wl::alloc::count.load() - before, 0);
  EXPECT_EQ(heard, 100000);
}

}  // namespace
}  // namespace wl::test
