// Widgets driven by pointers frame by frame: buttons and their bindings, press-and-release
// buttons, the steering wheel, slider, toggle, drop-down, scroll list and the toast.
#include <imgui.h>

#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SteeringWheel.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiTest.h"

namespace wl::test {
namespace {

// A canvas with the probe and `widgets` (JSON objects) as its children.
std::string CanvasScene(const std::string& widgets) {
  return R"({"objects": [{"id": "probe", "name": "Probe", "components": [{"type": "UiProbe"}]},
    {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         widgets + "]}]}";
}

std::string Call(const std::string& method, const std::string& arg = "") {
  return R"({"target": {"ref": "probe"}, "component": "UiProbe", "method": ")" + method + "\"" +
         (arg.empty() ? "" : ", \"arg\": " + arg) + "}";
}

// A 200x100 button in the middle of the screen (reference x 540..740, y 310..410).
const std::string kButton = R"({"id": "ok", "name": "Ok", "components": [
    {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}}, {"type": "Image"},
    {"type": "Button", "fields": {"onClick": [)" +
                            Call("Click") + "," + Call("SetInt", "7") + "]}}]}";

class WidgetsTest : public UiTest {
 protected:
  UiProbe* probe() { return Get<UiProbe>("Probe"); }
};

TEST_F(WidgetsTest, ButtonClicksOnReleaseOverItself) {
  ASSERT_TRUE(LoadScene(CanvasScene(kButton)));
  auto* b = Get<Button>("Canvas/Ok");
  ASSERT_TRUE(b && b->CanPress());
  Tap(640, 360);
  EXPECT_EQ(probe()->clicks, 1);
  EXPECT_EQ(probe()->ints, std::vector<int>{7});  // bindings run in order with their arguments

  Down(640, 360);
  Frames(1);
  EXPECT_TRUE(b->isPressed());
  EXPECT_EQ(probe()->clicks, 1);  // nothing on the way down
  Up(900, 360);                   // released off the button: no click
  Frames(1);
  EXPECT_FALSE(b->isPressed());
  EXPECT_EQ(probe()->clicks, 1);

  // Pressed and released between two frames still clicks.
  Down(600, 330);
  Up(600, 330);
  Frames(2);
  EXPECT_EQ(probe()->clicks, 2);
  Tap(100, 100);  // empty canvas
  EXPECT_EQ(probe()->clicks, 2);
}

TEST_F(WidgetsTest, OnlyVisibleInteractableButtonsPress) {
  ASSERT_TRUE(LoadScene(CanvasScene(kButton)));
  auto* b = Get<Button>("Canvas/Ok");
  auto* canvas = Get<Canvas>("Canvas");
  struct Case {
    const char* name;
    std::function<void(bool)> set;  // true: the blocking state, false: back to normal
  } cases[] = {
      {"not interactable", [&](bool on) { b->interactable = !on; }},
      {"disabled", [&](bool on) { b->SetEnabled(!on); }},
      {"inactive", [&](bool on) { b->gameObject()->SetActive(!on); }},
      {"canvas disabled", [&](bool on) { canvas->SetEnabled(!on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int before = probe()->clicks;
    c.set(true);
    EXPECT_FALSE(b->CanPress());
    b->Press();
    Tap(640, 360);
    EXPECT_EQ(probe()->clicks, before);
    c.set(false);
    EXPECT_TRUE(b->CanPress());
    Tap(640, 360);
    EXPECT_EQ(probe()->clicks, before + 1);
  }
  // Not under any canvas: never pressable.
  b->transform()->SetParent(nullptr);
  EXPECT_FALSE(b->CanPress());
}

TEST_F(WidgetsTest, WidgetsOnTopTakeThePointer) {
  // A panel drawn after the button covers its left half; a text on the button does not block it.
  ASSERT_TRUE(LoadScene(CanvasScene(R"({"name": "Ok", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}}, {"type": "Image"},
      {"type": "Button", "fields": {"onClick": [)" +
                                    Call("Click") + R"(]}}], "children": [
        {"name": "Label", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
          "sizeDelta": [0, 0]}}, {"type": "Text", "fields": {"text": "OK"}}]}]},
    {"name": "Cover", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [-50, 0], "sizeDelta": [100, 100]}},
      {"type": "Image", "fields": {"color": [0, 0, 0, 0.5]}}]})")));
  Tap(580, 360);  // under the cover
  EXPECT_EQ(probe()->clicks, 0);
  Tap(700, 360);  // on the label, which passes the tap to its button
  EXPECT_EQ(probe()->clicks, 1);
  GameObject::Find("Canvas/Cover")->GetComponent<Image>()->raycastTarget = false;
  Tap(580, 360);
  EXPECT_EQ(probe()->clicks, 2);
}

TEST_F(WidgetsTest, AClearCoverDrawsNothingButStillTakesThePointer) {
  // A full-screen image whose colour is fully transparent blends to nothing: it adds no vertices
  // to the frame, yet still catches the pointer for the button under it.
  auto vertices = [] {
    UISystem::Get().EnsureDrawData();
    return ImGui::GetDrawData() ? ImGui::GetDrawData()->TotalVtxCount : -1;
  };
  const std::string cover = R"(, {"name": "Cover", "components": [{"type": "RectTransform",
      "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Image", "fields": {"color": [1, 1, 1, ALPHA]}}]})";
  auto withAlpha = [&](const char* a) {
    std::string c = cover;
    c.replace(c.find("ALPHA"), 5, a);
    return CanvasScene(kButton + c);
  };
  ASSERT_TRUE(LoadScene(CanvasScene(kButton)));
  Frames(1);
  const int bare = vertices();
  ASSERT_GT(bare, 0);
  ASSERT_TRUE(LoadScene(withAlpha("0.5")));
  Frames(1);
  EXPECT_EQ(vertices(), bare + 4);
  ASSERT_TRUE(LoadScene(withAlpha("0")));
  Frames(1);
  EXPECT_EQ(vertices(), bare);
  Tap(640, 360);
  EXPECT_EQ(probe()->clicks, 0);
  GameObject::Find("Canvas/Cover")->GetComponent<Image>()->raycastTarget = false;
  Tap(640, 360);
  EXPECT_EQ(probe()->clicks, 1);
  // Fading it in again draws it.
  GameObject::Find("Canvas/Cover")->GetComponent<Image>()->color.a = 0.25f;
  Frames(1);
  EXPECT_EQ(vertices(), bare + 4);
}

TEST_F(WidgetsTest, PressReleaseButtonsHoldWhileAnyFingerIsDown) {
  ASSERT_TRUE(LoadScene(CanvasScene(R"({"name": "Gas", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [200, 200]}}, {"type": "Image"},
      {"type": "PressReleaseButton", "fields": {"onPress": [)" +
                                    Call("SetInt", "1") + R"(],
                                               "onRelease": [)" +
                                    Call("SetInt", "0") + "]}}]}")));
  auto* gas = Get<PressReleaseButton>("Canvas/Gas");
  Down(640, 360, 1);
  Frames(1);
  EXPECT_TRUE(gas->isHeld());
  EXPECT_EQ(probe()->ints, std::vector<int>{1});
  Down(600, 330, 2);  // a second finger joins: no second press
  Frames(1);
  Up(640, 360, 1);
  Frames(1);
  EXPECT_EQ(probe()->ints, std::vector<int>{1});  // still held by finger 2
  Down(1000, 100, 2);                             // sliding off does not release
  Frames(1);
  EXPECT_TRUE(gas->isHeld());
  Up(1000, 100, 2);  // lifting anywhere does
  Frames(1);
  EXPECT_EQ(probe()->ints, (std::vector<int>{1, 0}));

  // A tap between two frames presses and releases.
  Down(640, 360, 3);
  Up(640, 360, 3);
  Frames(1);
  EXPECT_EQ(probe()->ints, (std::vector<int>{1, 0, 1, 0}));

  // Switched off while held, it misses the release: the input stays applied.
  Down(640, 360, 4);
  Frames(1);
  gas->gameObject()->SetActive(false);
  Up(640, 360, 4);
  Frames(1);
  EXPECT_EQ(probe()->ints.back(), 1);
  gas->gameObject()->SetActive(true);
  Tap(640, 360, 5);
  EXPECT_EQ(probe()->ints, (std::vector<int>{1, 0, 1, 0, 1, 1, 0}));
}

TEST_F(WidgetsTest, SteeringWheelTurnsClampsAndSpringsBack) {
  ASSERT_TRUE(LoadScene(CanvasScene(R"({"name": "Wheel", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [300, 300]}}, {"type": "Image"},
      {"type": "SteeringWheel", "fields": {"onSteer": [)" +
                                    Call("SetFloat", "0") + "]}}]}")));
  auto* wheel = Get<SteeringWheel>("Canvas/Wheel");
  ASSERT_TRUE(wheel);
  EXPECT_EQ(wheel->maximumSteeringAngle, 200.0f);
  EXPECT_EQ(wheel->wheelReleasedSpeed, 200.0f);
  const Vector2 c{640, 360};  // reference pixels, y down
  auto onCircle = [&](float clockwiseDeg) {
    float a = clockwiseDeg * Mathf::Deg2Rad;  // 0 at the top, clockwise on screen
    return Vector2{c.x + 120 * std::sin(a), c.y - 120 * std::cos(a)};
  };
  // A quarter turn clockwise in small steps.
  Down(onCircle(0).x, onCircle(0).y);
  Frames(1);
  for (int d = 10; d <= 90; d += 10) {
    Down(onCircle(static_cast<float>(d)).x, onCircle(static_cast<float>(d)).y);
    Frames(1);
  }
  EXPECT_NEAR(wheel->wheelAngle(), 90, 0.5f);
  EXPECT_NEAR(probe()->floats.back(), 90.0f / 200.0f, 0.005f);       // every frame: angle / maximum
  EXPECT_NEAR(wheel->transform()->localEulerAngles().z, 270, 0.5f);  // shown turned right
  // On round and round: held at the maximum.
  for (int d = 100; d <= 720; d += 10) {
    Down(onCircle(static_cast<float>(d)).x, onCircle(static_cast<float>(d)).y);
    Frames(1);
  }
  EXPECT_FLOAT_EQ(wheel->wheelAngle(), 200);
  EXPECT_FLOAT_EQ(probe()->floats.back(), 1.0f);
  // Let go: back at 200 degrees per second, so half a second takes off 100 degrees.
  Up(onCircle(720).x, onCircle(720).y);
  Frames(1);
  float start = wheel->wheelAngle();
  size_t calls = probe()->floats.size();
  Frames(30);
  EXPECT_NEAR(wheel->wheelAngle(), start - 100, 0.01f);
  EXPECT_EQ(probe()->floats.size(), calls + 30);
  Frames(60);
  EXPECT_FLOAT_EQ(wheel->wheelAngle(), 0);
  EXPECT_FLOAT_EQ(probe()->floats.back(), 0);

  // Left works the same way, and a finger over the centre does not jerk the wheel.
  Down(onCircle(0).x, onCircle(0).y);
  Frames(1);
  Down(onCircle(-45).x, onCircle(-45).y);
  Frames(1);
  Down(c.x + 3, c.y + 2);
  Frames(1);
  EXPECT_NEAR(wheel->wheelAngle(), -45, 0.5f);
}

TEST_F(WidgetsTest, SliderFollowsTheFingerAndReportsItsValue) {
  ASSERT_TRUE(LoadScene(CanvasScene(R"({"name": "Volume", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [400, 40]}},
      {"type": "Slider", "fields": {"fillRect": {"ref": "fill"}, "onValueChanged": [)" +
                                    Call("SetFloat", "0") + R"(]}}],
      "children": [{"name": "Area", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0],
                     "anchorMax": [1, 1], "sizeDelta": [0, 0]}}, {"type": "Image"}],
                    "children": [{"id": "fill", "name": "Fill", "components": [{"type": "RectTransform",
                      "fields": {"sizeDelta": [0, 0]}}, {"type": "Image"}]}]}]})")));
  auto* s = Get<Slider>("Canvas/Volume");  // track x 440..840
  Tap(740, 360);
  EXPECT_FLOAT_EQ(s->value, 0.75f);
  EXPECT_EQ(probe()->floats, std::vector<float>{0.75f});
  Drag({740, 360}, {300, 360}, 4);  // past the left end
  EXPECT_FLOAT_EQ(s->value, 0.0f);
  EXPECT_FLOAT_EQ(probe()->floats.back(), 0.0f);
  s->maxValue = 10;
  s->wholeNumbers = true;
  Tap(560, 360);  // 30 % of 10
  EXPECT_FLOAT_EQ(s->value, 3.0f);
  // The fill spans the filled part; a direct write moves it without telling anyone.
  size_t calls = probe()->floats.size();
  s->value = 5;
  Frames(1);
  auto* fill = Get<RectTransform>("Canvas/Volume/Area/Fill");
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.5f);
  EXPECT_FLOAT_EQ(fill->rect().width, 200);
  EXPECT_EQ(probe()->floats.size(), calls);
}

TEST_F(WidgetsTest, TogglesFlipAndGroupsKeepOneOn) {
  const std::string toggle = R"({"id": "%N", "name": "%N", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [%X, 0], "sizeDelta": [100, 100]}}, {"type": "Image"},
      {"type": "Toggle", "fields": {"isOn": %ON, "group": {"ref": "group"}, "graphic": {"ref": "%N/Tick"},
                                    "onValueChanged": [)" +
                             Call("SetInt", "0") + R"(]}}], "children": [
      {"name": "Tick", "components": [{"type": "Image"}]}]})";
  auto make = [&](const std::string& n, int x, bool on) {
    std::string s = toggle;
    for (auto [k, v] :
         {std::pair<std::string, std::string>{"%N", n}, {"%X", std::to_string(x)}, {"%ON", on ? "true" : "false"}})
      for (size_t p; (p = s.find(k)) != std::string::npos;) s.replace(p, k.size(), v);
    return s;
  };
  ASSERT_TRUE(LoadScene(CanvasScene(R"({"id": "group", "name": "Group", "components": [{"type": "ToggleGroup"}]},)" +
                                    make("Low", -200, true) + "," + make("High", 200, false))));
  auto* low = Get<Toggle>("Canvas/Low");
  auto* high = Get<Toggle>("Canvas/High");
  auto* highTick = Get<Image>("Canvas/High/Tick");
  Frames(1);
  EXPECT_FALSE(highTick->enabled());  // the check mark follows the state
  Tap(840, 360);                      // High
  EXPECT_TRUE(high->isOn);
  EXPECT_FALSE(low->isOn);
  EXPECT_TRUE(highTick->enabled());
  EXPECT_EQ(probe()->ints, (std::vector<int>{0, 1}));  // Low went off, High came on
  Tap(840, 360);                                       // the one that is on stays on in a group
  EXPECT_TRUE(high->isOn);
  Get<ToggleGroup>("Canvas/Group")->allowSwitchOff = true;
  Tap(840, 360);
  EXPECT_FALSE(high->isOn);
}

TEST_F(WidgetsTest, DropdownOpensSelectsAndCloses) {
  ASSERT_TRUE(LoadScene(CanvasScene(R"({"name": "Language", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, 200], "sizeDelta": [300, 60]}}, {"type": "Image"},
      {"type": "Dropdown", "fields": {"options": ["English", "French", "Spanish", "Italian", "German"],
        "captionText": {"ref": "caption"}, "onValueChanged": [)" +
                                    Call("SetInt", "0") + R"(]}}], "children": [
      {"id": "caption", "name": "Caption", "components": [{"type": "Text", "fields": {"text": "English"}}]}]})")));
  auto* dd = Get<Dropdown>("Canvas/Language");  // reference y 130..190; items of 60 below it
  auto* caption = Get<Text>("Canvas/Language/Caption");
  Tap(640, 160);
  ASSERT_TRUE(dd->isExpanded());
  Tap(640, 190 + 60 * 2 + 30);  // the third option
  EXPECT_FALSE(dd->isExpanded());
  EXPECT_EQ(dd->value, 2);
  EXPECT_EQ(caption->text, "Spanish");
  EXPECT_EQ(probe()->ints, std::vector<int>{2});
  // A tap outside the open list closes it and reaches nothing else.
  Tap(640, 160);
  Tap(100, 700);
  EXPECT_FALSE(dd->isExpanded());
  EXPECT_EQ(dd->value, 2);
  // Choosing the option already chosen notifies nobody.
  Tap(640, 160);
  Tap(640, 190 + 60 * 2 + 30);
  EXPECT_EQ(probe()->ints.size(), 1u);
  // A direct write shows on the caption at the next frame.
  dd->value = 4;
  Frames(1);
  EXPECT_EQ(caption->text, "German");
}

TEST_F(WidgetsTest, ScrollListDragsClampsAndTapsRows) {
  ASSERT_TRUE(LoadScene(CanvasScene(R"({"name": "List", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [400, 300]}}, {"type": "Image", "fields": {"color": [0, 0, 0, 0.3]}},
      {"type": "RectMask2D"}, {"type": "ScrollRect", "fields": {"content": {"ref": "content"}, "horizontal": false, "inertia": false}},
      {"type": "ListView", "fields": {"itemHeight": 100, "spacing": 0}}], "children": [
      {"id": "content", "name": "Content", "components": [{"type": "RectTransform", "fields": {
        "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]}}]}]})")));
  auto* list = Get<ListView>("Canvas/List");
  auto* content = Get<RectTransform>("Canvas/List/Content");
  std::vector<int> tapped;
  for (int i = 0; i < 10; ++i)
    list->AddItem(nullptr, "App " + std::to_string(i), [&tapped, i] { tapped.push_back(i); });
  EXPECT_EQ(list->itemCount(), 10);
  Frames(1);
  EXPECT_FLOAT_EQ(content->rect().height, 1000);

  Tap(640, 260);  // first row (the list spans y 210..510)
  EXPECT_EQ(tapped, std::vector<int>{0});
  // A drag that starts on a row scrolls the list with the finger and does not tap the row.
  Drag({640, 480}, {640, 280}, 10);
  EXPECT_EQ(tapped, std::vector<int>{0});
  EXPECT_NEAR(content->anchoredPosition.y, 200, 0.01f);
  // With inertia the list glides on after the release, and stays inside its range.
  Get<ScrollRect>("Canvas/List")->inertia = true;
  Drag({640, 480}, {640, 380}, 5);
  const float released = content->anchoredPosition.y;
  Frames(120);
  float glided = content->anchoredPosition.y;
  EXPECT_GT(glided, released + 50);
  EXPECT_LE(glided, 700);
  Tap(640, 260);
  EXPECT_EQ(tapped.size(), 2u);
  EXPECT_EQ(tapped.back(), static_cast<int>((glided + 50) / 100));
  // Dragged far past the end, the content stops with its last row at the bottom.
  Drag({640, 500}, {640, -2000}, 10);
  Frames(120);
  EXPECT_NEAR(content->anchoredPosition.y, 700, 0.01f);
  Drag({640, 220}, {640, 2500}, 10);
  Frames(120);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.01f);
  // Rows outside the viewport are masked: a tap below the list reaches no row.
  Tap(640, 560);
  EXPECT_EQ(tapped.size(), 2u);

  list->Clear();
  EXPECT_EQ(list->itemCount(), 0);
  Frames(1);
  EXPECT_EQ(content->transform()->childCount(), 0);
}

TEST_F(WidgetsTest, ToastShowsForItsTimeAndReportsItsText) {
  std::vector<std::string> seen;
  EngineEvents::Get().textChanged.push_back(
      [&](const std::string& p, const std::string& t) { seen.push_back(p + ": " + t); });
  Toast::Show("Reward hase added");
  EXPECT_TRUE(Toast::visible());
  EXPECT_EQ(seen, std::vector<std::string>{"Toast: Reward hase added"});
  Time::SetTimeScale(0);  // real time: a paused game does not hold the notice
  Frames(119);
  EXPECT_TRUE(Toast::visible());
  Frames(1);
  EXPECT_FALSE(Toast::visible());
  EXPECT_EQ(Toast::text(), "Reward hase added");
}

}  // namespace
}  // namespace wl::test
