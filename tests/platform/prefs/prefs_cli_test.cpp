// `wakeline prefs ...` and the game's refusal to share a data folder, through the real executable.
#include "platform/prefs/PrefsFixture.h"

namespace wl::test {
namespace {

struct Step {
  std::vector<std::string> args;  // after "prefs"; the data folder is added where dirFirst says
  bool dirFirst;
  int code;
  std::string out;
  std::string errHas;  // a piece of standard error, when it matters
};

TEST_F(PrefsTest, ThePrefsCommandListsGetsSetsAndDeletesOnAFreshFolder) {
  const fs::path data = dir_ / "fresh" / "saves";  // does not exist yet
  const fs::path scratch = dir_;
  const std::vector<Step> steps = {
      {{"list"}, true, 0, ""},
      {{"get", "Coins"}, false, 1, ""},  // absent: exit 1, nothing on standard output
      {{"set", "Coins", "500", "--int"}, true, 0, ""},
      {{"set", "--float", "Sound", "0.5"}, false, 0, ""},
      {{"set", "a", "rewarded ad is called", "--string"}, true, 0, ""},
      {{"set", "Low", "-7", "--int"}, false, 0, ""},
      {{"get", "Coins"}, false, 0, "500\n"},
      {{"get", "a"}, true, 0, "rewarded ad is called\n"},
      {{"get", "coins"}, true, 1, ""},  // keys are case-sensitive
      {{"list"}, false, 0, "Coins int 500\nLow int -7\nSound float 0.5\na string rewarded ad is called\n"},
      {{"delete", "Low"}, true, 0, ""},
      {{"get", "Low"}, true, 1, ""},
      // Bad input changes nothing and says why.
      {{"set", "Coins", "12abc", "--int"}, true, 2, "", "'12abc' is not a valid int"},
      {{"set", "Coins", "99999999999", "--int"}, true, 2, "", "is not a valid int"},
      {{"set", "Sound", "loud", "--float"}, true, 2, "", "is not a valid float"},
      {{"set", "Coins", "5"}, true, 2, "", "set needs --int, --float or --string"},
      {{"set", "Coins", "5", "--int", "--float"}, true, 2, "", "give one value type"},
      {{"get"}, true, 2, "", "get takes 1 argument"},
      {{"rename", "Coins"}, true, 2, "", "unknown subcommand rename"},
      {{"list", "--verbose"}, true, 2, "", "unknown option --verbose"},
      {{"get", "Coins"}, true, 0, "500\n"},
      // '--' lets a string value start with dashes.
      {{"set", "--string", "--", "Name", "--dash"}, true, 0, ""},
      {{"get", "Name"}, true, 0, "--dash\n"},
  };
  for (const Step& s : steps) {
    std::vector<std::string> args = {"prefs"};
    std::string shown;
    for (auto& a : s.args) shown += " " + a;
    SCOPED_TRACE("wakeline prefs" + shown);
    if (s.dirFirst) args.insert(args.end(), {"--data-dir", data.string()});
    args.insert(args.end(), s.args.begin(), s.args.end());
    if (!s.dirFirst) args.insert(args.end(), {"--data-dir", data.string()});
    ToolRun r = Wakeline(scratch, args);
    EXPECT_EQ(r.code, s.code) << r.err;
    EXPECT_EQ(r.out, s.out);
    if (!s.errHas.empty()) {
      EXPECT_NE(r.err.find(s.errHas), std::string::npos) << r.err;
    }
  }
  // The tool writes the same store the game reads.
  OpenOrFail(data);
  EXPECT_EQ(Prefs::GetInt("Coins"), 500);
  EXPECT_EQ(Prefs::GetFloat("Sound"), 0.5f);
  EXPECT_FALSE(Prefs::HasKey("Low"));
}

TEST_F(PrefsTest, NeitherTheGameNorTheToolStartsOnAFolderInUse) {
  OpenOrFail(dir_);
  Prefs::SetInt("Coins", 5);
  const fs::path scratch = dir_ / "scratch";
  fs::create_directories(scratch);
  ToolRun game = Wakeline(scratch, {"--headless", "--frames", "1", "--data-dir", dir_.string(), "--assets",
                                    std::string(WL_SOURCE_DIR) + "/assets"});
  EXPECT_EQ(game.code, 2);
  EXPECT_NE(game.err.find("another copy of the game is already running on the data folder"), std::string::npos)
      << game.err;
  ToolRun tool = Wakeline(scratch, {"prefs", "set", "Coins", "1", "--int", "--data-dir", dir_.string()});
  EXPECT_EQ(tool.code, 2);
  EXPECT_NE(tool.err.find("another copy of the game is already running"), std::string::npos) << tool.err;
  EXPECT_EQ(Prefs::GetInt("Coins"), 5);
  Prefs::Close();
  // Once the first closes, the folder is free again.
  tool = Wakeline(scratch, {"prefs", "get", "Coins", "--data-dir", dir_.string()});
  EXPECT_EQ(tool.code, 0) << tool.err;
  EXPECT_EQ(tool.out, "5\n");
}

}  // namespace
}  // namespace wl::test
