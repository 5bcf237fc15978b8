// The Controls screen through the real menus: keys and a pad rebound with scripted presses on the
// framed slots, stored and honoured in a race; a conflict refused naming its holder; the defaults
// restored; a malformed stored binding falling back alone; the feel and the switches stored; and
// the race pausing when the window loses focus or the pad in use is pulled out.
#include "game/progress/PrefKeys.h"
#include "game/race/GameManager.h"
#include "game/ui/MenuSession.h"
#include "game/vehicles/ControlSettings.h"
#include "game/vehicles/VehicleNitro1.h"
#include "packages/vehicles/VehicleCameras.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/input/Bindings.h"
#include "platform/render/Camera.h"

namespace wl::test {
namespace {

// The steps that lead to the open Controls screen, without the array's brackets. A test puts "["
// in front and adds its own steps from frame 5 or later, once the screen has been opened in frame
// 3.
constexpr const char* kPrep =
    R"({"frame": 0, "prefs_set": {"PrivacyPolicy": 1}}, {"frame": 1, "click": "DailyRewards.Close"},
       {"frame": 2, "click": "MainMenu.OpenSettings"}, {"frame": 3, "click": "ControlsScreen.Open"})";

class ControlsScreenTest : public MenuSession {
 protected:
  // The comma comes first, so a step can only follow another one, such as the end of kPrep. The
  // step itself is the inside of a JSON object, without braces.
  static std::string At(int frame, const std::string& step) {
    return ", {\"frame\": " + std::to_string(frame) + ", " + step + "}";
  }
  // The fallback text cannot be mistaken for a binding, so a test can tell an action that was
  // never stored from one stored with its default.
  static std::string Stored(Action a) { return Prefs::GetString(ControlSettings::BindingKey(a), "(absent)"); }
  static std::string Message() { return TextOf("Canvas/ControlsPanel/Message"); }
  // A race of the mode on the store as it is, with the script's further steps.
  void Race(const std::string& steps, int mode = 0) {
    // Goes straight into the game scene. Start ends the session before it but keeps the data
    // folder, so whatever the menus stored is in force here. The steps are added behind the first
    // one and must begin with a comma.
    Start(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1, "Mode": )" + std::to_string(mode) +
              R"(, "CurrentLevel": 0}})" + steps + "]",
          "game");
  }
  // The same as At, but timed in seconds of play instead of frames, which suits a race better than
  // the menus.
  static std::string T(double t, const std::string& step) {
    return ", {\"t\": " + std::to_string(t) + ", " + step + "}";
  }
  // Null until the race has a vehicle, so the tests read it only after running well into the race.
  VehiclePhysicsController* Car() const {
    GameManager* gm = GameManager::instance.get();
    return gm && gm->vehicleObj ? gm->vehicleObj->GetComponent<VehiclePhysicsController>() : nullptr;
  }
};

TEST_F(ControlsScreenTest, KeysAndPadAreReboundOnTheFramedSlotsStoredAndHonouredInARace) {
  // The frame starts on the throttle's first key: Return waits, T binds. The arrows walk to the
  // handbrake's pad slot (down four rows, right twice), A waits, X binds; Escape then leaves.
  Start(std::string("[") + kPrep + At(6, R"("key": "Return")") + At(8, R"("key": "T")") + At(10, R"("pad": "attach")") +
        At(12, R"("key": "DownArrow")") + At(13, R"("key": "DownArrow")") + At(14, R"("key": "DownArrow")") +
        At(15, R"("key": "DownArrow")") + At(16, R"("key": "RightArrow")") + At(17, R"("key": "RightArrow")") +
        At(18, R"("pad": "a", "state": "down")") + At(19, R"("pad": "a", "state": "up")") +
        At(21, R"("pad": "x", "state": "down")") + At(22, R"("pad": "x", "state": "up")") +
        At(24, R"("key": "Escape")") + "]");
  // Runs frames 0 to 6, so the last one handled is the Return that sets the slot waiting. The
  // counts below are chosen likewise, each ending just behind the press it checks.
  ASSERT_TRUE(Frames(7));
  EXPECT_TRUE(Active("Canvas/ControlsPanel"));
  EXPECT_EQ(TextOf("Canvas/ControlsPanel/Action0/Key1/Label"), "...");
  EXPECT_NE(Message().find("Throttle"), std::string::npos) << Message();
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(TextOf("Canvas/ControlsPanel/Action0/Key1/Label"), "T");
  // The stored form is first key, second key, pad input. Only the first has changed, yet all three
  // are written.
  EXPECT_EQ(Stored(Action::Throttle), "T,UpArrow,righttrigger");
  EXPECT_TRUE(Active("Canvas/ControlsPanel")) << "T bound; it pressed nothing";
  ASSERT_TRUE(Frames(11));
  EXPECT_EQ(TextOf("Canvas/ControlsPanel/Action4/Pad/Label"), "...");
  ASSERT_TRUE(Frames(3));
  // The dash stands for an empty second key, which keeps the pad input in third place.
  EXPECT_EQ(Stored(Action::Handbrake), "Space,-,x");
  EXPECT_EQ(TextOf("Canvas/ControlsPanel/Action4/Pad/Label"), "Pad X");
  ASSERT_TRUE(Frames(3));
  EXPECT_FALSE(Active("Canvas/ControlsPanel"));  // Escape was the way out again
  EXPECT_TRUE(Active("Canvas/SettingsPanel"));

  // In a race: T throttles and W does nothing; the pad's X holds the handbrake and B does not.
  Race(T(4.5, R"("key": "W", "state": "down")") + T(6, R"("key": "W", "state": "up")") +
       T(6, R"("key": "T", "state": "down")") + T(7.5, R"("pad": "attach")") + T(8, R"("pad": "b", "state": "down")") +
       T(8.5, R"("pad": "b", "state": "up")") + T(8.5, R"("pad": "x", "state": "down")"));
  // W is held from 4.5 to 6, so a car that still obeyed it would be well on its way by now.
  ASSERT_TRUE(RunTo(5.9));
  EXPECT_LT(std::fabs(Car()->speed), 0.5f) << "W is no longer the throttle";
  ASSERT_TRUE(RunTo(7.4));
  EXPECT_GT(Car()->speed, 5.0f);
  ASSERT_TRUE(RunTo(8.4));
  // B is held down at this moment, from 8 to 8.5, so the zero means it is ignored and not merely
  // released.
  EXPECT_EQ(Car()->handbrakeInput, 0.0f);
  ASSERT_TRUE(RunTo(9));
  EXPECT_EQ(Car()->handbrakeInput, 1.0f);
}

TEST_F(ControlsScreenTest, AConflictIsRefusedNamingItsHolderAndTheDefaultsComeBack) {
  // The argument is the action's number times two, plus one for the second key: 10 and 11 are the
  // two keys of action 5, nitro, and 0 and 1 those of action 0, the throttle.
  Start(std::string("[") + kPrep + At(5, R"("click": "ControlsScreen.RebindKey", "arg": 10)") +
        At(7, R"("key": "Space")") + At(9, R"("click": "ControlsScreen.RebindKey", "arg": 11)") +
        At(11, R"("key": "M")") + At(13, R"("click": "ControlsScreen.ToggleNitro")") +
        At(14, R"("click": "ControlsScreen.RebindKey", "arg": 0)") + At(16, R"("key": "Escape")") +
        At(18, R"("click": "ControlsScreen.RebindKey", "arg": 1)") + At(19, R"("key": "F11")") +
        At(21, R"("click": "ControlsScreen.ResetDefaults")") + "]");
  ASSERT_TRUE(Frames(8));
  // Nitro's first key asked for Space, the handbrake's.
  EXPECT_NE(Message().find("Space is already used by Handbrake"), std::string::npos) << Message();
  // A refusal stores nothing at all, and the slot goes back to showing the key it had.
  EXPECT_EQ(Stored(Action::Nitro), "(absent)");
  EXPECT_EQ(TextOf("Canvas/ControlsPanel/Action5/Key1/Label"), "N");
  ASSERT_TRUE(Frames(6));
  // The dash of the empty second slot has given way to M, while N and the pad's A are kept.
  EXPECT_EQ(Stored(Action::Nitro), "N,M,a");
  // The fallback of -1 keeps a missing entry from passing for either state of the switch.
  EXPECT_EQ(Prefs::GetInt(PrefKeys::NitroToggle, -1), 1);
  ASSERT_TRUE(Frames(3));
  EXPECT_NE(Message().find("Escape is already used by Pause"), std::string::npos) << Message();
  EXPECT_TRUE(Active("Canvas/ControlsPanel")) << "the key waited for is no way out";
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(Message(), "F11 is kept for the game itself");
  // Neither Escape nor F11 was taken, so after two attempts the throttle still has no entry of its
  // own.
  EXPECT_EQ(Stored(Action::Throttle), "(absent)");
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(Message(), "Defaults restored");
  // Resetting removes the entries instead of writing the defaults into them, so both are checked:
  // no key in the store, and the default in force.
  for (int i = 0; i < Bindings::kActions; ++i) {
    const auto a = static_cast<Action>(i);
    EXPECT_FALSE(Prefs::HasKey(ControlSettings::BindingKey(a))) << Bindings::Name(a);
    EXPECT_EQ(Bindings::Get(a), Bindings::Default(a)) << Bindings::Name(a);
  }
  EXPECT_FALSE(Prefs::HasKey(PrefKeys::NitroToggle));
  EXPECT_EQ(TextOf("Canvas/ControlsPanel/Action5/Key2/Label"), "-");
  EXPECT_FALSE(Active("Canvas/ControlsPanel/Switch5/Tick"));
}

TEST_F(ControlsScreenTest, AMalformedStoredSettingFallsBackAloneWithALogLine) {
  // Good and bad entries are mixed on purpose. Nitro names an unknown pad input, the camera asks
  // for the handbrake's Space, the dead zone of 90 is beyond its limit of 50 and the rumble is a
  // word, while the reset binding and the pad steering are fine.
  Start(std::string(R"([{"frame": 0, "prefs_set": {"PrivacyPolicy": 1, "BindingNitro": "N,Q,banana",
      "BindingReset": "R,-,y", "BindingCamera": "Space,-,back", "StickDeadZone": 90, "SteerPad": 150,
      "Rumble": "off"}}, {"frame": 1, "click": "DailyRewards.Close"}, {"frame": 2, "click": "MainMenu.OpenSettings"},
      {"frame": 3, "click": "ControlsScreen.Open"}])"));
  ASSERT_TRUE(Frames(5));
  EXPECT_TRUE(LogContains("the stored BindingNitro does not read (unknown pad input \"banana\")"));
  EXPECT_TRUE(LogContains("the stored BindingCamera uses an input another action holds"));
  EXPECT_TRUE(LogContains("the stored StickDeadZone is not a whole number from 5 to 50"));
  EXPECT_TRUE(LogContains("the stored Rumble is not a whole number from 0 to 1"));
  // One unreadable part rejects the whole binding: the N and Q in front of it would read, but they
  // are not used either.
  EXPECT_EQ(Bindings::Get(Action::Nitro), Bindings::Default(Action::Nitro));
  EXPECT_EQ(Bindings::Get(Action::Camera), Bindings::Default(Action::Camera));
  EXPECT_EQ(Bindings::Get(Action::Reset).keys[0], KeyCode::R) << "a good entry beside bad ones stands";
  EXPECT_EQ(Bindings::feel().deadZone, SteerFeel::kDefaultDeadZone);
  EXPECT_EQ(Bindings::feel().padSensitivity, 150);
  EXPECT_TRUE(Bindings::rumbleOn());
  EXPECT_EQ(TextOf("Canvas/ControlsPanel/Action6/Key1/Label"), "R");
  EXPECT_EQ(TextOf("Canvas/ControlsPanel/Value1"), "150 %");
  // Nothing stored was overwritten by reading it.
  EXPECT_EQ(Prefs::GetString("BindingNitro"), "N,Q,banana");
  EXPECT_EQ(Prefs::GetInt("StickDeadZone"), 90);
}

TEST_F(ControlsScreenTest, TheFeelAndTheSwitchesAreStoredAndReachTheRace) {
  Start(std::string("[") + kPrep + R"(, {"frame": 5, "call": "ControlsScreen.OnKeyboardSteerChanged", "arg": 151.0},
      {"frame": 5, "call": "ControlsScreen.OnDeadZoneChanged", "arg": 33.4},
      {"frame": 5, "call": "ControlsScreen.OnRumbleStrengthChanged", "arg": 1000.0},
      {"frame": 5, "click": "ControlsScreen.ToggleRumble"}, {"frame": 5, "click": "ControlsScreen.ToggleHandbrake"},
      {"frame": 5, "click": "ControlsScreen.ToggleReduceMotion"}])");
  // The sliders are called with values off their scale or between its steps: 151 is stored as 150,
  // 33.4 as 33 and 1000 as 100.
  ASSERT_TRUE(Frames(7));
  EXPECT_EQ(Prefs::GetInt(PrefKeys::SteerKeyboard), 150);
  EXPECT_EQ(Prefs::GetInt(PrefKeys::StickDeadZone), 33);
  EXPECT_EQ(Prefs::GetInt(PrefKeys::RumbleStrength), 100);
  EXPECT_EQ(Prefs::GetInt(PrefKeys::Rumble), 0);
  EXPECT_EQ(TextOf("Canvas/ControlsPanel/Value2"), "33 %");
  EXPECT_FALSE(Active("Canvas/ControlsPanel/Switch3/Tick"));
  EXPECT_TRUE(Active("Canvas/ControlsPanel/Switch6/Tick"));

  // The handbrake as a toggle: one press holds it on until the next. With reduced motion the
  // nitro widens no view.
  Race(T(4.5, R"("key": "W", "state": "down")") + T(6, R"("key": "Space")") + T(7, R"("key": "Space")") +
       T(7.5, R"("key": "N", "state": "down")"));
  ASSERT_TRUE(RunTo(5.9));
  EXPECT_EQ(Car()->handbrakeInput, 0.0f);
  ASSERT_TRUE(RunTo(6.9));
  EXPECT_EQ(Car()->handbrakeInput, 1.0f) << "still on after the key went up";
  ASSERT_TRUE(RunTo(7.4));
  EXPECT_EQ(Car()->handbrakeInput, 0.0f);
  EXPECT_TRUE(VehicleCameraMotion::reduced);
  const Camera* cam = GameManager::instance->mainCamera.get();
  ASSERT_NE(cam, nullptr);
  // Read just before the nitro key goes down at 7.5, to compare with a moment when the nitro is
  // running.
  const float fov = cam->fieldOfView;
  ASSERT_TRUE(RunTo(8.5));
  // Checked before the view is compared, since an unchanged view proves nothing if the nitro never
  // started.
  EXPECT_TRUE(FindObjectOfType<VehicleNitro1>(true)->isNitro);
  EXPECT_EQ(cam->fieldOfView, fov);
}

TEST_F(ControlsScreenTest, NitroAsAToggleStartsAndStopsOnPresses) {
  Start(std::string("[") + kPrep + At(5, R"("click": "ControlsScreen.ToggleNitro")") + "]");
  ASSERT_TRUE(Frames(6));
  // The key, then the on-screen button (a press and its release, then another press).
  Race(T(4.5, R"("key": "W", "state": "down")") + T(6, R"("key": "N")") + T(7, R"("key": "N")") +
       T(8, R"("call": "VehicleStandardInput.NitroDown")") + T(8.1, R"("call": "VehicleStandardInput.NitroUp")") +
       T(9, R"("call": "VehicleStandardInput.NitroDown")") + T(9.1, R"("call": "VehicleStandardInput.NitroUp")"));
  ASSERT_TRUE(RunTo(5.9));
  // The view with the car already under way but no nitro yet, as the measure for the widening.
  const float fov = GameManager::instance->mainCamera->fieldOfView;
  ASSERT_TRUE(RunTo(6.5));
  EXPECT_TRUE(VehicleNitro1::ButtonHeld) << "on after one tap";
  EXPECT_TRUE(FindObjectOfType<VehicleNitro1>(true)->isNitro);
  EXPECT_GT(GameManager::instance->mainCamera->fieldOfView, fov) << "the view widens without reduced motion";
  ASSERT_TRUE(RunTo(7.3));
  EXPECT_FALSE(VehicleNitro1::ButtonHeld);
  EXPECT_FALSE(FindObjectOfType<VehicleNitro1>(true)->isNitro);
  // This lies between the button's release at 8.1 and its next press at 9, the only stretch where
  // holding and toggling differ.
  ASSERT_TRUE(RunTo(8.8));
  EXPECT_TRUE(FindObjectOfType<VehicleNitro1>(true)->isNitro) << "the button's release does not stop it";
  ASSERT_TRUE(RunTo(9.5));
  EXPECT_FALSE(FindObjectOfType<VehicleNitro1>(true)->isNitro);
}

// Stored bindings of the other actions reach the race: nitro on M (N does nothing), pause on P
// (which resumes too) and on the pad's Back, freed by moving the camera to the right shoulder.
TEST_F(ControlsScreenTest, ReboundNitroAndPauseWorkInARace) {
  // The bindings are put straight into the store without the menus. The race started next reads
  // them at its own start.
  Start(R"([{"frame": 0, "prefs_set": {"BindingNitro": "M,-,a", "BindingPause": "Escape,P,back",
      "BindingCamera": "V,-,rightshoulder"}}])");
  ASSERT_TRUE(Frames(3));
  Race(T(4.5, R"("key": "W", "state": "down")") + T(5, R"("key": "N", "state": "down")") +
       T(5.5, R"("key": "N", "state": "up")") + T(5.5, R"("key": "M", "state": "down")") +
       T(6.5, R"("key": "M", "state": "up")") + T(7, R"("key": "P")") + T(8, R"("key": "P")") +
       T(8.5, R"("pad": "attach")") + T(9, R"("pad": "back", "state": "down")") +
       T(9.1, R"("pad": "back", "state": "up")"));
  // Available before a single frame has run, because starting the session has already loaded the
  // scene. It stays valid as long as no other run is started.
  auto* nitro = FindObjectOfType<VehicleNitro1>(true);
  // N is down from 5 to 5.5 and M from 5.5 to 6.5, so each check falls inside the hold it is
  // about.
  ASSERT_TRUE(RunTo(5.4));
  EXPECT_FALSE(nitro->isNitro) << "N is no longer nitro";
  ASSERT_TRUE(RunTo(6.4));
  EXPECT_TRUE(nitro->isNitro);
  // RunTo counts unscaled time, which runs on during a pause. Otherwise the second P at 8 would
  // not be reached.
  ASSERT_TRUE(RunTo(7.5));
  EXPECT_TRUE(GameManager::instance->isPaused);
  ASSERT_TRUE(RunTo(8.4));
  EXPECT_FALSE(GameManager::instance->isPaused) << "P resumes as it paused";
  ASSERT_TRUE(RunTo(9.5));
  EXPECT_TRUE(GameManager::instance->isPaused) << "the pad's Back pauses";
}

TEST_F(ControlsScreenTest, TheRacePausesWhenTheWindowLosesFocusOrThePadInUseIsPulledOut) {
  struct Case {
    const char* name;
    std::string steps;
  };
  // Both cases have their event at second 6, so one pair of checks around it serves for both. The
  // pad's trigger is pulled first, because that is what makes it the pad in use.
  const Case cases[] = {
      {"focus lost", T(6, R"("focus": "lost")")},
      {"the pad in use pulled out",
       T(5, R"("pad": "attach")") + T(5.5, R"("pad": "righttrigger", "value": 1)") + T(6, R"("pad": "detach")")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a race of its own, as the first one ends paused. The key held down keeps the
    // player active up to the event.
    Race(T(4.5, R"("key": "W", "state": "down")") + c.steps);
    ASSERT_TRUE(RunTo(5.9));
    EXPECT_FALSE(GameManager::instance->isPaused);
    ASSERT_TRUE(RunTo(6.2));
    EXPECT_TRUE(GameManager::instance->isPaused);
    EXPECT_TRUE(Active("Canvas/PausePanel"));
    // Three seconds more with W still held: neither the passing time nor the held key may end the
    // pause.
    ASSERT_TRUE(RunTo(9));
    EXPECT_TRUE(GameManager::instance->isPaused) << "only the player resumes";
  }
}

}  // namespace
}  // namespace wl::test
