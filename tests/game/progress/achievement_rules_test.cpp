// The achievement rules as the store sees them: which flags each rule site writes, in order, at and
// around each threshold, and that a claimed achievement is never offered again.
#include <functional>
#include <string>
#include <vector>

#include "game/progress/AchievementRules.h"
#include "game/progress/PrefKeys.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

// Runs each achievement rule against the preference store and compares the exact sequence of
// writes it causes. The fixture listens to the engine's pref-written event and logs every write as
// text, while a table of cases supplies the starting state, the call and the expected log. The
// cases share one store, so the loop resets the flags and earnings, then empties the log, before
// each call.
class AchievementRulesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The middle argument is ignored; setting an int pref to 1 is logged as
    // "Achievement4Available=1".
    EngineEvents::Get().prefWritten.push_back(
        [this](const std::string& key, const char*, const std::string& value) { writes.push_back(key + "=" + value); });
  }
  std::vector<std::string> writes;
};

struct RuleCase {
  const char* what;
  std::vector<int> claimed;  // achievements whose reward was taken before
  int earningsBefore;        // "GameEarnings" before
  // Held as a callable so that it runs only after the loop has prepared the store.
  std::function<void()> site;
  std::vector<std::string> expect;  // the store writes, in order
};

TEST_F(AchievementRulesTest, EachRuleSiteWritesItsFlagsAtTheThresholdUnlessClaimed) {
  using namespace AchievementRules;
  // LevelCompleted raises a flag only on the exact count: 4 and 14 write, 5 and 19 do not.
  // LevelScreenShown works from the count upwards, so 19 raises both 4 and 6 and catches up on
  // skipped thresholds. Earnings are added before the check: 49000 + 999 stays short at 49999,
  // while 49000 + 1000 reaches 50000 and raises 5.
  const std::vector<RuleCase> cases = {
      {"play time just short", {}, 0, [] { PlayTimeCounted(599); }, {}},
      {"play time of ten minutes", {}, 0, [] { PlayTimeCounted(600); }, {"Achievement1Available=1"}},
      {"play time of twenty minutes raises both, 1 first",
       {},
       0,
       [] { PlayTimeCounted(1200); },
       {"Achievement1Available=1", "Achievement3Available=1"}},
      {"play time with 1 claimed", {1}, 0, [] { PlayTimeCounted(5000); }, {"Achievement3Available=1"}},
      {"the fifth vehicle bought", {}, 0, [] { VehicleBought(4); }, {"Achievement2Available=1"}},
      {"another vehicle bought", {}, 0, [] { VehicleBought(5); }, {}},
      {"the fifth vehicle again, claimed", {2}, 0, [] { VehicleBought(4); }, {}},
      {"completion to count 4", {}, 0, [] { LevelCompleted(4); }, {"Achievement4Available=1"}},
      {"completion from 4 to 5", {}, 0, [] { LevelCompleted(5); }, {}},
      {"completion to count 14", {}, 0, [] { LevelCompleted(14); }, {"Achievement6Available=1"}},
      {"completion to 14 with 6 claimed raises nothing", {6}, 0, [] { LevelCompleted(14); }, {}},
      {"completion to 19", {}, 0, [] { LevelCompleted(19); }, {}},
      {"level screen at count 3", {}, 0, [] { LevelScreenShown(3); }, {}},
      {"level screen at count 4", {}, 0, [] { LevelScreenShown(4); }, {"Achievement4Available=1"}},
      {"level screen after a jump to 19 raises 4 then 6",
       {},
       0,
       [] { LevelScreenShown(19); },
       {"Achievement4Available=1", "Achievement6Available=1"}},
      {"level screen at 19 with 4 claimed", {4}, 0, [] { LevelScreenShown(19); }, {"Achievement6Available=1"}},
      {"earnings short of the mark", {}, 49000, [] { AddRaceEarnings(999); }, {"GameEarnings=49999"}},
      {"earnings reaching the mark",
       {},
       49000,
       [] { AddRaceEarnings(1000); },
       {"GameEarnings=50000", "Achievement5Available=1"}},
      {"earnings stop growing once 5 is claimed", {5}, 49000, [] { AddRaceEarnings(5000); }, {}},
      {"raising an available one writes it again",
       {},
       0,
       [] {
         // Raise does not check whether the flag is already set, so two calls give two writes.
         Raise(4);
         Raise(4);
       },
       {"Achievement4Available=1", "Achievement4Available=1"}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Achievement numbers start at 1, hence the inclusive bound. Without the deletes, flags raised
    // by one case would leak into the next.
    for (int n = 1; n <= PrefKeys::AchievementCount; ++n) {
      Prefs::DeleteKey(PrefKeys::AchievementAvailable(n));
      Prefs::DeleteKey(PrefKeys::AchievementClaimed(n));
    }
    // Has to follow the deletes, which would otherwise erase these claims.
    for (int n : c.claimed) Prefs::SetInt(PrefKeys::AchievementClaimed(n), 1);
    Prefs::SetInt(PrefKeys::GameEarnings, c.earningsBefore);
    // The preparation above goes through the same store and is logged too, so the log is emptied
    // just before the call.
    writes.clear();
    c.site();
    // Comparing whole vectors makes an extra, missing or reordered write fail.
    EXPECT_EQ(writes, c.expect);
    // The available flag was deleted above, so a nonzero value here could only come from the call
    // offering a claimed reward again.
    for (int n : c.claimed) EXPECT_EQ(Prefs::GetInt(PrefKeys::AchievementAvailable(n)), 0) << n;
  }
}

}  // namespace
}  // namespace wl::test
