// The immediate-mode debug interface driven by pointers, and a full HUD that allocates nothing
// per frame once it is running.
#include <imgui.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/ui/Button.h"
#include "platform/ui/DebugGui.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/SteeringWheel.h"
#include "platform/ui/UiTest.h"

#include "support/AllocCounter.h"

namespace {
// ImGui's own allocations count too.
void* ImAlloc(size_t n, void*) { return wl::alloc::Counted(n); }
// Leaves the counter alone, so memory taken and given back within a frame still counts as an
// allocation.
void ImFree(void* p, void*) { std::free(p); }
}  // namespace

namespace wl::test {
namespace {

// Draws the widgets and keeps what they return, along with the rectangles of the bar and the
// toggle. The test reads those rectangles to aim its clicks, so at least one frame has to run
// before the first click.
class GuiProbe : public GuiBehaviour {
  WL_COMPONENT(GuiProbe, GuiBehaviour)
 public:
  int calls = 0;
  bool mirror = false;
  float red = 0.5f;
  ImVec2 barMin, barMax, toggleMin, toggleMax;
  GuiStyle big{25, Color::white()};
  void OnGUI() override {
    ++calls;
    Gui::Label("frame: 60", &big);
    Gui::Label("light red");
    // The widget holds no value of its own: the current one goes in and the new one comes back.
    // Without the assignment a click would be lost in the next frame.
    red = Gui::HorizontalScrollbar(red, 0.1f, 0.0f, 1.0f, 200.0f);
    // ImGui reports the rectangle of the last item drawn, so it must be read before the next
    // widget.
    barMin = ImGui::GetItemRectMin();
    barMax = ImGui::GetItemRectMax();
    mirror = Gui::Toggle(mirror, "Mirror reflection");
    toggleMin = ImGui::GetItemRectMin();
    toggleMax = ImGui::GetItemRectMax();
  }
};
WL_REGISTER(GuiProbe) {}

class GuiTest : public UiTest {
 protected:
  // ImGui positions (y down from the top) to screen pixels (y up).
  static Vector2 FromImGui(float x, float y) { return {x, static_cast<float>(Screen::height) - y}; }
  // Press and release each get a frame of their own, so the interface sees both states. Takes
  // screen pixels, unlike Tap, which converts from reference pixels.
  void Click(Vector2 screen) {
    Input::FeedPointer(0, screen, true);
    Frames(1);
    Input::FeedPointer(0, screen, false);
    Frames(1);
  }
};

TEST_F(GuiTest, DebugPanelWidgetsAnswerThePointer) {
  ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "Overlay", "components": [{"type": "GuiProbe"}]}]})"));
  auto* g = Get<GuiProbe>("Overlay");
  Frames(2);
  EXPECT_EQ(g->calls, 2);
  ASSERT_GT(g->toggleMax.x, g->toggleMin.x);
  EXPECT_NEAR(g->barMax.x - g->barMin.x, 200, 0.5f);

  Click(FromImGui(g->toggleMin.x + 8, (g->toggleMin.y + g->toggleMax.y) * 0.5f));
  EXPECT_TRUE(g->mirror);
  Click(FromImGui(g->barMax.x - 2, (g->barMin.y + g->barMax.y) * 0.5f));  // the right end of the bar
  EXPECT_NEAR(g->red, 0.9f, 0.02f);                                       // the thumb covers the last tenth
  Click(FromImGui(g->barMin.x + 2, (g->barMin.y + g->barMax.y) * 0.5f));
  EXPECT_NEAR(g->red, 0.0f, 0.02f);

  // Switched off, it draws nothing; outside OnGUI the calls change nothing.
  g->SetEnabled(false);
  int calls = g->calls;
  Frames(3);
  EXPECT_EQ(g->calls, calls);
  EXPECT_TRUE(Gui::Toggle(true, "x"));
  EXPECT_FALSE(Gui::Button("y"));
  // Even outside OnGUI the value is held to the bar's range: the thumb takes 0.1 of 0 to 1, so 2.0
  // comes back as 0.9.
  EXPECT_FLOAT_EQ(Gui::HorizontalScrollbar(2.0f, 0.1f, 0.0f, 1.0f, 100.0f), 0.9f);
}

TEST_F(GuiTest, RunningHudAllocatesNothingPerFrame) {
  // Set before the scene loads and the frames run, so that what ImGui takes from then on goes
  // through the counter.
  ImGui::SetAllocatorFunctions(ImAlloc, ImFree);
  ASSERT_TRUE(LoadScene(R"({"objects": [{"id": "probe", "name": "Probe", "components": [{"type": "UiProbe"}]},
    {"name": "Overlay", "components": [{"type": "GuiProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Wheel", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [-400, -150], "sizeDelta": [300, 300]}},
        {"type": "Image"}, {"type": "SteeringWheel", "fields": {"onSteer": [
          {"target": {"ref": "probe"}, "component": "UiProbe", "method": "Steer", "arg": 0}]}}]},
      {"name": "Gas", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [450, -150], "sizeDelta": [150, 150]}},
        {"type": "Image"}, {"type": "PressReleaseButton"}]},
      {"name": "Nitro", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [0, 300], "sizeDelta": [400, 30]}},
        {"type": "Image", "fields": {"type": 1, "fillAmount": 0.5}}]},
      {"name": "Dial", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [0, -250], "sizeDelta": [120, 120]}},
        {"type": "Image", "fields": {"type": 1, "fillMethod": 2, "fillAmount": 0.3}}]},
      {"name": "Timer", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [0, 200], "sizeDelta": [400, 80]}},
        {"type": "Text", "fields": {"text": "00:00", "fontSize": 48, "alignment": 4}}]},
      {"name": "Pause", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [550, 300], "sizeDelta": [80, 80]}},
        {"type": "Image"}, {"type": "Button"}]},
      {"name": "List", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [300, 100], "sizeDelta": [300, 200]}},
        {"type": "Image"}, {"type": "RectMask2D"}, {"type": "ScrollRect", "fields": {"content": {"ref": "content"}}},
        {"type": "ListView", "fields": {"itemHeight": 60}}], "children": [
        {"id": "content", "name": "Content", "components": [{"type": "RectTransform", "fields": {
          "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]}}]}]}]}]})"));
  auto* list = Get<ListView>("Canvas/List");
  // Six rows of 60 need at least 360 pixels in a view 200 high, so the list has rows to clip. They
  // are added before counting starts.
  for (int i = 0; i < 6; ++i) list->AddItem(nullptr, "Item", nullptr);
  auto* timer = Get<Text>("Canvas/Timer");
  auto* nitro = Get<Image>("Canvas/Nitro");
  const char* times[] = {"00:01", "00:02", "00:03", "00:04"};

  // Steady play: the wheel held and turning, the gas held by a second finger, the timer and the
  // bar changing every frame.
  const Vector2 centre = At(240, 510);
  // The wheel sits at (-400, -150) from the centre with y up, which is 640 - 400 = 240 and 360 +
  // 150 = 510 in reference pixels. The finger circles it at a radius of 100, inside its half width
  // of 150, moving 0.05 radians a frame.
  auto frame = [&](int i) {
    float a = 0.05f * static_cast<float>(i);
    Input::FeedPointer(1, centre + Vector2{100 * std::sin(a), 100 * std::cos(a)}, true);
    Input::FeedPointer(2, At(1090, 510), true);
    // The new text is as long as the "00:00" it replaces, so assign can reuse the string's
    // storage.
    timer->text.assign(times[i % 4]);
    nitro->fillAmount = 0.5f + 0.4f * std::sin(a);
    Frames(1);
  };
  // Thirty frames of warm-up let buffers grow to their working size; the sixty after them are the
  // ones counted.
  for (int i = 0; i < 30; ++i) frame(i);
  // Without these two checks, fingers that missed their widgets would leave an idle HUD to be
  // measured.
  ASSERT_TRUE(Get<SteeringWheel>("Canvas/Wheel")->isHeld());
  ASSERT_TRUE(Get<PressReleaseButton>("Canvas/Gas")->isHeld());
  const long long before = wl::alloc::count.load();
  for (int i = 30; i < 90; ++i) frame(i);
  EXPECT_EQ(wl::alloc::count.load() - before, 0);
  // Steer is wired with "arg": 0, so a value other than zero shows that the wheel's own reading
  // reached the probe while the frames were counted.
  EXPECT_NE(Get<UiProbe>("Probe")->last, 0.0f);
}

}  // namespace
}  // namespace wl::test
