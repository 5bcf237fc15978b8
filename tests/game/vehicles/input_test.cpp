// The player input rules, driven frame by frame: what reaches the vehicle controller from the
// touch controls and the named axes, the reset key, and the nitro button's sound.
#include <gtest/gtest.h>

#include "game/vehicles/VehiclesFixture.h"

namespace wl::test {
namespace {

class InputTest : public VehiclesTest {
 protected:
  // Runs frames until at least one physics step has read the inputs.
  void Step() {
    const Ticks t = Engine::Get().fixedTicks();
    while (Engine::Get().fixedTicks() == t) Frames(1);
  }
  // One frame of 1/200 s (four frames per physics step); true when a physics step ran in it.
  bool ShortFrame() {
    const Ticks t = Engine::Get().fixedTicks();
    Engine::Get().Frame(Time::kTicksPerSecond / 200);
    return Engine::Get().fixedTicks() != t;
  }
};

struct TouchCase {
  const char* name;
  int race, brake;
  float speed;
  float throttle, brakeOut;
};

TEST_F(InputTest, PhoneTouchFollowsTheFiveWayForwardAndReverseRule) {
  const TouchCase cases[] = {
      {"standing, both held: reverse wins", 1, 1, 0.0f, -1.0f, 0.0f},
      {"moving forwards, brake held: brakes", 0, 1, 5.0f, 0.0f, 1.0f},
      {"moving forwards, both held", 1, 1, 5.0f, 1.0f, 1.0f},
      {"rolling backwards, throttle held: brakes first", 1, 0, -3.0f, 0.0f, 1.0f},
      {"rolling backwards, brake held: keeps reversing", 0, 1, -3.0f, -1.0f, 0.0f},
      {"standing, throttle held: drives", 1, 0, 0.0f, 1.0f, 0.0f},
      {"just under the threshold counts as standing", 1, 0, 0.1f, 1.0f, 0.0f},
      {"nothing held", 0, 0, 0.0f, 0.0f, 0.0f},
      {"out-of-range touch values are clamped", 3, 0, 0.0f, 1.0f, 0.0f},
  };
  Application::SetPlatform(RuntimePlatform::Android);
  LoadRig();
  for (const TouchCase& c : cases) {
    SCOPED_TRACE(c.name);
    input->RaceInput(c.race);
    input->BrakeInput(c.brake);
    car->speed = c.speed;  // the controller is switched off, so the reading stays as set
    Step();
    EXPECT_FLOAT_EQ(car->throttleInput, c.throttle);
    EXPECT_FLOAT_EQ(car->brakeInput, c.brakeOut);
  }
}

TEST_F(InputTest, PhoneSteeringAndHandbrakeAreClampedAndKeepTheirLastValue) {
  Application::SetPlatform(RuntimePlatform::Android);
  LoadRig();
  input->SteerInput(1.5f);
  input->HandBrakeInput(2);
  Step();
  EXPECT_FLOAT_EQ(car->steerInput, 1.0f);
  EXPECT_FLOAT_EQ(car->handbrakeInput, 1.0f);
  input->SteerInput(-0.25f);
  Step();
  Step();
  EXPECT_FLOAT_EQ(car->steerInput, -0.25f);
  input->SteerInput(-7.0f);
  input->HandBrakeInput(0);
  Step();
  EXPECT_FLOAT_EQ(car->steerInput, -1.0f);
  EXPECT_FLOAT_EQ(car->handbrakeInput, 0.0f);
  // Keyboard axes are not read on the phone.
  Input::FeedAxis("Horizontal", 0.5f);
  Step();
  EXPECT_FLOAT_EQ(car->steerInput, -1.0f);
  Input::ClearAxis("Horizontal");
}

TEST_F(InputTest, DesktopDrivesWithTheTouchControlsAndTheNamedAxes) {
  LoadRig();
  // The on-screen controls drive a desktop too; their steering wins while it is off centre.
  input->RaceInput(1);
  input->SteerInput(1.0f);
  Input::FeedAxis("Horizontal", -0.4f);
  Step();
  EXPECT_FLOAT_EQ(car->steerInput, 1.0f);
  EXPECT_FLOAT_EQ(car->throttleInput, 1.0f);
  input->RaceInput(0);
  input->SteerInput(0.0f);
  Input::FeedAxis("Vertical", -1.0f);
  Input::FeedAxis("Jump", 1.0f);
  Step();
  EXPECT_FLOAT_EQ(car->steerInput, -0.4f);
  EXPECT_FLOAT_EQ(car->throttleInput, -1.0f);  // standing still: the reverse half of the axis reverses
  EXPECT_FLOAT_EQ(car->brakeInput, 0.0f);
  EXPECT_FLOAT_EQ(car->handbrakeInput, 1.0f);

  car->speed = 20.0f;
  Step();
  EXPECT_FLOAT_EQ(car->throttleInput, 0.0f);
  EXPECT_FLOAT_EQ(car->brakeInput, 1.0f);

  // Separate throttle and brake axes.
  input->throttleAndBrakeInput = VehicleStandardInput::ThrottleAndBrakeInput::SeparateAxes;
  Input::FeedAxis("Fire2", 1.0f);
  Input::FeedAxis("Fire3", 0.5f);
  Step();
  EXPECT_FLOAT_EQ(car->throttleInput, 1.0f);
  EXPECT_FLOAT_EQ(car->brakeInput, 0.5f);
  for (const char* a : {"Horizontal", "Vertical", "Jump", "Fire2", "Fire3"}) Input::ClearAxis(a);
}

TEST_F(InputTest, WithoutTheContinuousRuleControlSelectsReverse) {
  LoadRig();
  input->continuousForwardAndReverse = false;
  input->throttleAndBrakeInput = VehicleStandardInput::ThrottleAndBrakeInput::SeparateAxes;
  Input::FeedAxis("Fire2", 0.8f);
  Input::FeedAxis("Fire3", 0.6f);
  car->speed = 30.0f;
  Step();
  EXPECT_FLOAT_EQ(car->throttleInput, 0.8f);
  EXPECT_FLOAT_EQ(car->brakeInput, 0.6f);
  Input::FeedKey(KeyCode::RightControl, true);
  Frames(1);
  Step();
  EXPECT_FLOAT_EQ(car->throttleInput, -0.6f);
  EXPECT_FLOAT_EQ(car->brakeInput, 0.0f);
  Input::FeedKey(KeyCode::RightControl, false);
  Input::ClearAxis("Fire2");
  Input::ClearAxis("Fire3");
}

TEST_F(InputTest, ResetKeyIsCarriedOutOnceAtTheNextPhysicsStep) {
  LoadRig("", "\"enabled\": true");
  Frames(2);
  Transform* tr = car->transform();
  auto tilt = [&] {
    tr->SetRotation(Quaternion::Euler(0.0f, 30.0f, 70.0f));
    car->GetComponent<Rigidbody>()->SetAngularVelocity({});
  };
  auto upright = [&] { return Vector3::Dot(tr->up(), Vector3::up()) > 0.999f; };

  // At 200 frames per second the three frames after a stepping frame have no step of their own:
  // press, release and press again in them, all before the same step.
  while (!ShortFrame()) {
  }
  tilt();
  Input::FeedKeyPress(KeyCode::Return);
  EXPECT_FALSE(ShortFrame());
  EXPECT_TRUE(input->m_doReset);
  EXPECT_FALSE(upright()) << "the reset waits for the physics step";
  EXPECT_FALSE(ShortFrame());
  Input::FeedKeyPress(KeyCode::Return);
  EXPECT_FALSE(ShortFrame());
  EXPECT_TRUE(ShortFrame());
  EXPECT_TRUE(upright());
  EXPECT_FALSE(input->m_doReset);
  tilt();
  Frames(12);
  EXPECT_FALSE(upright()) << "reset more than once";
}

TEST_F(InputTest, WithoutATargetNothingIsWrittenAndResetIsIgnored) {
  LoadRig();
  input->target.reset();
  car->throttleInput = 0.3f;
  Input::FeedAxis("Vertical", 1.0f);
  Input::FeedKeyPress(KeyCode::Return);
  Frames(6);
  EXPECT_FLOAT_EQ(car->throttleInput, 0.3f);
  EXPECT_FALSE(input->m_doReset);
  Input::ClearAxis("Vertical");
}

TEST_F(InputTest, NitroButtonSetsTheSharedFlagAndPlaysNosSound) {
  Application::SetPlatform(RuntimePlatform::Android);
  LoadRig();
  ASSERT_TRUE(input->nitroAudioSource);
  EXPECT_EQ(input->nitroAudioSource->gameObject()->name(), "NosSound");
  EXPECT_EQ(input->VN.get(), nitro);
  Frames(1);  // the nitro component clears the flag when it first runs
  input->NitroDown();
  EXPECT_TRUE(VehicleNitro1::NitroClicked);
  Frames(3);
  EXPECT_TRUE(input->nitroAudioSource->isPlaying());
  EXPECT_LT(bar->fillAmount, 1.0f);
  input->NitroUp();
  EXPECT_FALSE(VehicleNitro1::NitroClicked);
  EXPECT_FALSE(input->nitroAudioSource->isPlaying());
}

}  // namespace
}  // namespace wl::test
