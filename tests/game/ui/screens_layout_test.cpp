// Every generated scene's screens, each shown on its own at the 1280x720 reference size: no two
// widgets that take the pointer overlap, and no shown rectangle leaves the canvas (a scrolled
// strip's content behind its mask excepted).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/ui/MenuSession.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScaleWithText.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/SteeringWheel.h"

namespace wl::test {
namespace {

struct Box {
  float x0, y0, x1, y1;
};

// A rectangle in screen pixels (origin bottom-left).
Box RefBox(const RectTransform& rt) {
  const Rect r = rt.ScreenBounds();
  return {r.xMin(), r.yMin(), r.xMax(), r.yMax()};
}

bool Overlap(const Box& a, const Box& b) {
  const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  const float h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  return w > 0.5f && h > 0.5f;
}

bool IsAncestor(const Transform* a, const Transform* b) {
  for (const Transform* u = b->parent(); u; u = u->parent())
    if (u == a) return true;
  return false;
}

// Under a mask (a scrolling strip or list): moves with its scroll, so the canvas bounds do not apply.
bool Masked(const Transform* t) {
  for (const Transform* u = t->parent(); u; u = u->parent())
    if (u->gameObject()->GetComponent<RectMask2D>() || u->gameObject()->GetComponent<ScrollRect>()) return true;
  return false;
}

void Collect(Transform* t, std::vector<Transform*>& out) {
  if (!t->gameObject()->activeSelf()) return;
  out.push_back(t);
  for (int i = 0; i < t->childCount(); ++i) Collect(t->GetChild(i), out);
}

class SceneLayoutTest : public MenuSession {
 protected:
  // Shows each screen (child of a canvas) alone and checks it. `cards` are pop-ups shown together
  // over their screen (hidden until something fills them): each must also stay clear of the others
  // and of every control.
  void CheckScreens(const std::string& scene, const std::vector<std::string>& cards = {}) {
    std::vector<Transform*> screens;
    for (Scene* s : Engine::Get().loadedScenes())
      for (GameObject* root : s->rootObjects()) {
        std::vector<Canvas*> canvases;
        root->GetComponentsInChildren(canvases, true);
        for (Canvas* c : canvases)
          for (int i = 0; i < c->transform()->childCount(); ++i) screens.push_back(c->transform()->GetChild(i));
      }
    ASSERT_FALSE(screens.empty()) << scene;
    std::vector<bool> was;
    for (Transform* s : screens) was.push_back(s->gameObject()->activeSelf());
    for (Transform* screen : screens) {
      for (Transform* s : screens) s->gameObject()->SetActive(s == screen);
      std::vector<Transform*> shownCards;
      for (const std::string& path : cards)
        if (GameObject* g = Obj(path); g && IsAncestor(screen, g->transform())) {
          g->SetActive(true);
          shownCards.push_back(g->transform());
        }
      ASSERT_TRUE(Frames(60));  // a screen's pop-in animations settle within a second
      std::vector<Transform*> shown;
      Collect(screen, shown);
      std::vector<Transform*> widgets;
      for (Transform* c : shownCards) {
        EXPECT_TRUE(c->gameObject()->activeInHierarchy()) << scene << ": " << c->gameObject()->path() << " hid itself";
        widgets.push_back(c);
      }
      for (Transform* t : shown) {
        auto* rt = t->gameObject()->GetComponent<RectTransform>();
        if (!rt || !rt->laidOut()) continue;
        if (!Masked(t)) {
          const Box b = RefBox(*rt);
          const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
          EXPECT_TRUE(b.x0 >= -0.5f && b.y0 >= -0.5f && b.x1 <= w + 0.5f && b.y1 <= h + 0.5f)
              << scene << ": " << t->gameObject()->path() << " leaves the canvas: " << b.x0 << ", " << b.y0 << " .. "
              << b.x1 << ", " << b.y1;
        }
        const bool takesPointer = t->gameObject()->GetComponent<Selectable>() ||
                                  t->gameObject()->GetComponent<ScrollRect>() ||
                                  t->gameObject()->GetComponent<SteeringWheel>();
        // A heading or the logo must stay readable: nothing that takes the pointer covers it.
        const std::string& name = t->gameObject()->name();
        const bool heading = (name == "Title" || name == "Logo") && t->parent() == screen;
        // A locked (not interactable) button still stands where the player would press.
        if ((takesPointer || heading) && !Masked(t)) widgets.push_back(t);
      }
      if (std::getenv("WL_LAYOUT_REPORT"))
        std::printf("%s: %s, %zu shown, %zu widgets\n", scene.c_str(), screen->gameObject()->path().c_str(),
                    shown.size(), widgets.size());
      if (std::getenv("WL_LAYOUT_REPORT"))
        for (Transform* w : widgets) {
          const Box b = RefBox(*w->gameObject()->GetComponent<RectTransform>());
          std::printf("  %s %.0f %.0f %.0f %.0f\n", w->gameObject()->path().c_str(), b.x0, b.y0, b.x1, b.y1);
        }
      for (size_t i = 0; i < widgets.size(); ++i)
        for (size_t j = i + 1; j < widgets.size(); ++j) {
          Transform *a = widgets[i], *b = widgets[j];
          if (IsAncestor(a, b) || IsAncestor(b, a)) continue;
          EXPECT_FALSE(Overlap(RefBox(*a->gameObject()->GetComponent<RectTransform>()),
                               RefBox(*b->gameObject()->GetComponent<RectTransform>())))
              << scene << ": " << a->gameObject()->path() << " overlaps " << b->gameObject()->path();
        }
    }
    for (size_t i = 0; i < screens.size(); ++i) screens[i]->gameObject()->SetActive(was[i]);
  }
};

// Window sizes a desktop player meets: 4:3, 16:9 and 21:9 from the smallest window to 4K.
struct WindowSize {
  int w, h;
};
constexpr WindowSize kSizes[] = {{800, 600},   {1024, 768}, {2880, 2160}, {1024, 576}, {1280, 720},
                                 {3840, 2160}, {1400, 600}, {2560, 1080}, {3840, 1646}};

class ScreenSizes : public SceneLayoutTest {
 protected:
  void TearDown() override {
    Screen::width = 1280;
    Screen::height = 720;
    SceneLayoutTest::TearDown();
  }
};

TEST_F(ScreenSizes, NoScreenOverlapsItsWidgetsOrLeavesTheWindowAtAnySize) {
  for (const WindowSize& size : kSizes) {
    for (const char* scene : {"startup", "home", "game"}) {
      SCOPED_TRACE(std::string(scene) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
      Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}])", scene);
      Screen::width = size.w;
      Screen::height = size.h;
      ASSERT_TRUE(Frames(2));
      CheckScreens(scene);
    }
  }
}

TEST_F(ScreenSizes, TheMainMenusPromotionAndAdCardsShowTogetherWithoutCoveringAnything) {
  for (const WindowSize& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}])", "home");
    Screen::width = size.w;
    Screen::height = size.h;
    ASSERT_TRUE(Frames(2));
    CheckScreens("home", {"Canvas/MainPanel/PromoCard", "Canvas/MainPanel/NativeAd/Panel"});
  }
}

TEST_F(ScreenSizes, TheNativeAdReadsOnASmallWindow) {
  // 1024x600, a netbook's screen: the ad's texts stay at least 12 pixels high.
  Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}])", "home");
  Screen::width = 1024;
  Screen::height = 600;
  ASSERT_TRUE(Frames(2));
  GameObject* panel = Obj("Canvas/MainPanel/NativeAd/Panel");
  ASSERT_NE(panel, nullptr);
  panel->SetActive(true);
  ASSERT_TRUE(Frames(2));
  std::vector<Text*> texts;
  panel->GetComponentsInChildren(texts, false);
  ASSERT_FALSE(texts.empty());
  for (Text* t : texts) {
    const float px = static_cast<float>(t->fontSize) * t->GetComponent<RectTransform>()->canvas()->scaleFactor();
    EXPECT_GE(px, 12.0f) << t->gameObject()->path();
  }
}

}  // namespace
}  // namespace wl::test

namespace wl::test {
namespace {

// At the smallest and largest text size: the race screen still fits every window, and its readouts
// that grow with the text (each from its own corner) stay apart from each other.
TEST_F(ScreenSizes, TheRaceScreenFitsAndItsReadoutsStayApartAtEveryTextSize) {
  for (float scale : {Text::kMinTextScale, Text::kMaxTextScale})
    for (const WindowSize& size : kSizes) {
      SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " at " +
                   std::to_string(std::lround(scale * 100)) + " %");
      Text::SetTextScale(scale);
      Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}])", "game");
      Screen::width = size.w;
      Screen::height = size.h;
      ASSERT_TRUE(Frames(2));
      CheckScreens("game");
      GameObject* gameplay = Obj("Canvas/Gameplay");
      ASSERT_TRUE(gameplay);
      gameplay->SetActive(true);
      // Every readout shown at once, as a racing level shows them.
      std::vector<ScaleWithText*> readouts;
      gameplay->GetComponentsInChildren(readouts, true);
      ASSERT_EQ(readouts.size(), 10u);
      for (ScaleWithText* r : readouts) r->gameObject()->SetActive(true);
      ASSERT_TRUE(Frames(1));
      for (size_t i = 0; i < readouts.size(); ++i) {
        const Box a = RefBox(*readouts[i]->gameObject()->GetComponent<RectTransform>());
        EXPECT_TRUE(a.x0 >= -0.5f && a.y0 >= -0.5f && a.x1 <= Screen::width + 0.5f && a.y1 <= Screen::height + 0.5f)
            << readouts[i]->gameObject()->path() << " leaves the window";
        for (size_t j = i + 1; j < readouts.size(); ++j)
          EXPECT_FALSE(Overlap(a, RefBox(*readouts[j]->gameObject()->GetComponent<RectTransform>())))
              << readouts[i]->gameObject()->path() << " overlaps " << readouts[j]->gameObject()->path();
      }
    }
  Text::SetTextScale(1.0f);
}

}  // namespace
}  // namespace wl::test
