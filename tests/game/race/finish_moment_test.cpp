// The moment at the finish line, frame by frame: the banner with the place, the race screen gone,
// a slow motion that is given back before the result panel (which comes within 1.5 s of play),
// fireworks for a win only, the race end camera on the bike, and a pause during the moment left
// standing.
#include "game/race/RaceFixture.h"

#include <cmath>

#include "game/camera/RaceEndCamera.h"
#include "game/race/hud/FinishBanner.h"
#include "platform/core/Time.h"

namespace wl::test {
namespace {

class FinishMomentTest : public RaceTest {
 protected:
  // The race scene with the banner, its place label, the fireworks and the end camera's rig.
  bool StartWithFinish(int mode, Json objects = Json::array()) {
    for (const Json& o : Json::array({
             {{"id", "banner"},
              {"name", "Banner"},
              {"active", false},
              {"children", Json::array({Label("place", "Place")})}},
             Panel("fireworks", "Fireworks"),
             {{"id", "rig"}, {"name", "Rig"}, {"position", {0, 4, -10}}},
             {{"name", "FinishBanner"},
              {"components", Json::array({{{"type", "FinishBanner"},
                                           {"fields",
                                            {{"banner", RefTo("banner")},
                                             {"placeText", RefTo("place")},
                                             {"fireworks", RefTo("fireworks")}}}}})}},
             {{"name", "RaceEndCamera"},
              {"components", Json::array({{{"type", "RaceEndCamera"}, {"fields", {{"rig", RefTo("rig")}}}}})}},
         }))
      objects.push_back(o);
    if (!StartRace(mode, 0, 0, 2, objects)) return false;
    Seconds(kTimerStart + 1);
    return Active("Gameplay");
  }
  void CrossTheLine(int mode, int opponentsFirst) {
    if (mode == 1) gm()->checkPointCounter = 3;
    gm()->racing().finishCounter = opponentsFirst;
    car()->OnTriggerEnter(ColliderOf("Level/End"));
  }
  static bool Near(float a, float b) { return std::fabs(a - b) < 1e-4f; }
};

TEST_F(FinishMomentTest, BannerSlowMotionGivenBackThenThePanelWithinASecondAndAHalf) {
  struct Case {
    const char* name;
    int mode, opponentsFirst;
    const char* place;  // nullptr: no place shown
    const char* panel;
    bool fireworks;
  };
  for (const Case& c :
       {Case{"checkpoint win", 1, 0, nullptr, "Complete", true}, Case{"racing win", 2, 0, "1st of 1", "Complete", true},
        Case{"racing, an opponent first", 2, 1, "2nd of 2", "Fail", false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StartWithFinish(c.mode));
    auto* banner = FindAny("FinishBanner")->GetComponent<FinishBanner>();
    CrossTheLine(c.mode, c.opponentsFirst);

    EXPECT_TRUE(Active("Banner"));
    EXPECT_FALSE(Active("Gameplay")) << "the race screen goes at the line";
    EXPECT_TRUE(Near(Time::timeScale(), banner->slowScale));
    if (c.place) {
      EXPECT_TRUE(Active("Banner/Place"));
      const auto shown = Shown("Banner/Place");
      EXPECT_EQ(shown.empty() ? "" : shown.back(), c.place);
    } else {
      EXPECT_FALSE(Active("Banner/Place"));
    }
    EXPECT_EQ(Active("Fireworks"), c.fireworks);

    // Frame by frame until the panel: the slow motion ends first, and the panel is on time.
    int frames = 0, restoredAt = -1;
    while (!Active(c.panel) && frames < 180) {
      Frames(1);
      ++frames;
      if (restoredAt < 0 && Near(Time::timeScale(), 1.0f)) restoredAt = frames;
      if (!Active(c.panel)) {
        EXPECT_TRUE(Active("Banner")) << "frame " << frames;
      }
    }
    ASSERT_TRUE(Active(c.panel));
    EXPECT_LE(frames, 90) << "the panel comes within 1.5 s of play";
    ASSERT_GT(restoredAt, 0);
    EXPECT_LT(restoredAt, frames) << "normal speed is back before the panel";
    EXPECT_GT(restoredAt, 30) << "a moment a player sees (0.25 s of game time at 0.35)";
    Frames(1);
    EXPECT_FALSE(Active("Banner")) << "the banner gives way to the panel";
    EXPECT_FALSE(banner->slowMotion);
  }
}

TEST_F(FinishMomentTest, EndCameraLooksAtTheBikeUntilThePanel) {
  ASSERT_TRUE(StartWithFinish(1));
  Transform* bike = gm()->vehicleTransform.get();
  Transform* rig = FindAny("Rig")->transform();
  bike->SetRotation(Quaternion::Euler(0, 90, 0));  // crossing heading +x
  CrossTheLine(1, 0);
  for (int f = 0; f < 30; ++f) {
    Frames(1);
    const Vector3 toBike = bike->position() - rig->position();
    SCOPED_TRACE(f);
    EXPECT_GT(toBike.magnitude(), 3.0f);
    EXPECT_LT(toBike.magnitude(), 10.0f);
    EXPECT_GT(Vector3::Dot(rig->forward(), toBike.normalized()), 0.97f) << "the bike is in the middle of the shot";
    EXPECT_GT(rig->position().x, bike->position().x) << "ahead of the bike, looking back at it";
  }
  // With the panel the level's end view takes over: the rig no longer follows the bike.
  Seconds(1.5);
  ASSERT_TRUE(Active("Complete"));
  const Vector3 held = rig->position();
  bike->SetPosition(bike->position() + Vector3(30, 0, 0));
  Frames(3);
  EXPECT_LT((rig->position() - held).magnitude(), 1e-4f);
}

TEST_F(FinishMomentTest, EndCameraStaysInFrontOfWhatStandsBetweenItAndTheBike) {
  // A wall across the way from the bike (heading +x from (5, 0, 7)) to the camera's spot.
  const Json wall = {{"name", "Wall"},
                     {"position", {8, 1, 5}},
                     {"components", Json::array({{{"type", "BoxCollider"}, {"fields", {{"size", {0.4, 8, 12}}}}}})}};
  ASSERT_TRUE(StartWithFinish(1, Json::array({wall})));
  Transform* bike = gm()->vehicleTransform.get();
  Transform* rig = FindAny("Rig")->transform();
  bike->SetRotation(Quaternion::Euler(0, 90, 0));
  CrossTheLine(1, 0);
  Frames(2);
  EXPECT_LT(rig->position().x, 8.0f) << "the bike's side of the wall";
  EXPECT_GT(rig->position().x, bike->position().x);
  const Vector3 toBike = bike->position() - rig->position();
  EXPECT_GT(Vector3::Dot(rig->forward(), toBike.normalized()), 0.97f);
}

TEST_F(FinishMomentTest, TheSlowMotionOnlyEverUndoesItsOwnTimeScale) {
  // Paused during the moment: the pause stands, and the moment goes on after the resume.
  ASSERT_TRUE(StartWithFinish(1));
  CrossTheLine(1, 0);
  Frames(5);
  gm()->Pause();
  Seconds(3);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FALSE(Active("Complete"));
  gm()->Resume();
  Seconds(1.5);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(Active("Complete"));

  // Crossing in another slow motion (the touch controller's 0.7): the banner shows, the scale stays.
  ASSERT_TRUE(StartWithFinish(1));
  Time::SetTimeScale(0.7f);
  CrossTheLine(1, 0);
  EXPECT_TRUE(Active("Banner"));
  Seconds(3);
  EXPECT_TRUE(Near(Time::timeScale(), 0.7f));
  EXPECT_TRUE(Active("Complete"));
  Time::SetTimeScale(1.0f);
}

}  // namespace
}  // namespace wl::test
