// The scripted runner and its trace, in process: the same contract the executable offers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/probes.h"
#include "platform/runner/Runner.h"
#include "platform/runner/ScriptActions.h"
#include "platform/ui/Button.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

// Opened as binary so that no byte is translated; a file that cannot be opened gives an empty
// string.
std::string ReadBytesOf(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Tests put a script in the fixture's folder, run a whole GameSession on it through Run, and judge
// it by the trace and the exit code, or by the error when Init refuses. The screenshot test
// instead asks ScreenshotFileAllowed directly.
class SessionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteAsset("build.json", R"({"scenes": [{"name": "main", "file": "scenes/main.json"}]})");
    // Plus and Bump both call the Probe on P, so clicks and direct calls add up in one value.
    // Hidden is inactive so that a click on it must fail, and Panel is inactive to show how a
    // reference to such an object is traced.
    WriteAsset("scenes/main.json", R"({"objects": [
      {"id": "p", "name": "P", "components": [{"type": "Probe", "fields": {"other": {"ref": "panel"}}}]},
      {"id": "panel", "name": "Panel", "active": false},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Plus", "components": [{"type": "Button", "fields": {"onClick": [
          {"target": {"ref": "p"}, "component": "Probe", "method": "Add", "arg": 5}]}}]},
        {"name": "Bump", "components": [{"type": "Button", "fields": {"onClick": [
          {"target": {"ref": "p"}, "component": "Probe", "method": "Bump"}]}}]},
        {"name": "Hidden", "active": false, "components": [{"type": "Button", "fields": {"onClick": [
          {"target": {"ref": "p"}, "component": "Probe", "method": "Bump"}]}}]}]}]})");
  }

  // Runs a script for `seconds` and returns the trace lines and the exit code.
  std::vector<nlohmann::json> Run(const std::string& script, double seconds, int* code,
                                  std::string* initError = nullptr) {
    WriteAsset("script.json", script);
    RunOptions o;
    o.headless = true;
    o.quiet = true;
    o.assets = dir_.string();
    o.dataDir = (dir_ / "data").string();
    o.script = (dir_ / "script.json").string();
    o.trace = (dir_ / "trace.jsonl").string();
    o.seconds = seconds;
    std::vector<nlohmann::json> lines;
    {
      // The session has its own block so that it is shut down and destroyed before the trace is
      // opened; read earlier, the file could lack lines still held in a buffer.
      GameSession s;
      std::string err;
      // A refusal is reported as -1 with no lines, which tells it apart from 1, the exit code of a
      // run that starts and then fails on a step.
      if (!s.Init(o, err)) {
        if (initError) *initError = err;
        *code = -1;
        return lines;
      }
      *code = s.RunHeadless();
      s.Shutdown();
    }
    std::ifstream in(dir_ / "trace.jsonl");
    // The parser throws on text that is not JSON, so a damaged or blank trace line fails the test.
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    return lines;
  }
  // Keeps the trace order, which the tests rely on when they index the result. The lines are const
  // here, and operator[] on a const object does not add a missing key, so a trace line must carry
  // "type".
  static std::vector<nlohmann::json> OfType(const std::vector<nlohmann::json>& v, const std::string& t) {
    std::vector<nlohmann::json> out;
    for (auto& l : v)
      if (l["type"] == t) out.push_back(l);
    return out;
  }
};

TEST_F(SessionTest, ScriptStepsDriveTheGameAndTheTraceShowsIt) {
  int code = 0;
  // The click on Add gives 5, Bump 1 and the call at 0.5 another 10, together the 16 checked
  // below. "after": 0.25 counts from the step before it, so the dump falls at 0.75, which is frame
  // 45 at 60 frames per second.
  auto lines = Run(R"({"steps": [
    {"frame": 10, "click": "Probe.Add", "arg": 5},
    {"click_path": "Canvas/Bump"},
    {"t": 0.5, "call": "Probe.Add", "arg": 10},
    {"after": 0.25, "dump": "Probe", "fields": ["value", "other"]},
    {"prefs_set": {"Coins": 500, "Sound": 0.5, "a": "text"}},
    {"prefs_dump": ["Coins", "Sound", "a", "Nothing"]},
    {"t": 1.0, "quit": true},
    {"t": 2.0, "dump": "Probe"}]})",
                   5.0, &code);
  EXPECT_EQ(code, 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0]["type"], "scene");
  EXPECT_EQ(lines[0]["name"], "main");
  auto dumps = OfType(lines, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["frame"], 45);
  EXPECT_EQ(dumps[0]["t"], 0.75);
  EXPECT_EQ(dumps[0]["fields"]["value"], 16);
  // An inactive object is still alive, so the reference is traced with its path and both states.
  EXPECT_EQ(dumps[0]["fields"]["other"], nlohmann::json::parse(R"({"path": "Panel", "alive": true, "active": false})"));
  auto prefs = OfType(lines, "pref");
  // A "pref" line reports one value being set, a "prefs" line a whole dump. Coins, Sound, a is
  // both the written and the sorted order, since capitals sort first, so index 1 is Sound.
  ASSERT_EQ(prefs.size(), 3u);
  EXPECT_EQ(prefs[1]["key"], "Sound");
  EXPECT_EQ(prefs[1]["value_type"], "float");
  EXPECT_EQ(prefs[1]["value"], 0.5);
  auto dump = OfType(lines, "prefs");
  ASSERT_EQ(dump.size(), 1u);
  EXPECT_EQ(dump[0]["values"], nlohmann::json::parse(R"({"Coins": 500, "Sound": 0.5, "a": "text", "Nothing": null})"));
  EXPECT_EQ(lines.back()["type"], "prefs");  // quit at t = 1.0 ended the run before the later dump
}

TEST_F(SessionTest, AStepThatCannotBeCarriedOutEndsTheRunWithAnError) {
  struct Case {
    const char* step;
    const char* says;
  };
  // These steps are well formed, so Init accepts them, and it takes the live scene to show that
  // they cannot be done. With "arg": 6 the method exists, but Plus is wired with 5, so no button
  // matches.
  for (const Case& c : {Case{R"({"click": "Probe.Add", "arg": 6})", "no visible, interactable button"},
                        Case{R"({"click_path": "Canvas/Hidden"})", "no visible, interactable button"},
                        Case{R"({"call": "Nobody.Add"})", "no live Nobody"},
                        Case{R"({"call": "Probe.Fly"})", "Probe has no operation Fly"},
                        Case{R"({"call": "Probe.Add", "arg": "x"})", "wrong argument"},
                        Case{R"({"dump": "Probe", "fields": ["wings"]})", "Probe has no field wings"},
                        Case{R"({"pose": "Nobody/There"})", "pose: nothing is called Nobody/There"}}) {
    int code = 0;
    auto lines = Run(std::string(R"({"steps": [)") + c.step + R"(, {"call": "Probe.Bump"}]})", 2.0, &code);
    EXPECT_EQ(code, 1) << c.step;
    auto errors = OfType(lines, "error");
    ASSERT_EQ(errors.size(), 1u) << c.step;
    EXPECT_NE(errors[0]["text"].get<std::string>().find(c.says), std::string::npos) << errors[0]["text"];
    EXPECT_EQ(lines.back()["type"], "error");  // nothing runs after it
  }
}

TEST_F(SessionTest, MalformedScriptsAreRefusedBeforeTheRun) {
  // In order: a wrong top-level key, no action, two actions, two times, an unknown key, and text
  // that is not JSON. Here the message just has to name the file.
  for (const char* s :
       {R"({"step": []})", R"({"steps": [{"t": 1}]})", R"({"steps": [{"key": "M", "call": "Probe.Bump"}]})",
        R"({"steps": [{"t": 1, "frame": 3, "quit": true}]})", R"({"steps": [{"wait": 1}]})", "[oops"}) {
    int code = 0;
    std::string err;
    Run(s, 1.0, &code, &err);
    EXPECT_EQ(code, -1) << s;
    EXPECT_NE(err.find("script.json"), std::string::npos) << err;
  }
}

// The texts are part of the script format (the README documents them); keys are checked in the
// order they sort in, so of two bad keys the first in that order is reported.
TEST_F(SessionTest, AMalformedScriptIsRefusedWithTheStepAndTheReason) {
  struct Case {
    const char* script;
    const char* says;
  };
  // Steps are numbered from 0, so the bare 3 in second place is step 1. With "zoom" and "axis"
  // both bad, "axis" is reported because it sorts first. -2147483649 is one below the smallest
  // 32-bit integer, and 1e300 is far over a float's limit of about 3.4e38.
  for (const Case& c :
       {Case{R"({"step": []})", R"(a script is {"steps": [...]})"},
        Case{R"({"steps": [{"quit": true}, 3]})", "step 1 is not an object"},
        Case{R"({"steps": [{"wait": 1}]})", "step 0: unknown key 'wait'"},
        Case{R"({"steps": [{"after": "soon", "quit": true}]})", "step 0: 'after' takes seconds from 0 to 1e9"},
        Case{R"({"steps": [{"frame": 1.5, "quit": true}]})", "step 0: 'frame' takes a frame number, 0 or more"},
        Case{R"({"steps": [{"screenshot": 1}]})", "step 0: 'screenshot' takes a file name"},
        // Values of the wrong kind, which used to stop the game when the step ran.
        Case{R"({"steps": [{"key": "M", "state": 1}]})", "step 0: 'state' takes a string"},
        Case{R"({"steps": [{"pointer": "down", "x": "left"}]})", "step 0: 'x' takes a number"},
        Case{R"({"steps": [{"pointer": "down", "y": [1]}]})", "step 0: 'y' takes a number"},
        Case{R"({"steps": [{"pointer": "down", "id": 0.5}]})", "step 0: 'id' takes an integer"},
        Case{R"({"steps": [{"dump": "Probe", "fields": ["n", 3]}]})", "step 0: 'fields' takes an array of field names"},
        Case{R"({"steps": [{"prefs_dump": 7}]})", "step 0: 'prefs_dump' takes an array of key names"},
        Case{R"({"steps": [{"call": "Probe.Bump", "arg": {"a": [1]}}]})",
             "step 0: 'arg' takes an integer, a number or a string"},
        // Numbers the game cannot hold, which used to wrap or fire at once.
        Case{R"({"steps": [{"prefs_set": {"Coins": 3000000000}}]})",
             "step 0: 'prefs_set' takes integers from -2147483648 to 2147483647"},
        Case{R"({"steps": [{"prefs_set": {"Sound": 1e300}}]})", "step 0: 'prefs_set' takes numbers a float can hold"},
        Case{R"({"steps": [{"call": "Probe.Bump", "arg": -2147483649}]})",
             "step 0: 'arg' takes integers from -2147483648 to 2147483647"},
        Case{R"({"steps": [{"t": 1e300, "quit": true}]})", "step 0: 't' takes seconds from 0 to 1e9"},
        Case{R"({"steps": [{"after": -1, "quit": true}]})", "step 0: 'after' takes seconds from 0 to 1e9"},
        Case{R"({"steps": [{"screenshot": "shot.txt"}]})", "step 0: 'screenshot' takes a file name ending in .png"},
        Case{R"({"steps": [{"zoom": 1, "axis": 3}]})", "step 0: 'axis' takes a string"},
        Case{R"({"steps": [{"t": 1, "comment": "no action"}]})", "step 0 needs exactly one action"},
        Case{R"({"steps": [{"quit": true, "dump": "Probe"}]})", "step 0 needs exactly one action"},
        Case{R"({"steps": [{"t": 1, "after": 2, "quit": true}]})", "step 0 has more than one time"},
        // A repeat of nothing, or so often it would stall the run.
        Case{R"({"steps": [{"pose": "P", "every": 0}]})", "step 0: 'every' takes seconds, 0.001 or more"},
        Case{R"({"steps": [{"dump": "Probe", "every": 1}]})", "step 0: 'every' repeats only a pose"}}) {
    int code = 0;
    std::string err;
    Run(c.script, 1.0, &code, &err);
    EXPECT_EQ(code, -1) << c.script;
    EXPECT_EQ(err, (dir_ / "script.json").string() + ": " + c.says) << c.script;
  }
}

// A pose names an object by its path and reads it in metres and degrees; "every" repeats it on its
// own grid of play time until the run ends.
TEST_F(SessionTest, APoseStepWritesWhereTheObjectIsAndRepeatsOnItsInterval) {
  // Replaces the scene that SetUp wrote; build.json still names this file, so Run loads it with no
  // other change.
  WriteAsset("scenes/main.json", R"({"objects": [{"name": "Buoy", "children": [{"name": "Top",
      "position": [2, 4, -6], "rotation": [0, 90, 0]}]}]})");
  int code = 0;
  auto lines =
      Run(R"({"steps": [{"t": 0.5, "pose": "Buoy/Top", "every": 0.25}, {"t": 1.1, "quit": true}]})", 5.0, &code);
  EXPECT_EQ(code, 0);
  auto poses = OfType(lines, "pose");
  // The pose is due at 0.5, 0.75 and 1.0; the next would be 1.25, after the quit at 1.1. At 60
  // frames per second these are frames 30, 45 and 60, so the times compare equal without a
  // tolerance.
  ASSERT_EQ(poses.size(), 3u);
  EXPECT_EQ(poses[0]["t"], 0.5);
  EXPECT_EQ(poses[1]["t"], 0.75);
  EXPECT_EQ(poses[2]["t"], 1.0);
  EXPECT_EQ(poses[0]["who"], "Buoy/Top");
  EXPECT_EQ(poses[0]["path"], "Buoy/Top");
  EXPECT_EQ(poses[0]["position"], nlohmann::json::parse("[1.0, 2.0, -3.0]"));  // half a metre a unit
  EXPECT_NEAR(poses[0]["euler"][1].get<double>(), 90.0, 1e-3);
  EXPECT_EQ(poses[0]["velocity"], nlohmann::json::parse("[0.0, 0.0, 0.0]"));
  EXPECT_TRUE(poses[0]["speed"].is_null());  // no vehicle, no speed reading
}

// A script nested past the limit is refused with the position, without walking it recursively.
TEST_F(SessionTest, ADeeplyNestedScriptIsRefusedWithThePosition) {
  // The text before the run of brackets is 41 characters long and opens three levels. That leaves
  // 125 of the 128, so the 126th bracket is one too many, and 41 + 126 gives column 167.
  const std::string deep = R"({"steps": [{"call": "Probe.Bump", "arg": )" + std::string(100000, '[') +
                           std::string(100000, ']') + "}]}";
  int code = 0;
  std::string err;
  Run(deep.c_str(), 1.0, &code, &err);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(err, (dir_ / "script.json").string() + ": nested deeper than 128 levels at line 1, column 167") << err;
}

// Replaying someone's script must not replace a text file with a picture or make folders.
TEST_F(SessionTest, AScreenshotStepWritesOnlyAPngInAFolderThatExists) {
  std::filesystem::create_directories(dir_ / "shots");
  // The PNG signature followed by text that is no picture: that it is allowed below shows that the
  // leading bytes decide, not a full decode.
  WriteAsset("shots/old.png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
  WriteAsset("shots/notes.png", "my notes, not a picture");
  std::filesystem::create_directories(dir_ / "shots/folder.png");
  // Points to a file that is itself allowed, so the refusal shows that the link is judged and not
  // its target.
  std::filesystem::create_symlink(dir_ / "shots/old.png", dir_ / "shots/link.png");
  struct Case {
    std::string file;
    const char* says;  // empty: allowed
  };
  const Case cases[] = {
      {(dir_ / "shots/new.png").string(), ""},
      {(dir_ / "shots/old.png").string(), ""},
      {(dir_ / "shots/notes.png").string(), "exists and is not a PNG file"},
      {(dir_ / "shots/folder.png").string(), "exists and is not a regular file"},
      {(dir_ / "shots/link.png").string(), "exists and is not a regular file"},
      {(dir_ / "shots/new/deeper.png").string(), "is not an existing folder"},
      {(dir_ / "shots/notes.txt").string(), "the file name must end in .png"},
  };
  for (const Case& c : cases) {
    std::string error;
    // For an allowed file the expected text is empty, so this expects true; the search after it
    // then finds the empty text in whatever the error holds.
    EXPECT_EQ(ScreenshotFileAllowed(c.file, error), *c.says == 0) << c.file;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // Asking about shots/new/deeper.png must not create the folder on the way.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "shots/new"));
  EXPECT_EQ(ReadBytesOf(dir_ / "shots/notes.png"), "my notes, not a picture");
}

TEST_F(SessionTest, SameScriptSameTrace) {
  const char* script = R"({"steps": [{"t": 0.3, "key": "P"}, {"t": 0.6, "click": "Probe.Bump"},
                                    {"t": 0.9, "dump": "Probe"}]})";
  int code = 0;
  // Both runs write the same trace.jsonl, and Run reads it before returning. If the second run
  // added to the file instead of starting it afresh, b would hold both traces and differ.
  auto a = Run(script, 1.5, &code);
  auto b = Run(script, 1.5, &code);
  EXPECT_EQ(a, b);
  // Two runs refused by Init would both return no lines and compare equal; this rules that out.
  EXPECT_FALSE(a.empty());
}

}  // namespace
}  // namespace wl::test
