// The saved progress store: its edge cases, the one store kept per run, and the balance written
// through to the durable store.
#include <climits>
#include <map>

#include "game/progress/DatabaseManager.h"
#include "game/progress/PrefKeys.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

// Holds the one DatabaseManager of the scene, with moreGamesURL filled in so that the
// durable-store test can check that a scene field reaches the component.
const char* kHome = R"({"name": "home", "objects": [
  {"id": "db", "name": "DatabaseManager", "components": [
    {"type": "DatabaseManager", "fields": {"moreGamesURL": "https://example.com/more"}}]},
  {"id": "menu", "name": "Menu"}]})";
// Has no DatabaseManager on purpose: after loading it, a live instance can only be one that
// outlived the scene it came from.
const char* kGame = R"({"name": "game", "objects": [{"id": "race", "name": "Race"}]})";

class ProgressTest : public EngineTest {
 protected:
  // Returns a value, so it can't use ASSERT_TRUE, which needs a void function. A failed load is
  // recorded and the run goes on, so callers must check the pointer before using it. After a
  // reload the pointer is whatever instance then holds, which may be the store from an earlier
  // scene.
  DatabaseManager* LoadHome() {
    std::string error;
    EXPECT_TRUE(LoadScene(kHome, &error, "home")) << error;
    Frames(1);
    return DatabaseManager::instance.get();
  }
  // Counts through the engine's type search instead of through instance, so that a second copy
  // which instance doesn't point to would still be seen.
  int StoresAlive() {
    std::vector<Component*> all;
    FindObjectsOfType(DatabaseManager::StaticType(), all, true);
    return static_cast<int>(all.size());
  }
};

// One row of the table, run in the order saved, scene load, act, expect. Balance rows mostly probe
// both GetCoins() and Coins, so that the live value and the saved integer can't drift apart
// unnoticed.
struct EdgeCase {
  const char* what;
  std::function<void()> saved;                // the store before the first scene loads
  std::function<void(DatabaseManager&)> act;  // then, on the live store
  std::map<std::string, int> expect;          // probes (see below) and what they give
};

TEST_F(ProgressTest, EdgeCasesOfTheSavedProgressStore) {
  using K = std::string_view;
  // Set only by the row that loads the scene again, and shared by reference with the "first store
  // kept" probe. It is compared as an address, not followed, so a value left from an earlier row
  // does no harm.
  DatabaseManager* first = nullptr;
  // "Name()" calls the getter on the live store, "has Key" tests presence, "Key" reads the int.
  const std::map<std::string, std::function<int()>> getters = {
      {"GetCoins()", [] { return DatabaseManager::instance->GetCoins(); }},
      {"GetCurrentMode()", [] { return DatabaseManager::instance->GetCurrentMode(); }},
      {"GetCurrentLevel()", [] { return DatabaseManager::instance->GetCurrentLevel(); }},
      {"GetCurrentVehicle()", [] { return DatabaseManager::instance->GetCurrentVehicle(); }},
      {"GetRacingLevelsUnlocked()", [] { return DatabaseManager::instance->GetRacingLevelsUnlocked(); }},
      {"GetWaypointsLevelsUnlocked()", [] { return DatabaseManager::instance->GetWaypointsLevelsUnlocked(); }},
      {"GetVehicleUnlock(0)", [] { return DatabaseManager::instance->GetVehicleUnlock(0); }},
      {"GetVehicleUnlock(12)", [] { return DatabaseManager::instance->GetVehicleUnlock(12); }},
      {"stores alive", [this] { return StoresAlive(); }},
      {"first store kept", [&] { return DatabaseManager::instance.get() == first ? 1 : 0; }},
  };
  const std::vector<EdgeCase> cases = {
      {"a fresh install gives 0 everywhere",
       [] {},
       [](DatabaseManager&) {},
       {{"GetCoins()", 0},
        {"GetCurrentMode()", 0},
        {"GetCurrentLevel()", 0},
        {"GetCurrentVehicle()", 0},
        {"GetRacingLevelsUnlocked()", 0},
        {"GetWaypointsLevelsUnlocked()", 0},
        {"GetVehicleUnlock(0)", 0},
        {"has Coins", 0},
        {"has Vehicle0", 0}}},
      {"the balance is read from the store at creation",
       [] { Prefs::SetInt(K(PrefKeys::Coins), 250); },
       [](DatabaseManager&) {},
       {{"GetCoins()", 250}}},
      {"AddCoins with a negative amount lowers the balance, seen at once in both places",
       [] { Prefs::SetInt(K(PrefKeys::Coins), 100); },
       [](DatabaseManager& db) { db.AddCoins(-30); },
       {{"GetCoins()", 70}, {"Coins", 70}}},
      {"SubtractCoins below zero stores a negative balance",
       [] { Prefs::SetInt(K(PrefKeys::Coins), 10); },
       [](DatabaseManager& db) { db.SubtractCoins(25); },
       {{"GetCoins()", -15}, {"Coins", -15}}},
      // The balance saturates at both ends instead of wrapping to the other sign.
      {"a race's coins on a balance near the largest int stop at the largest int",
       [] { Prefs::SetInt(K(PrefKeys::Coins), INT_MAX - 10); },
       [](DatabaseManager& db) { db.AddCoins(500); },
       {{"GetCoins()", INT_MAX}, {"Coins", INT_MAX}}},
      {"subtracting the smallest int saturates instead of overflowing",
       [] { Prefs::SetInt(K(PrefKeys::Coins), 0); },
       [](DatabaseManager& db) { db.SubtractCoins(INT_MIN); },
       {{"GetCoins()", INT_MAX}, {"Coins", INT_MAX}}},
      {"a negative balance stops at the smallest int",
       [] { Prefs::SetInt(K(PrefKeys::Coins), INT_MIN + 5); },
       [](DatabaseManager& db) {
         // INT_MIN + 5 less 100 would pass the lower end, so this call stops at INT_MIN. The next
         // one starts at that end and adds the most negative amount there is, and must leave the
         // balance where it was.
         db.SubtractCoins(100);
         db.AddCoins(INT_MIN);
       },
       {{"GetCoins()", INT_MIN}, {"Coins", INT_MIN}}},
      {"a store in a scene loaded again keeps the first store and its balance",
       [] { Prefs::SetInt(K(PrefKeys::Coins), 5); },
       [&](DatabaseManager& db) {
         // The address is what tells the stores apart. A fresh copy would read the saved 15 (5 +
         // 10) and give the same balance, so GetCoins() alone would not show a replaced store.
         first = &db;
         db.AddCoins(10);
         // A failed ASSERT here leaves only this lambda. The loop then goes on to its own check of
         // instance before probing.
         ASSERT_TRUE(LoadScene(kGame, nullptr, "game"));  // the store survives a scene without one
         Frames(1);
         ASSERT_TRUE(DatabaseManager::instance);
         LoadHome();  // the copy in the menu scene removes itself
         LoadHome();
       },
       {{"stores alive", 1}, {"first store kept", 1}, {"GetCoins()", 15}, {"Coins", 15}}},
      {"the vehicle key is Vehicle and the decimal index",
       [] {},
       [](DatabaseManager& db) { db.SetVehicleUnlock(12); },
       {{"Vehicle12", 1},
        {"GetVehicleUnlock(12)", 1},
        {"has Vehicle012", 0},
        {"has Vehicle_12", 0},
        {"has Vehicle1", 0}}},
      {"PrivacyPolicy with any value counts as accepted",
       [] { Prefs::SetInt(K(PrefKeys::PrivacyPolicy), 0); },
       [](DatabaseManager&) {},
       {{"has PrivacyPolicy", 1}}},
      {"setters write at once and getters read the store on every call",
       [] {},
       [](DatabaseManager& db) {
         // The five values differ from one another, so a setter that wrote under another setter's
         // key would show up in the probes.
         db.SetCurrentMode(2);
         db.SetCurrentLevel(7);
         db.SetCurrentVehicle(3);
         db.SetRacingLevelsUnlocked(19);
         db.SetWaypointsLevelsUnlocked(4);
         // Goes round the setter. GetCurrentMode() must give this 1 and not the 2 set above, which
         // a getter that remembered its last value would return.
         Prefs::SetInt(K(PrefKeys::Mode), 1);  // another writer, such as the mode screen
       },
       {{"GetCurrentMode()", 1},
        {"CurrentLevel", 7},
        {"CurrentVehicle", 3},
        {"LevelsUnlockedRacing", 19},
        {"LevelsUnlockedWaypoints", 4},
        {"GetCurrentLevel()", 7},
        {"GetRacingLevelsUnlocked()", 19}}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The order counts. The old run ends before its store is replaced, and saved() runs before
    // LoadHome() because the balance is read when the component is created. Later values written
    // straight to the store would not reach GetCoins().
    Engine::Get().Shutdown();  // a new run: no store yet
    Prefs::OpenInMemory();
    Engine::Get().Init(EngineConfig{});
    c.saved();
    DatabaseManager* db = LoadHome();
    ASSERT_NE(db, nullptr);
    c.act(*db);
    // act may have loaded other scenes, and the getters below follow instance without a check of
    // their own.
    ASSERT_TRUE(DatabaseManager::instance);
    for (auto& [probe, want] : c.expect) {
      int got;
      // Exact getter names win, then the "has " prefix, then a plain key. "has Vehicle0" is cut
      // after four characters to Vehicle0 and tested for presence, while "Coins" is read as an
      // integer. A mistyped getter name would be read as a key.
      if (auto g = getters.find(probe); g != getters.end())
        got = g->second();
      else if (probe.rfind("has ", 0) == 0)
        got = Prefs::HasKey(probe.substr(4)) ? 1 : 0;
      else
        got = Prefs::GetInt(probe);
      EXPECT_EQ(got, want) << probe;
    }
  }
}

TEST_F(ProgressTest, TheBalanceIsWrittenThroughToTheDurableStoreAndReadOnceANewRunStarts) {
  std::string error;
  ASSERT_TRUE(Prefs::Open(dir_.string(), error)) << error;
  std::vector<std::string> acks;
  // Records each reported write as key=value, leaving out the middle argument. acks is held by
  // reference, so it must outlive the writes made while this listener is in place.
  EngineEvents::Get().prefWritten.push_back(
      [&](const std::string& k, const char*, const std::string& v) { acks.push_back(k + "=" + v); });
  DatabaseManager* db = LoadHome();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->moreGamesURL, "https://example.com/more");
  // The scene doesn't set this field, so the text is the component's own default.
  EXPECT_EQ(db->PlayerString, "Player");
  // Buttons reach the operations by name.
  const MethodInfo* add = db->GetType().FindMethod("AddCoins");
  ASSERT_NE(add, nullptr);
  add->invoke(db, Arg::Int(120));
  db->SubtractCoins(20);
  // Two changes give two reports in order, 0 + 120 and then 120 - 20, before anything is closed.
  // The balance is therefore not held back until shutdown.
  EXPECT_EQ(acks, (std::vector<std::string>{"Coins=120", "Coins=100"}));

  // The next run of the game.
  Engine::Get().Shutdown();
  // Closing and opening the same folder again makes the 100 below come from what was saved on
  // disk, not from a store still held in memory.
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open(dir_.string(), error)) << error;
  Engine::Get().Init(EngineConfig{});
  db = LoadHome();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->GetCoins(), 100);
}

}  // namespace
}  // namespace wl::test
