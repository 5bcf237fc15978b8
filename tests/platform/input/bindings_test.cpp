// The binding layer under the named axes: the defaults are the layout the game always had, a
// rebinding is honoured and a conflict refused, the stored form reads back and says why it does
// not, the steering curves and dead zone, capturing a key or pad input for the Controls screen,
// the rumble choice, and the two events that pause a race (focus lost, the pad in use pulled out).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/Bindings.h"

namespace wl::test {
namespace {

constexpr int kAxes = static_cast<int>(GamepadAxis::Count);
constexpr int kButtons = static_cast<int>(GamepadButton::Count);

class BindingsTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }

  // One frame with this pad state (connected unless told otherwise).
  void Pad(std::initializer_list<GamepadButton> held, std::initializer_list<std::pair<GamepadAxis, float>> axes = {},
           bool connected = true) {
    float a[kAxes] = {};
    bool b[kButtons] = {};
    for (GamepadButton h : held) b[static_cast<int>(h)] = true;
    for (auto [axis, v] : axes) a[static_cast<int>(axis)] = v;
    Input::FeedGamepad(connected, a, b);
    Input::BeginFrame(1.0f / 60);
  }
  void Hold(KeyCode k) {
    Input::FeedKey(k, true);
    Input::BeginFrame(1.0f / 60);
  }
  void Release(KeyCode k) {
    Input::FeedKey(k, false);
    Input::BeginFrame(1.0f / 60);
  }
};

TEST_F(BindingsTest, TheDefaultsAreTheLayoutTheGameAlwaysHad) {
  struct KeyCase {
    KeyCode key;
    const char* axis;
    float value;
  };
  const KeyCase keys[] = {{KeyCode::W, "Vertical", 1},    {KeyCode::UpArrow, "Vertical", 1},
                          {KeyCode::S, "Vertical", -1},   {KeyCode::DownArrow, "Vertical", -1},
                          {KeyCode::A, "Horizontal", -1}, {KeyCode::LeftArrow, "Horizontal", -1},
                          {KeyCode::D, "Horizontal", 1},  {KeyCode::RightArrow, "Horizontal", 1},
                          {KeyCode::Space, "Jump", 1},    {KeyCode::LeftAlt, "Fire2", 1}};
  for (const KeyCase& c : keys) {
    SCOPED_TRACE(KeyCodeName(c.key));
    Hold(c.key);
    EXPECT_EQ(Input::GetAxisRaw(c.axis), c.value);
    Release(c.key);
    EXPECT_EQ(Input::GetAxisRaw(c.axis), 0.0f);
  }
  const std::pair<Action, KeyCode> actions[] = {{Action::Nitro, KeyCode::N},
                                                {Action::Reset, KeyCode::Return},
                                                {Action::Pause, KeyCode::Escape},
                                                {Action::Camera, KeyCode::V}};
  for (auto [a, k] : actions) {
    SCOPED_TRACE(Bindings::Name(a));
    Hold(k);
    EXPECT_TRUE(Bindings::KeyDown(a));
    Release(k);
  }

  // The pad: triggers drive, the left stick (past its dead zone) or the d-pad steers, B is the
  // handbrake, A nitro, Y reset, Start pause, Back the camera.
  Pad({}, {{GamepadAxis::RightTrigger, 1.0f}, {GamepadAxis::LeftTrigger, 0.25f}, {GamepadAxis::LeftX, -0.6f}});
  EXPECT_NEAR(Input::GetAxisRaw("Vertical"), 1.0f - (0.25f - 0.05f) / 0.95f, 1e-6);
  EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), -0.5f, 1e-6);
  Pad({GamepadButton::DPadRight, GamepadButton::B});
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  EXPECT_EQ(Input::GetAxisRaw("Jump"), 1.0f);
  const std::pair<Action, GamepadButton> pads[] = {{Action::Nitro, GamepadButton::A},
                                                   {Action::Reset, GamepadButton::Y},
                                                   {Action::Pause, GamepadButton::Start},
                                                   {Action::Camera, GamepadButton::Back}};
  for (auto [a, b] : pads) {
    SCOPED_TRACE(Bindings::Name(a));
    Pad({b});
    EXPECT_TRUE(Bindings::PadDown(a));
    Pad({});
    EXPECT_TRUE(Bindings::PadUp(a));
  }
  // A pad without analogue triggers drives on A and X, and nitro moves to the right shoulder.
  Input::FeedGamepadTriggers(false);
  Pad({GamepadButton::A});
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
  Pad({GamepadButton::X});
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
  EXPECT_EQ(Bindings::EffectivePad(Action::Nitro), PadInput::Of(GamepadButton::RightShoulder));
  EXPECT_EQ(Bindings::EffectivePad(Action::Nitro), PadInput::Of(Input::gamepadNitroButton()));
}

TEST_F(BindingsTest, ARebindingIsHonouredAndAConflictIsRefusedNamingItsHolder) {
  EXPECT_EQ(Bindings::BindKey(Action::Throttle, 0, KeyCode::T), Action::Count);
  Hold(KeyCode::T);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
  Release(KeyCode::T);
  Hold(KeyCode::W);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f) << "W no longer throttles";
  Release(KeyCode::W);

  struct Conflict {
    const char* name;
    Action action;
    KeyCode key;
    Action holder;
  };
  const Conflict conflicts[] = {
      {"another action's key", Action::Nitro, KeyCode::Space, Action::Handbrake},
      {"a second slot's key", Action::Brake, KeyCode::UpArrow, Action::Throttle},
      {"Escape stays the way out", Action::Camera, KeyCode::Escape, Action::Pause},
  };
  for (const Conflict& c : conflicts) {
    SCOPED_TRACE(c.name);
    const Binding before = Bindings::Get(c.action);
    EXPECT_EQ(Bindings::BindKey(c.action, 0, c.key), c.holder);
    EXPECT_EQ(Bindings::Get(c.action), before);
  }
  // Full screen's key stays full screen's.
  EXPECT_EQ(Bindings::BindKey(Action::Nitro, 1, KeyCode::F11), Action::Count);
  EXPECT_EQ(Bindings::Get(Action::Nitro), Bindings::Default(Action::Nitro));
  EXPECT_EQ(Bindings::BindPad(Action::Nitro, PadInput::Of(GamepadButton::B)), Action::Handbrake);
  EXPECT_EQ(Bindings::BindPad(Action::Nitro, PadInput::Of(GamepadButton::DPadLeft)), Action::SteerLeft);
  // Its own input again is no conflict; a free pad input moves the handbrake.
  EXPECT_EQ(Bindings::BindPad(Action::Handbrake, PadInput::Of(GamepadButton::B)), Action::Count);
  EXPECT_EQ(Bindings::BindPad(Action::Handbrake, PadInput::Of(GamepadButton::LeftShoulder)), Action::Count);
  Pad({GamepadButton::LeftShoulder});
  EXPECT_EQ(Input::GetAxisRaw("Jump"), 1.0f);
  Pad({GamepadButton::B});
  EXPECT_EQ(Input::GetAxisRaw("Jump"), 0.0f);
  // Steering on the right stick, the other way round.
  ASSERT_EQ(Bindings::BindPad(Action::SteerLeft, PadInput::Plus(GamepadAxis::RightX)), Action::Count);
  ASSERT_EQ(Bindings::BindPad(Action::SteerRight, PadInput::Minus(GamepadAxis::RightX)), Action::Count);
  Pad({}, {{GamepadAxis::RightX, 1.0f}, {GamepadAxis::LeftX, 1.0f}});
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);

  Bindings::ResetToDefaults();
  for (int i = 0; i < Bindings::kActions; ++i)
    EXPECT_EQ(Bindings::Get(static_cast<Action>(i)), Bindings::Default(static_cast<Action>(i)));
}

TEST_F(BindingsTest, TheStoredFormReadsBackAndSaysWhyItDoesNot) {
  for (int i = 0; i < Bindings::kActions; ++i) {
    const Binding b = Bindings::Default(static_cast<Action>(i));
    Binding back;
    std::string why;
    ASSERT_TRUE(Bindings::Decode(Bindings::Encode(b), back, &why)) << Bindings::Encode(b) << ": " << why;
    EXPECT_EQ(back, b) << Bindings::Encode(b);
  }
  EXPECT_EQ(Bindings::Encode(Bindings::Default(Action::Throttle)), "W,UpArrow,righttrigger");
  EXPECT_EQ(Bindings::Encode(Bindings::Default(Action::SteerLeft)), "A,LeftArrow,leftx-");
  Binding b;
  ASSERT_TRUE(Bindings::Decode("F1,-,righty+", b, nullptr));
  EXPECT_EQ(b.keys[0], KeyCode::F1);
  EXPECT_EQ(b.keys[1], KeyCode::None);
  EXPECT_EQ(b.pad, PadInput::Plus(GamepadAxis::RightY));

  const std::pair<const char*, const char*> bad[] = {
      {"", "three parts"},
      {"W,UpArrow", "three parts"},
      {"W,UpArrow,a,b", "more than three parts"},
      {"W,Banana,a", "unknown key \"Banana\""},
      {"w,-,a", "unknown key \"w\""},
      {"Mouse0,-,a", "Mouse0 is kept for the game itself"},
      {"F11,-,a", "F11 is kept for the game itself"},
      {"W,W,a", "the same key twice"},
      {"W,-,leftx", "unknown pad input \"leftx\""},
      {"W,-,righttrigger-", "unknown pad input"},
      {"W,-,zz", "unknown pad input \"zz\""},
      {"W,-,aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "longer than 64"},
  };
  for (auto [text, reason] : bad) {
    SCOPED_TRACE(text);
    Binding out = Bindings::Default(Action::Nitro);
    std::string why;
    EXPECT_FALSE(Bindings::Decode(text, out, &why));
    EXPECT_NE(why.find(reason), std::string::npos) << why;
    EXPECT_EQ(out, Bindings::Default(Action::Nitro)) << "a text that does not read changes nothing";
  }
}

TEST_F(BindingsTest, SteeringCurvesAndTheDeadZone) {
  struct CurveCase {
    float in;
    int sensitivity;
    float out;
  };
  const CurveCase curves[] = {
      {0.5f, 100, 0.5f},
      {-0.3f, 100, -0.3f},
      {0.5f, 200, std::sqrt(0.5f)},
      {-0.5f, 200, -std::sqrt(0.5f)},
      {0.5f, 50, 0.25f},
      {1.0f, 50, 1.0f},
      {-1.0f, 200, -1.0f},
      {0.0f, 200, 0.0f},
      {0.5f, 1000, std::sqrt(0.5f)},
      {0.5f, 10, 0.25f},  // out of range: clamped to 50..200
      {NAN, 150, 0.0f},
      {NAN, 100, 0.0f},
  };
  for (const CurveCase& c : curves) {
    SCOPED_TRACE(testing::Message() << c.in << " at " << c.sensitivity << " %");
    EXPECT_NEAR(SteerFeel::Curve(c.in, c.sensitivity), c.out, 1e-6);
  }
  // 100 % is the input untouched, bit for bit (the committed traces depend on it).
  for (float v : {0.123456f, -0.987654f, 1e-7f}) EXPECT_EQ(SteerFeel::Curve(v, 100), v);

  // The pad's curve and the stick's dead zone reach the steering; the keyboard's curve is its own.
  SteerFeel f;
  f.padSensitivity = 200;
  f.deadZone = 40;
  Bindings::SetFeel(f);
  Pad({}, {{GamepadAxis::LeftX, 0.35f}});
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f) << "inside a 40 % dead zone";
  Pad({}, {{GamepadAxis::LeftX, 0.7f}});
  EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), std::sqrt(0.5f), 1e-6);
  Pad({});
  f.keyboardSensitivity = 50;
  Bindings::SetFeel(f);
  Input::FeedKey(KeyCode::D, true);
  for (int i = 0; i < 10; ++i) Input::BeginFrame(1.0f / 60);  // the keys' ramp: 3 units a second
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.25f, 1e-5);
  // Settings out of range are held to their limits.
  Bindings::SetFeel({1, 9999, 0});
  EXPECT_EQ(Bindings::feel().keyboardSensitivity, SteerFeel::kMinSensitivity);
  EXPECT_EQ(Bindings::feel().padSensitivity, SteerFeel::kMaxSensitivity);
  EXPECT_EQ(Bindings::feel().deadZone, SteerFeel::kMinDeadZone);
}

TEST_F(BindingsTest, ACaptureCatchesTheNextInputAndKeepsItFromTheMenus) {
  Bindings::BeginCapture(Bindings::Capture::Key);
  Hold(KeyCode::Escape);
  EXPECT_EQ(Bindings::capturedKey(), KeyCode::Escape);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "the way out must not also fire";
  EXPECT_EQ(Bindings::capturing(), Bindings::Capture::None);
  Release(KeyCode::Escape);
  Hold(KeyCode::Escape);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << "after the capture, keys are keys again";
  Release(KeyCode::Escape);

  // A click, or the pad's B, cancels a key capture; a pad capture takes a stick pushed in.
  for (auto cancel : {+[] { Input::FeedKey(KeyCode::Mouse0, true); },
                      +[] {
                        float a[kAxes] = {};
                        bool b[kButtons] = {};
                        b[static_cast<int>(GamepadButton::B)] = true;
                        Input::FeedGamepad(true, a, b);
                      }}) {
    Pad({});
    Bindings::BeginCapture(Bindings::Capture::Key);
    cancel();
    Input::BeginFrame(1.0f / 60);
    EXPECT_TRUE(Bindings::captureCancelled());
    EXPECT_EQ(Bindings::capturedKey(), KeyCode::None);
    Input::FeedKey(KeyCode::Mouse0, false);
  }
  Bindings::BeginCapture(Bindings::Capture::Pad);
  Hold(KeyCode::W);  // keys do not end a pad capture
  EXPECT_EQ(Bindings::capturing(), Bindings::Capture::Pad);
  Pad({}, {{GamepadAxis::LeftY, 0.3f}});
  EXPECT_EQ(Bindings::capturing(), Bindings::Capture::Pad) << "not pushed far enough";
  Pad({}, {{GamepadAxis::LeftY, 0.9f}});  // y down on the pad: the stick pushed down
  EXPECT_EQ(Bindings::capturedPad(), PadInput::Minus(GamepadAxis::LeftY));
  EXPECT_EQ(Bindings::capturing(), Bindings::Capture::None);
  Bindings::BeginCapture(Bindings::Capture::Pad);
  Pad({GamepadButton::X}, {{GamepadAxis::LeftY, 0.9f}});
  EXPECT_EQ(Bindings::capturedPad(), PadInput::Of(GamepadButton::X));
  EXPECT_FALSE(Input::GetGamepadButtonDown(GamepadButton::X));
}

TEST_F(BindingsTest, RumbleFollowsThePlayersChoice) {
  static float last = -1;
  Input::SetRumbleHook([](float strength, float) { last = strength; });
  Pad({});
  Input::Rumble(0.8f, 0.2f);
  EXPECT_FLOAT_EQ(last, 0.8f);
  Bindings::SetRumble(true, 50);
  Input::Rumble(0.8f, 0.2f);
  EXPECT_FLOAT_EQ(last, 0.4f);
  last = -1;
  Bindings::SetRumble(false, 50);
  Input::Rumble(0.8f, 0.2f);
  EXPECT_EQ(last, -1.0f);
  EXPECT_EQ(Input::rumbleCount(), 2);
  Input::SetRumbleHook(nullptr);
}

TEST_F(BindingsTest, FocusLostAndThePadInUsePulledOutAreToldForOneFrame) {
  Input::FeedFocusLost();
  Input::BeginFrame(1.0f / 60);
  EXPECT_TRUE(Input::focusLostThisFrame());
  Input::BeginFrame(1.0f / 60);
  EXPECT_FALSE(Input::focusLostThisFrame());

  // Pulled out after the keyboard was used last: nobody was using it.
  Pad({});
  Hold(KeyCode::W);
  Pad({}, {}, false);
  EXPECT_FALSE(Input::padPulledThisFrame());
  Pad({});
  Pad({GamepadButton::A});
  Pad({}, {}, false);
  EXPECT_TRUE(Input::padPulledThisFrame());
  Pad({}, {}, false);
  EXPECT_FALSE(Input::padPulledThisFrame());
}

}  // namespace
}  // namespace wl::test
