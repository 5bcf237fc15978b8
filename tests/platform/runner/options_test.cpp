// The command line: every number is read strictly and a bad one is refused with a message that
// names the option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/InputFiles.h"
#include "platform/runner/Runner.h"

namespace wl::test {
namespace {

// Each call starts from a fresh RunOptions, so nothing carries over between cases. A value that
// slips through returns "accepted", which reads more clearly in a failure than an empty string
// would.
std::string Refusal(const std::vector<std::string>& args) {
  RunOptions o;
  std::string error;
  if (ParseRunOptions(args, o, error)) return "accepted";
  return error;
}

TEST(RunOptionsTest, BadNumbersAndEmptyValuesAreRefusedNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // Values come both as a second argument and after "=", and both forms lead to the same message.
  // 18446744073709551616 is 2^64, one more than an unsigned 64-bit number holds, so a parser that
  // wraps would read it as 0. A missing value ("--fps" alone) and an empty one ("--data-dir=") are
  // told apart.
  const Case cases[] = {
      {{"--scene", "99999999999999999999"},
       "--scene takes a scene name or a build index from 0 to 1000000, got '99999999999999999999'"},
      {{"--fps", "nan"}, "--fps takes a whole number from 1 to 1000, got 'nan'"},
      {{"--fps", "0x10"}, "--fps takes a whole number from 1 to 1000, got '0x10'"},
      {{"--fps", "60.5"}, "--fps takes a whole number from 1 to 1000, got '60.5'"},
      {{"--fps", " 60"}, "--fps takes a whole number from 1 to 1000, got ' 60'"},
      {{"--fps=0"}, "--fps takes a whole number from 1 to 1000, got '0'"},
      {{"--frames", "nan"}, "--frames takes a whole number of frames, 0 or more, got 'nan'"},
      {{"--frames", "1.7"}, "--frames takes a whole number of frames, 0 or more, got '1.7'"},
      {{"--frames", "-1"}, "--frames takes a whole number of frames, 0 or more, got '-1'"},
      {{"--frames", "1e3"}, "--frames takes a whole number of frames, 0 or more, got '1e3'"},
      {{"--seconds", "nan"}, "--seconds takes a number of seconds from 0 to 1e9, got 'nan'"},
      {{"--seconds", "inf"}, "--seconds takes a number of seconds from 0 to 1e9, got 'inf'"},
      {{"--seconds", "1e11"}, "--seconds takes a number of seconds from 0 to 1e9, got '1e11'"},
      {{"--seconds", "-2"}, "--seconds takes a number of seconds from 0 to 1e9, got '-2'"},
      {{"--seconds", "5s"}, "--seconds takes a number of seconds from 0 to 1e9, got '5s'"},
      {{"--seed", "-1"}, "--seed takes a whole number from 0 to 18446744073709551615, got '-1'"},
      {{"--seed", "18446744073709551616"},
       "--seed takes a whole number from 0 to 18446744073709551615, got '18446744073709551616'"},
      {{"--seed", "1.5"}, "--seed takes a whole number from 0 to 18446744073709551615, got '1.5'"},
      {{"--data-dir="}, "--data-dir needs a value, got an empty one"},
      {{"--data-dir", ""}, "--data-dir needs a value, got an empty one"},
      {{"--config="}, "--config needs a value, got an empty one"},
      {{"--trace="}, "--trace needs a value, got an empty one"},
      {{"--fps"}, "--fps needs a value"},
      {{"--headless=no"}, "--headless takes no value, got 'no'"},
      // Echoed values never carry a terminal's escapes, and a long one is cut.
      {{"--fps", "\x1b]0;owned\x07"}, "--fps takes a whole number from 1 to 1000, got '\\x1b]0;owned\\x07'"},
      {{"--fps", std::string(5000, '7')},
       "--fps takes a whole number from 1 to 1000, got '" + std::string(64, '7') + "... (5000 bytes)'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.args), c.says) << c.args[0];
}

TEST(RunOptionsTest, GoodNumbersAreTakenExactly) {
  RunOptions o;
  std::string error;
  // 18446744073709551615 is 2^64 - 1, which a double cannot hold: read through one it would become
  // 2^64. 1000000 is the highest build index allowed, and 2.5 is exact in binary, so plain
  // equality is enough below.
  ASSERT_TRUE(ParseRunOptions({"--fps", "30", "--frames=120", "--seconds", "2.5", "--seed", "18446744073709551615",
                               "--scene", "1000000", "--data-dir", "/tmp/x"},
                              o, error))
      << error;
  EXPECT_EQ(o.fps, 30);
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.seed, 18446744073709551615u);
  // The scene stays text even when it looks like a number; ParseSceneIndex is what tells an index
  // from a name such as "home".
  EXPECT_EQ(o.scene, "1000000");
  int index = -1;
  EXPECT_TRUE(ParseSceneIndex("2", index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(ParseSceneIndex("home", index));
  // Parses into the same options object again, so "home" has to replace the "1000000" left by the
  // first call. 1e9 and 0 are ends of their ranges and are still accepted.
  ASSERT_TRUE(ParseRunOptions({"--scene", "home", "--seconds", "1e9", "--frames", "0"}, o, error)) << error;
  EXPECT_EQ(o.scene, "home");
  EXPECT_EQ(o.seconds, 1e9);
}

// What an error message may echo of a value: printable text as it is, every other byte named, and
// the cut never inside a character or an escape.
TEST(ShownValueTest, ControlBytesAreNamedAndLongValuesCutWhole) {
  const struct {
    // A std::string, because a plain C string would end at the NUL in "a\0b"; the explicit length
    // of 3 keeps it.
    std::string value;
    // Counts bytes of the shown text, escapes at their written length, before the "..." is added.
    // For "ab\ncd" with 3, "ab" takes two and the escape needs two more, which makes four, so the
    // cut comes before it. The size in brackets is that of the original value, 5.
    size_t max;
    std::string shown;
  } cases[] = {
      {"plain text", 64, "plain text"},
      {"tab\tline\nreturn\r back\\slash", 64, "tab\\tline\\nreturn\\r back\\\\slash"},
      {"\x1b[2J\x1b[31mred\x7f", 64, "\\x1b[2J\\x1b[31mred\\x7f"},
      {std::string("a\0b", 3), 64, "a\\x00b"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x8A", 64, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x8A"},
      // A C1 control (a terminal escape too), a stray continuation byte, a cut-short character, an
      // overlong form and a surrogate.
      {"\xC2\x9B"
       "2J \x80 \xE2\x82 \xC0\xAF \xED\xA0\x80",
       64, "\\xc2\\x9b2J \\x80 \\xe2\\x82 \\xc0\\xaf \\xed\\xa0\\x80"},
      {"abcdef", 4, "abcd... (6 bytes)"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 5, "\xC3\xA9\xC3\xA9... (6 bytes)"},
      {"ab\ncd", 3, "ab... (5 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownValue(c.value, c.max), c.shown) << c.value;
}

// Settings files: a flat object; errors carry the position, invalid UTF-8 is named as such.
TEST(RunOptionsTest, SettingsErrorsGiveTheReasonAndThePosition) {
  struct Case {
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"[1, 2]", "settings must be a JSON object"},
      {"{\"a\": 1,\n \"b\": }",
       "not valid JSON at line 2, column 7: syntax error while parsing value - unexpected '}'"},
      {"{\"name\": \"\xff\xfe\"}",
       "not valid JSON at line 1, column 11: syntax error while parsing value - invalid string: ill-formed UTF-8 byte"},
      {std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 128 levels at line 1, column 129"},
      {"{\"packageIdentifier\": 5}", "'packageIdentifier' must be a string"},
      {std::string("{\"a\": 1}\n\0{\"packageIdentifier\": 5}", 34), "not valid JSON at line 2, column 1: a NUL byte"},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string error;
    EXPECT_FALSE(ParseSettings(c.text, out, error)) << c.text.substr(0, 40);
    // Compares the start of the message, which leaves room for detail after it. An error shorter
    // than the expected text still fails, since substr then returns just what there is.
    EXPECT_EQ(error.substr(0, std::string(c.says).size()), c.says) << error;
  }
  std::vector<std::pair<std::string, std::string>> out;
  std::string error;
  ASSERT_TRUE(ParseSettings(R"({"packageIdentifier": "com.example", "n": 3, "o": {"a": [1]}})", out, error)) << error;
  // Strings lose their quotes, while numbers and objects come back as compact JSON text. The order
  // is the file's: sorted keys would put "n" and "o" before "packageIdentifier".
  EXPECT_EQ(out, (std::vector<std::pair<std::string, std::string>>{
                     {"packageIdentifier", "com.example"}, {"n", "3"}, {"o", R"({"a":[1]})"}}));
}

}  // namespace
}  // namespace wl::test
