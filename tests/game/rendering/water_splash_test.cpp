// A bike coming down onto the water after a jump raises the water-contact bindings once.
#include <gtest/gtest.h>

#include "game/rendering/water/WaterSplash.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

// Counts how often each binding is raised. The scene below names the component and its two methods
// as text, so the names registered further down have to match those in the JSON.
class SplashProbe : public Behaviour {
  WL_COMPONENT(SplashProbe, Behaviour)
 public:
  int entered = 0, dropsOff = 0;
  void Entered() { ++entered; }
  void DropsOff() { ++dropsOff; }
};
WL_REGISTER(SplashProbe) {
  WL_RUNTIME(entered);
  WL_RUNTIME(dropsOff);
  WL_METHOD(Entered);
  WL_METHOD(DropsOff);
}

class WaterSplashTest : public EngineTest {};

TEST_F(WaterSplashTest, ALandingAfterAJumpSplashesOnceAndDriesOff) {
  std::string error;
  // The water lies at height 1 and the bike starts below it. The drops object starts inactive, so
  // finding it active later shows that the landing switched it on.
  ASSERT_TRUE(LoadScene(R"({"name": "test", "objects": [
    {"id": "probe", "name": "Probe", "components": [{"type": "SplashProbe"}]},
    {"id": "drops", "name": "Drops", "active": false},
    {"id": "bike", "name": "Bike", "position": [0, 0.3, 0]},
    {"name": "Sea", "position": [0, 1, 0], "components": [{"type": "Water"}, {"type": "WaterSplash", "fields": {
      "target": {"ref": "bike"}, "waterDrops": {"ref": "drops"}, "dropsSeconds": 1.0,
      "onWaterEnter": [{"target": {"ref": "probe"}, "component": "SplashProbe", "method": "Entered"}],
      "onDropsOff": [{"target": {"ref": "probe"}, "component": "SplashProbe", "method": "DropsOff"}]}}]}]})",
                        &error))
      << error;
  auto* probe = GameObject::Find("Probe")->GetComponent<SplashProbe>();
  Transform* bike = GameObject::Find("Bike")->transform();
  bike->SetPosition({0, 1.3f, 0});  // riding on the surface (height 1)
  Frames(60);
  EXPECT_EQ(probe->entered, 0);
  // Only 0.5 above the water, though for a good while: time off the surface does not make a jump
  // without the height.
  bike->SetPosition({0, 1.5f, 0});  // a hop too low to count
  Frames(60);
  bike->SetPosition({0, 1.3f, 0});
  Frames(2);
  EXPECT_EQ(probe->entered, 0);
  // This is 3 above the water. The thirty frames that follow are all spent in the air, and the
  // binding has to wait for the descent.
  bike->SetPosition({0, 4.0f, 0});  // off a ramp
  Frames(10);
  EXPECT_EQ(probe->entered, 0);  // not while in the air
  Frames(20);
  bike->SetPosition({0, 1.2f, 0});
  Frames(1);
  EXPECT_EQ(probe->entered, 1);
  auto* splash = GameObject::Find("Sea")->GetComponent<WaterSplash>();
  ASSERT_TRUE(splash->waterDrops);
  EXPECT_TRUE(splash->waterDrops->activeSelf());
  // The one second of dropsSeconds has to end between this point, 30 frames after the landing was
  // seen, and the check 35 frames later.
  Frames(30);
  EXPECT_EQ(probe->entered, 1);  // once per landing
  EXPECT_EQ(probe->dropsOff, 0);
  Frames(35);
  EXPECT_EQ(probe->dropsOff, 1);
}

}  // namespace
}  // namespace wl::test
