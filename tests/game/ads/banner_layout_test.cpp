// The banner over the real race screen: for every control scheme it covers none of the shown
// controls and not the pause button.
#include <gtest/gtest.h>

#include "game/ads/AdsFixture.h"
#include "game/progress/PrefKeys.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SteeringWheel.h"
#include "platform/ui/UISystem.h"
#include "support/AllocCounter.h"

namespace wl::test {
namespace {

class BannerLayout : public AdsTest {};

TEST_F(BannerLayout, RaceScreenControlsStayClearOfTheBanner) {
  Application::SetAssetsPath(WL_SOURCE_DIR "/assets");
  std::string err;
  ASSERT_TRUE(SceneManager::LoadBuildList(err)) << err;
  for (int controls : {0, 1, 2}) {
    Prefs::SetInt(PrefKeys::Controls, controls);
    ASSERT_TRUE(SceneManager::LoadSceneNow("home"));  // the identifiers place the banner
    Frames(2);
    ASSERT_TRUE(SceneManager::LoadSceneNow("game"));
    Seconds(6);  // the countdown is over: the race screen shows
    // A click on open water brings up the on-screen controls on desktop.
    Input::FeedPointer(0, Vector2(640, 420), true);
    Frames(1);
    Input::FeedPointer(0, Vector2(640, 420), false);
    Frames(1);
    float bx = 0, by = 0, bw = 0, bh = 0;
    ASSERT_TRUE(LocalAdService::bannerRect(bx, by, bw, bh)) << controls;
    // The banner in screen pixels (origin bottom-left); the screen is the 1280x720 layout here.
    const float x0 = bx, x1 = bx + bw, y0 = 720 - (by + bh), y1 = 720 - by;
    UISystem::Get().Layout();
    std::vector<Component*> all;
    FindObjectsOfType(TypeOf<Selectable>(), all, false);
    FindObjectsOfType(TypeOf<SteeringWheel>(), all, false);
    int checked = 0;
    for (Component* c : all) {
      auto* rt = c->GetComponent<RectTransform>();
      if (!rt || !rt->laidOut() || rt->canvas() == nullptr || rt->canvas()->sortingOrder >= 30000) continue;
      Vector2 k[4];
      rt->GetScreenCorners(k);
      float cx0 = k[0].x, cx1 = k[0].x, cy0 = k[0].y, cy1 = k[0].y;
      for (Vector2 p : k)
        cx0 = std::min(cx0, p.x), cx1 = std::max(cx1, p.x), cy0 = std::min(cy0, p.y), cy1 = std::max(cy1, p.y);
      const bool overlap = cx0 < x1 && cx1 > x0 && cy0 < y1 && cy1 > y0;
      EXPECT_FALSE(overlap) << "controls " << controls << ": " << c->gameObject()->name();
      ++checked;
    }
    EXPECT_GE(checked, 3) << controls;
  }
}

TEST_F(BannerLayout, RaceFramesWithTheBannerShownAllocateNothing) {
  Application::SetAssetsPath(WL_SOURCE_DIR "/assets");
  std::string err;
  ASSERT_TRUE(SceneManager::LoadBuildList(err)) << err;
  ASSERT_TRUE(SceneManager::LoadSceneNow("home"));
  Frames(2);
  ASSERT_TRUE(SceneManager::LoadSceneNow("game"));
  Seconds(8);
  ASSERT_TRUE(LocalAdService::bannerVisible());
  const long long before = wl::alloc::count.load();
  Frames(120);
  EXPECT_EQ(wl::alloc::count.load() - before, 0);
}

}  // namespace
}  // namespace wl::test
