// The local ad service at a desktop player's pace: interstitials wait for a race's end and then
// come once per gap, while rewarded videos stay available; the cards' way out by key and pad.
#include <gtest/gtest.h>

#include "game/ads/AdsFixture.h"
#include "platform/input/Input.h"

namespace wl::test {
namespace {

class Pace : public AdsTest {
 protected:
  void TearDown() override {
    FeedPad(GamepadButton::Count);
    AdsTest::TearDown();
  }
  // What each network answers for its interstitial and its rewarded ad, as one text.
  static std::string Ready() {
    std::string s;
    s += AdPlatform::VideoAds().IsReady("") ? "V" : "v";
    s += AdPlatform::VideoAds().IsReady("rewardedVideo") ? "R" : "r";
    s += AdPlatform::AppLovin().HasPreloadedInterstitial() ? "L" : "l";
    s += AdPlatform::AppLovin().IsIncentInterstitialReady() ? "I" : "i";
    return s;
  }
  // A caller's panel shown again, and the card that follows (if any).
  std::string Ask(int caller) {
    Hide(caller);
    Show(caller);
    Frames(3);
    return Card();
  }
  static void FeedPad(GamepadButton down) {
    float axes[static_cast<int>(GamepadAxis::Count)] = {};
    bool buttons[static_cast<int>(GamepadButton::Count)] = {};
    if (down != GamepadButton::Count) buttons[static_cast<int>(down)] = true;
    Input::FeedGamepad(down != GamepadButton::Count, axes, buttons);
  }
};

TEST_F(Pace, InterstitialsWaitForARaceEndThenComeOncePerGap) {
  Restart({{"adInterstitialGapSeconds", "20"}});
  ASSERT_TRUE(LoadAdScene({1, 3}));  // a selection screen's caller and the game end's
  Seconds(1);
  // Before any race has ended: every interstitial is capped, every rewarded ad is there.
  EXPECT_EQ(Ready(), "vRlI");
  EXPECT_EQ(Ask(0), "");
  EXPECT_EQ(Ask(0), "");
  // The game end after the first race shows one.
  EXPECT_EQ(Ask(1), "interstitial");
  Seconds(3.1);
  ASSERT_TRUE(Press("Close"));
  Frames(2);
  EXPECT_EQ(Ready(), "vRlI");
  EXPECT_EQ(Ask(0), "");
  // Once the gap has passed since the last card showed, the next request fills.
  Seconds(17);
  EXPECT_EQ(Ready(), "VRLI");
  EXPECT_EQ(Ask(0), "interstitial");
}

TEST_F(Pace, EscapeAndThePadsButtonsCloseACardOnceItsCloseIsActive) {
  struct Case {
    const char* card;
    const char* input;
  };
  const Case cases[] = {{"interstitial", "Escape"},
                        {"interstitial", "B"},
                        {"interstitial", "Start"},
                        {"video", "Escape"},
                        {"video", "B"}};
  for (const Case& c : cases) {
    Restart({});
    ASSERT_TRUE(LoadAdScene({1}));
    Seconds(1);
    int result = -1;
    if (std::string(c.card) == "video")
      AdPlatform::VideoAds().Show("rewardedVideo", [&](vidnet::ShowResult r) { result = static_cast<int>(r); });
    else
      Show(0);
    Frames(3);
    ASSERT_EQ(Card(), c.card) << c.input;
    auto press = [&] {
      const std::string in = c.input;
      if (in == "Escape") Input::FeedKeyPress(KeyCode::Escape);
      if (in == "B") FeedPad(GamepadButton::B);
      if (in == "Start") FeedPad(GamepadButton::Start);
      Frames(1);
      FeedPad(GamepadButton::Count);
      Frames(2);
    };
    press();  // Close is not active yet: the card stays and nothing is skipped
    EXPECT_EQ(Card(), c.card) << c.input;
    Seconds(3);  // the interstitial's 3 s and the fixture's 2 s video
    press();
    EXPECT_EQ(Card(), "") << c.card << " " << c.input;
    if (std::string(c.card) == "video") {
      EXPECT_EQ(result, static_cast<int>(vidnet::ShowResult::Finished)) << c.input;
    }
  }
}

}  // namespace
}  // namespace wl::test
