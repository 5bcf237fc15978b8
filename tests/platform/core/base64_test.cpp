/*
 * Checks the Base64 codec in three ways: known pairs of bytes and text in both directions, all 256
 * byte values through a round trip, and malformed texts that decoding must refuse by returning
 * false.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Base64.h"

namespace wl {
namespace {

TEST(Base64, EncodesTheStandardVectorsAndReadsThemBack) {
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(c.bytes), c.text);
    std::string back;
    ASSERT_TRUE(Base64Decode(c.text, back)) << c.text;
    EXPECT_EQ(back, c.bytes);
  }
}

TEST(Base64, EveryByteValueSurvivesTheRoundTrip) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  // 256, 255 and 254 bytes leave 1, 0 and 2 bytes over after whole groups of three, so the round
  // trip meets two, no and one padding characters.
  for (size_t n : {bytes.size(), bytes.size() - 1, bytes.size() - 2}) {
    const std::string in = bytes.substr(0, n);
    std::string back;
    ASSERT_TRUE(Base64Decode(Base64Encode(in), back));
    EXPECT_EQ(back, in) << n << " bytes";
  }
}

TEST(Base64, RefusesWhatIsNotWholePaddedGroups) {
  for (const char* text :
       {"Zm9", "Zm9vY", "Zm9v!A==", "Zm 9v", "Zm9v\n", "Z===", "====", "Zg=A", "Zg==Zm9v", "=m9v", "Zm9v-_8="}) {
    std::string out;
    EXPECT_FALSE(Base64Decode(text, out)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace wl
