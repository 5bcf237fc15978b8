// The pad through the input seam (dead zones, what it adds to the named axes, the device used
// last) and menus without a pointer: moving the selection frame, pressing, and the way out.
#include <nlohmann/json.hpp>

#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UINavigation.h"
#include "platform/ui/UiTest.h"

namespace wl::test {
namespace {

constexpr int kAxes = static_cast<int>(GamepadAxis::Count);
constexpr int kButtons = static_cast<int>(GamepadButton::Count);

struct Pad {
  float axes[kAxes] = {};
  bool buttons[kButtons] = {};
  Pad& Axis(GamepadAxis a, float v) {
    axes[static_cast<int>(a)] = v;
    return *this;
  }
  bool triggers = true;
  Pad& Button(GamepadButton b, bool down = true) {
    buttons[static_cast<int>(b)] = down;
    return *this;
  }
  Pad& NoTriggers() {
    triggers = false;
    return *this;
  }
  void Feed(bool connected = true) const {
    Input::FeedGamepadTriggers(triggers);
    Input::FeedGamepad(connected, axes, buttons);
  }
};

class NavigationTest : public UiTest {
 protected:
  void TearDown() override {
    Pad().Feed(false);
    UiTest::TearDown();
  }
  // One frame with the pad in this state.
  void PadFrame(const Pad& p) {
    p.Feed();
    Frames(1);
  }
  // A press of one pad button: down for a frame, then up.
  void PadPress(GamepadButton b) {
    PadFrame(Pad().Button(b));
    PadFrame(Pad());
  }
  UiProbe* probe() { return Get<UiProbe>("Probe"); }
};

TEST_F(NavigationTest, ThePadAddsToTheNamedAxesOutsideItsDeadZones) {
  struct Case {
    const char* name;
    Pad pad;
    const char* axis;
    float want;
  };
  const Case cases[] = {
      {"stick inside the dead zone", Pad().Axis(GamepadAxis::LeftX, 0.15f), "Horizontal", 0.0f},
      {"stick full right", Pad().Axis(GamepadAxis::LeftX, 1.0f), "Horizontal", 1.0f},
      {"stick part left, rescaled", Pad().Axis(GamepadAxis::LeftX, -0.6f), "Horizontal", -0.5f},
      {"d-pad left", Pad().Button(GamepadButton::DPadLeft), "Horizontal", -1.0f},
      {"right trigger drives", Pad().Axis(GamepadAxis::RightTrigger, 1.0f), "Vertical", 1.0f},
      {"left trigger brakes", Pad().Axis(GamepadAxis::LeftTrigger, 1.0f), "Vertical", -1.0f},
      {"both triggers cancel", Pad().Axis(GamepadAxis::LeftTrigger, 1.0f).Axis(GamepadAxis::RightTrigger, 1.0f),
       "Vertical", 0.0f},
      {"B is the handbrake", Pad().Button(GamepadButton::B), "Jump", 1.0f},
      {"A submits", Pad().Button(GamepadButton::A), "Submit", 1.0f},
      {"A does not drive a pad with triggers", Pad().Button(GamepadButton::A), "Vertical", 0.0f},
      // A pad without analogue triggers drives on its buttons.
      {"no triggers: A drives", Pad().NoTriggers().Button(GamepadButton::A), "Vertical", 1.0f},
      {"no triggers: X brakes", Pad().NoTriggers().Button(GamepadButton::X), "Vertical", -1.0f},
      {"no triggers: A still submits", Pad().NoTriggers().Button(GamepadButton::A), "Submit", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadFrame(c.pad);
    EXPECT_NEAR(Input::GetAxis(c.axis), c.want, 1e-4f);
  }
  // Keys win over the pad; a pad pulled out reads as all released.
  PadFrame(Pad().Axis(GamepadAxis::LeftX, 1.0f));
  Input::FeedKey(KeyCode::LeftArrow, true);
  Frames(60);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
  Input::FeedKey(KeyCode::LeftArrow, false);
  Pad().Axis(GamepadAxis::LeftX, 1.0f).Feed(false);
  Frames(60);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_FALSE(Input::gamepadConnected());
}

TEST_F(NavigationTest, APadWithoutTriggersDrivesOnTheButtonsItsDriveNames) {
  PadFrame(Pad());
  EXPECT_EQ(Input::gamepadNitroButton(), GamepadButton::A);
  PadFrame(Pad().NoTriggers());
  EXPECT_EQ(Input::gamepadNitroButton(), GamepadButton::RightShoulder);
  // A remapped drive replaces the default.
  Input::SetGamepadButtonDrive({GamepadButton::RightShoulder, GamepadButton::LeftShoulder, GamepadButton::Y});
  PadFrame(Pad().NoTriggers().Button(GamepadButton::LeftShoulder));
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
  PadFrame(Pad().NoTriggers().Button(GamepadButton::A));
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
  EXPECT_EQ(Input::gamepadNitroButton(), GamepadButton::Y);
  Input::SetGamepadButtonDrive({});
}

TEST_F(NavigationTest, TheDeviceUsedLastIsTheOneTouchedLast) {
  EXPECT_EQ(Input::lastDevice(), InputDevice::None);
  Input::FeedKeyPress(KeyCode::W);
  Frames(1);
  EXPECT_TRUE(Input::usedThisFrame(InputDevice::Keyboard));
  EXPECT_EQ(Input::lastDevice(), InputDevice::Keyboard);
  Frames(1);
  EXPECT_FALSE(Input::usedThisFrame(InputDevice::Keyboard));  // a held key is not a new use
  Down(100, 100, 1);
  Frames(1);
  EXPECT_EQ(Input::lastDevice(), InputDevice::Pointer);
  Up(100, 100, 1);
  PadFrame(Pad().Axis(GamepadAxis::LeftX, 0.3f));
  EXPECT_EQ(Input::lastDevice(), InputDevice::Pointer);  // a stick barely moved is not a use
  PadFrame(Pad().Axis(GamepadAxis::RightTrigger, 0.9f));
  EXPECT_EQ(Input::lastDevice(), InputDevice::Gamepad);
  EXPECT_TRUE(Input::usedThisFrame(InputDevice::Gamepad));
}

// Three buttons in a row and, over them, a panel with a button and a way out.
const char* kMenu = R"({"objects": [{"id": "probe", "name": "Probe", "components": [{"type": "UiProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Left", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [-300, 0],
      "sizeDelta": [200, 100]}}, {"type": "Image"}, {"type": "Button", "fields": {"onClick": [
      {"target": {"ref": "probe"}, "component": "UiProbe", "method": "SetInt", "arg": 1}]}}]},
    {"name": "Middle", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
      {"type": "Image"}, {"type": "Button", "fields": {"onClick": [
      {"target": {"ref": "probe"}, "component": "UiProbe", "method": "SetInt", "arg": 2}]}}]},
    {"name": "Right", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [300, 0],
      "sizeDelta": [200, 100]}}, {"type": "Image"}, {"type": "Button", "fields": {"onClick": [
      {"target": {"ref": "probe"}, "component": "UiProbe", "method": "SetInt", "arg": 3}]}}, {"type": "CancelButton"}]},
    {"id": "panel", "name": "Panel", "active": false, "components": [{"type": "RectTransform", "fields": {
      "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}, {"type": "Image"}], "children": [
      {"name": "Close", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
        {"type": "Image"}, {"type": "Button", "fields": {"onClick": [
        {"target": {"ref": "probe"}, "component": "UiProbe", "method": "SetInt", "arg": 9}]}},
        {"type": "CancelButton"}]}]}]}]})";

TEST_F(NavigationTest, TheDPadMovesTheSelectionAndAPressesIt) {
  ASSERT_TRUE(LoadScene(kMenu));
  UINavigation& nav = UINavigation::Get();
  Frames(1);
  EXPECT_EQ(nav.selected(), nullptr);
  PadPress(GamepadButton::DPadRight);  // the first move picks the top-left button
  ASSERT_NE(nav.selected(), nullptr);
  EXPECT_EQ(nav.selected()->gameObject()->name(), "Left");
  GameObject* frame = GameObject::Find("NavigationFrame");
  ASSERT_NE(frame, nullptr);
  PadPress(GamepadButton::DPadRight);
  EXPECT_EQ(nav.selected()->gameObject()->name(), "Middle");
  PadFrame(Pad().Axis(GamepadAxis::LeftX, 0.9f));  // the stick moves once per push
  PadFrame(Pad().Axis(GamepadAxis::LeftX, 0.9f));
  PadFrame(Pad());
  EXPECT_EQ(nav.selected()->gameObject()->name(), "Right");
  PadPress(GamepadButton::DPadRight);  // wraps round
  EXPECT_EQ(nav.selected()->gameObject()->name(), "Left");
  Input::FeedKeyPress(KeyCode::RightArrow);
  Frames(1);
  Input::FeedKeyPress(KeyCode::Return);
  Frames(1);
  EXPECT_EQ(probe()->ints, std::vector<int>{2});
  PadPress(GamepadButton::A);
  EXPECT_EQ(probe()->ints, (std::vector<int>{2, 2}));
  // A pointer hides the frame.
  Tap(20, 20);
  EXPECT_EQ(nav.selected(), nullptr);
  EXPECT_FALSE(frame->activeSelf());
}

// A settings-like screen: a toggle and a slider on the top row, a drop-down and two buttons
// below (Play marked as the main control), and a dialog over it whose safe choice is marked.
std::string ControlsScene() {
  using nlohmann::json;
  auto rect = [](float x, float y, float w = 200, float h = 80) {
    return json{{"type", "RectTransform"}, {"fields", {{"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}}}};
  };
  auto call = [](int arg) {
    return json::array(
        {{{"target", {{"ref", "probe"}}}, {"component", "UiProbe"}, {"method", "SetInt"}, {"arg", arg}}});
  };
  auto button = [&](const char* name, float x, float y, int arg, bool main = false, bool cancel = false) {
    json c = json::array({rect(x, y), {{"type", "Image"}}, {{"type", "Button"}, {"fields", {{"onClick", call(arg)}}}}});
    if (main) c.push_back({{"type", "DefaultSelection"}});
    if (cancel) c.push_back({{"type", "CancelButton"}});
    return json{{"name", name}, {"components", c}};
  };
  json canvas = {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}};
  canvas["children"] = json::array(
      {{{"name", "Music"},
        {"components", {rect(-300, 200), {{"type", "Image"}}, {{"type", "Toggle"}, {"fields", {{"isOn", true}}}}}}},
       {{"name", "Volume"},
        {"components",
         {rect(100, 200, 400, 40),
          {{"type", "Image"}},
          {{"type", "Slider"},
           {"fields",
            {{"value", 0.5},
             {"onValueChanged", json::array({{{"target", {{"ref", "probe"}}},
                                              {"component", "UiProbe"},
                                              {"method", "SetFloat"},
                                              {"arg", 0}}})}}}}}}},
       {{"name", "Language"},
        {"components",
         {rect(-300, 0),
          {{"type", "Image"}},
          {{"type", "Dropdown"}, {"fields", {{"options", {"One", "Two", "Three"}}, {"onValueChanged", call(5)}}}}}}},
       button("Play", 0, 0, 1, true),
       button("Quit", 300, 0, 2),
       {{"name", "Dialog"},
        {"active", false},
        {"components",
         {{{"type", "RectTransform"},
           {"fields", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}}},
          {{"type", "Image"}}}},
        {"children", {button("Leave", -150, -200, 8), button("Stay", 150, -200, 9, true, true)}}}});
  json scene = {{"objects", {{{"id", "probe"}, {"name", "Probe"}, {"components", {{{"type", "UiProbe"}}}}}, canvas}}};
  return scene.dump();
}

TEST_F(NavigationTest, EveryControlIsReachableAndTheFrameFindsItsWayBack) {
  std::string err;
  ASSERT_TRUE(LoadScene(ControlsScene(), &err)) << err;
  UINavigation& nav = UINavigation::Get();
  auto framed = [&] { return nav.selected() ? nav.selected()->gameObject()->name() : std::string("(none)"); };
  auto key = [&](KeyCode k, bool shift = false) {
    if (shift) Input::FeedKey(KeyCode::LeftShift, true);
    Input::FeedKeyPress(k);
    Frames(1);
    if (shift) Input::FeedKey(KeyCode::LeftShift, false);
    Frames(1);
  };
  Frames(2);
  // The frame shows from the start, on the screen's main control.
  EXPECT_EQ(framed(), "Play");
  GameObject* frame = GameObject::Find("NavigationFrame");
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->activeSelf());
  // Tab walks in reading order and wraps; Shift+Tab walks back.
  struct Walk {
    bool shift;
    const char* to;
  };
  for (const Walk& w : {Walk{false, "Quit"}, Walk{false, "Music"}, Walk{false, "Volume"}, Walk{false, "Language"},
                        Walk{true, "Volume"}, Walk{true, "Music"}, Walk{true, "Quit"}}) {
    key(KeyCode::Tab, w.shift);
    EXPECT_EQ(framed(), w.to) << (w.shift ? "shift+tab" : "tab");
  }
  // Left and right move a framed slider; up and down still move the frame.
  key(KeyCode::Tab);
  key(KeyCode::Tab);
  ASSERT_EQ(framed(), "Volume");
  key(KeyCode::RightArrow);
  key(KeyCode::RightArrow);
  PadPress(GamepadButton::DPadLeft);
  EXPECT_NEAR(Get<Slider>("Canvas/Volume")->value, 0.6f, 1e-5f);
  EXPECT_EQ(probe()->floats.size(), 3u);
  // Return flips a toggle.
  key(KeyCode::Tab, true);
  ASSERT_EQ(framed(), "Music");
  key(KeyCode::Return);
  EXPECT_FALSE(Get<Toggle>("Canvas/Music")->isOn);
  // Return opens a drop-down, the arrows pick, Return takes the pick; Escape closes it unchanged.
  key(KeyCode::DownArrow);
  ASSERT_EQ(framed(), "Language");
  auto* language = Get<Dropdown>("Canvas/Language");
  key(KeyCode::Return);
  EXPECT_TRUE(language->isExpanded());
  key(KeyCode::DownArrow);
  key(KeyCode::DownArrow);
  key(KeyCode::DownArrow);  // held at the last option
  EXPECT_EQ(language->value, 0);
  key(KeyCode::Return);
  EXPECT_FALSE(language->isExpanded());
  EXPECT_EQ(language->value, 2);
  EXPECT_EQ(probe()->ints, std::vector<int>{2});  // the list reports the new position
  PadPress(GamepadButton::A);
  PadPress(GamepadButton::DPadUp);
  PadPress(GamepadButton::B);
  EXPECT_FALSE(language->isExpanded());
  EXPECT_EQ(language->value, 2);
  EXPECT_EQ(framed(), "Language");
  // A dialog opens with its safe choice framed; closing it puts the frame back on its opener.
  GameObject* dialog = GameObject::Find("Canvas")->transform()->Find("Dialog")->gameObject();
  dialog->SetActive(true);
  Frames(2);  // laid out, then framed
  EXPECT_EQ(framed(), "Stay");
  key(KeyCode::LeftArrow);
  EXPECT_EQ(framed(), "Leave");
  dialog->SetActive(false);
  Frames(2);
  EXPECT_EQ(framed(), "Language");
  // The pointer hides the frame; the next menu key shows it again without moving or pressing.
  Tap(20, 20);
  EXPECT_FALSE(frame->activeSelf());
  key(KeyCode::Return);
  EXPECT_TRUE(frame->activeSelf());
  EXPECT_EQ(framed(), "Play");
  EXPECT_EQ(probe()->ints, std::vector<int>{2});
}

TEST_F(NavigationTest, EscapeAndBPressTheWayOutOfWhatWasShownLast) {
  ASSERT_TRUE(LoadScene(kMenu));
  UINavigation& nav = UINavigation::Get();
  Frames(1);
  GameObject* panel = GameObject::Find("Canvas")->transform()->Find("Panel")->gameObject();
  panel->SetActive(true);
  Frames(1);
  // Covered by the panel, the row cannot be selected; the panel's button can.
  PadPress(GamepadButton::DPadDown);
  ASSERT_NE(nav.selected(), nullptr);
  EXPECT_EQ(nav.selected()->gameObject()->name(), "Close");
  PadPress(GamepadButton::B);
  EXPECT_EQ(probe()->ints, std::vector<int>{9});
  panel->SetActive(false);
  Frames(1);
  Input::FeedKeyPress(KeyCode::Escape);
  Frames(1);
  EXPECT_EQ(probe()->ints, (std::vector<int>{9, 3}));
  // While driving, B is the handbrake and the arrows steer; Escape and Start still reach the way out.
  for (int i = 0; i < 3; ++i) {
    UINavigation::SuspendThisFrame();
    if (i == 1) Pad().Button(GamepadButton::B).Feed();
    if (i == 2) Pad().Feed();
    Frames(1);
  }
  UINavigation::SuspendThisFrame();
  Input::FeedKeyPress(KeyCode::RightArrow);
  Frames(1);
  EXPECT_EQ(nav.selected(), nullptr);
  EXPECT_EQ(probe()->ints, (std::vector<int>{9, 3}));
  UINavigation::SuspendThisFrame();
  Pad().Button(GamepadButton::Start).Feed();
  Frames(1);
  EXPECT_EQ(probe()->ints, (std::vector<int>{9, 3, 3}));
}

}  // namespace
}  // namespace wl::test
