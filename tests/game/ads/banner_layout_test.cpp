// The banner over the real race screen: for every control scheme it covers none of the shown
// controls and not the pause button; over the pause, add-time, result and failure panels, in every
// language, it covers none of their buttons.
#include <gtest/gtest.h>

#include "game/ads/AdsFixture.h"
#include "game/localization/LocalizationManager.h"
#include "game/progress/PrefKeys.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SteeringWheel.h"
#include "platform/ui/UISystem.h"
#include "support/AllocCounter.h"

namespace wl::test {
namespace {

class BannerLayout : public AdsTest {
 protected:
  // Loads the menu (whose identifiers place the banner), then the race, past its countdown.
  void StartRace() {
    Application::SetAssetsPath(WL_SOURCE_DIR "/assets");
    std::string err;
    ASSERT_TRUE(SceneManager::LoadBuildList(err)) << err;
    ASSERT_TRUE(SceneManager::LoadSceneNow("home"));
    Frames(2);
    ASSERT_TRUE(SceneManager::LoadSceneNow("game"));
    Seconds(6);
  }
  // Every shown control of the game's canvases clear of the banner; returns how many were checked.
  int ExpectClearOfTheBanner(const std::string& what) {
    float bx = 0, by = 0, bw = 0, bh = 0;
    EXPECT_TRUE(LocalAdService::bannerRect(bx, by, bw, bh)) << what;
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
      EXPECT_FALSE(overlap) << what << ": " << c->gameObject()->path();
      ++checked;
    }
    return checked;
  }
};

TEST_F(BannerLayout, RaceScreenControlsStayClearOfTheBanner) {
  for (int controls : {0, 1, 2}) {
    Prefs::SetInt(PrefKeys::Controls, controls);
    StartRace();
    // A click on open water brings up the on-screen controls on desktop.
    Input::FeedPointer(0, Vector2(640, 420), true);
    Frames(1);
    Input::FeedPointer(0, Vector2(640, 420), false);
    Frames(1);
    EXPECT_GE(ExpectClearOfTheBanner("controls " + std::to_string(controls)), 3);
  }
}

TEST_F(BannerLayout, TheRacesPanelsKeepTheirButtonsClearOfTheBannerInEveryLanguage) {
  StartRace();
  GameObject* canvas = GameObject::Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  LocalizationManager* lm = LocalizationManager::instance.get();
  ASSERT_NE(lm, nullptr);
  for (const char* panel : {"PausePanel", "AddTimePanel", "CompletePanel", "FailPanel"}) {
    for (int language = 0; language < kLanguageCount; ++language) {
      lm->SelectLanguage(language);
      // The panel alone on the canvas, as the race shows it.
      for (int i = 0; i < canvas->transform()->childCount(); ++i) {
        GameObject* g = canvas->transform()->GetChild(i)->gameObject();
        g->SetActive(g->name() == panel);
      }
      Frames(60);  // pop-in animations settle
      const std::string what = std::string(panel) + " in language " + std::to_string(language);
      ASSERT_TRUE(GameObject::Find(std::string("Canvas/") + panel)->activeInHierarchy()) << what;
      EXPECT_GE(ExpectClearOfTheBanner(what), 2) << what;
    }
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
