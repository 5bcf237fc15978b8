// The rider's pose: hands on the grips and feet on the footrests through the animator's IK pass,
// on every vehicle template, every rival and every showroom model, over a lap of riding.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "game/vehicles/JetSkiBody.h"
#include "game/vehicles/M_VehicleController.h"
#include "game/vehicles/RiderPose.h"
#include "packages/vehicles/VehicleControl.h"
#include "packages/vehicles/VehiclePhysicsController.h"
#include "platform/core/Scene.h"
#include "platform/physics/Water.h"
#include "platform/render/Animator.h"
#include "platform/render/RenderSystem.h"
#include "support/EngineTest.h"

namespace wl::test {
namespace {

using B = HumanBodyBones;

struct Pins {
  Animator* animator = nullptr;
  Transform* target[4] = {};  // left hand, right hand, left foot, right foot
};

Pins PinsOf(GameObject* root) {
  Pins p;
  if (auto* ik = root->GetComponentInChildren<AnimatorIK>()) {
    p.animator = ik->GetComponent<Animator>();
    p.target[0] = ik->leftHandPos.get(), p.target[1] = ik->rightHandPos.get();
    p.target[2] = ik->leftFootPos.get(), p.target[3] = ik->rightFootPos.get();
  } else if (auto* bk = root->GetComponentInChildren<Biker>()) {
    p.animator = bk->GetComponent<Animator>();
    p.target[0] = bk->leftHandkIK.get(), p.target[1] = bk->rightHandkIK.get();
    p.target[2] = bk->leftFootIK.get(), p.target[3] = bk->rightFootIK.get();
  }
  return p;
}

constexpr B kEnds[4] = {B::LeftHand, B::RightHand, B::LeftFoot, B::RightFoot};

// The worst distance and angle between the four limb ends and their targets.
void Worst(const Pins& p, float& dist, float& angle) {
  for (int k = 0; k < 4; ++k) {
    Transform* end = p.animator->GetBoneTransform(kEnds[k]);
    dist = std::max(dist, (end->position() - p.target[k]->position()).magnitude());
    angle = std::max(angle, Quaternion::Angle(end->rotation(), p.target[k]->rotation()));
  }
}

class RiderPoseTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Debug::SetEcho(false);
    Application::SetAssetsPath(std::string(WL_SOURCE_DIR) + "/assets");
    Prefab::ClearCache();
  }
  // A scene of its own (the assets folder is the game's, read only).
  bool Scene(const std::string& json, std::string* error) {
    std::ofstream(dir_ / "scene.json") << json;
    return SceneManager::LoadSceneFile((dir_ / "scene.json").string(), "test", 0, error);
  }
};

// Full throttle and a steady turn until the heading has come round once: the hull leans into
// the turn and pitches on the swell, the bar turns, and the limbs stay pinned every frame.
TEST_F(RiderPoseTest, HandsAndFeetStayOnTheirTargetsOverALapOfEveryTemplate) {
  std::vector<std::string> templates;
  for (int i = 0; i < 23; ++i) templates.push_back("prefabs/vehicles/vehicle_" + std::to_string(i) + ".json");
  for (int i = 0; i < 6; ++i) templates.push_back("prefabs/ai/opponent_" + std::to_string(i) + ".json");
  int animatorIK = 0, biker = 0;
  for (const std::string& path : templates) {
    SCOPED_TRACE(path);
    std::string error;
    ASSERT_TRUE(Scene(R"({"objects": [{"name": "Sea", "components": [{"type": "Water"}]}]})", &error)) << error;
    GameObject* ski = Instantiate(Prefab::Load(path), Vector3(0, 0.3f, 0), Quaternion::identity());
    ASSERT_TRUE(ski);
    Pins pins = PinsOf(ski);
    ASSERT_TRUE(pins.animator);
    for (Transform* t : pins.target) ASSERT_TRUE(t);
    ASSERT_TRUE(pins.animator->isHuman());
    (ski->GetComponentInChildren<AnimatorIK>() ? animatorIK : biker)++;
    if (auto* pc = ski->GetComponent<VehiclePhysicsController>()) {
      pc->throttleInput = 1.0f;
      pc->steerInput = 0.7f;
    } else {
      auto* vc = ski->GetComponent<VehicleControl>();
      ASSERT_TRUE(vc);
      vc->vehicleMode = VehicleMode::Player;
      vc->controlMode = ControlMode::Touch;
      vc->accelFwd = 1.0f;
      vc->steerAmount = 0.7f;
    }
    Transform* bar = ski->GetComponentInChildren<JetSkiBody>()->handlebar.get();
    ASSERT_TRUE(bar);
    float turned = 0, lastYaw = 0, dist = 0, angle = 0, lean = 0, barTurn = 0;
    int frames = 0;
    for (; turned < 360.0f && frames < 60 * 40; ++frames) {
      Frames(1);
      Worst(pins, dist, angle);
      const Vector3 f = ski->transform()->forward();
      const float yaw = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
      if (frames > 0) turned += std::fabs(Mathf::DeltaAngle(lastYaw, yaw));
      lastYaw = yaw;
      lean = std::max(lean, std::fabs(Mathf::DeltaAngle(0.0f, ski->transform()->rotation().eulerAngles().z)));
      barTurn = std::max(barTurn, Quaternion::Angle(bar->localRotation(), Quaternion::identity()));
    }
    EXPECT_GE(turned, 360.0f) << "no lap in " << frames << " frames";
    // The touch templates' bobbing scales the model after the pose pass, so their limbs trail by
    // one bobbing step (at most 0.005 of the model's height).
    EXPECT_LT(dist, ski->GetComponent<M_VehicleController>() ? 0.015f : 0.01f);
    EXPECT_LT(angle, 0.5f);
    EXPECT_GT(lean, 5.0f);      // the ski leans into the turn, the rider with it
    EXPECT_GT(barTurn, 10.0f);  // and the bar (with the hands) turns with the steering
  }
  EXPECT_GT(animatorIK, 0);
  EXPECT_GT(biker, 0);
}

// A headless game run solves no IK while nothing looks: the limbs leave their targets, and a
// screenshot between frames (SolveSkippedIK) pins them again exactly where a drawn frame would.
TEST_F(RiderPoseTest, UnseenFramesSkipTheIKAndAScreenshotSolvesIt) {
  std::string error;
  ASSERT_TRUE(Scene(R"({"objects": [{"name": "Sea", "components": [{"type": "Water"}]}]})", &error)) << error;
  GameObject* ski =
      Instantiate(Prefab::Load("prefabs/vehicles/vehicle_0.json"), Vector3(0, 0.3f, 0), Quaternion::identity());
  ASSERT_TRUE(ski);
  Pins pins = PinsOf(ski);
  ASSERT_TRUE(pins.animator);
  Frames(5);
  float dist = 0, angle = 0;
  Worst(pins, dist, angle);
  EXPECT_LT(dist, 0.01f);
  RenderSystem::Get().SetListUnseenFrames(false);
  Frames(1);
  dist = angle = 0;
  Worst(pins, dist, angle);
  EXPECT_GT(dist, 0.01f);  // the rest pose and the motion only
  Animator::SolveSkippedIK();
  dist = angle = 0;
  Worst(pins, dist, angle);
  EXPECT_LT(dist, 0.01f);
  EXPECT_LT(angle, 0.5f);
  RenderSystem::Get().SetListUnseenFrames(true);
}

// The showroom's models play their own animation (a spin, a jump) on an animator of their own:
// the rider's animator keeps its bones, so its IK pose is never reset under it.
TEST_F(RiderPoseTest, ShowroomModelsKeepTheRiderPinnedWhileTheyAnimate) {
  for (int i = 0; i < 23; ++i) {
    SCOPED_TRACE(i);
    std::string error;
    ASSERT_TRUE(Scene(R"({"objects": []})", &error)) << error;
    GameObject* display = Instantiate(Prefab::Load("prefabs/vehicles/display_" + std::to_string(i) + ".json"));
    ASSERT_TRUE(display);
    auto* model = display->transform()->children().front()->gameObject()->GetComponent<Animator>();
    ASSERT_TRUE(model);
    Pins pins = PinsOf(display);
    ASSERT_TRUE(pins.animator && pins.animator != model);
    float dist = 0, angle = 0;
    for (int value : {1, 2, 3}) {
      model->SetInteger("value", value);
      for (int f = 0; f < 40; ++f) {
        Frames(1);
        Worst(pins, dist, angle);
      }
    }
    EXPECT_LT(dist, 0.01f);
    EXPECT_LT(angle, 0.5f);
    EXPECT_FALSE(model->GetBoneTransform(B::Hips));  // the rider's bones are its own animator's
  }
}

// A moved target moves its limb in the same frame, and both pose components pose alike.
TEST_F(RiderPoseTest, BothComponentsFollowMovedTargetsInTheSameFrame) {
  // A rider under parent `p` with its four targets, pinned by `pose`.
  auto rider = [](const std::string& p, float x, const std::string& pose) {
    const bool ik = pose == "AnimatorIK";
    auto field = [&](const char* ikName, const char* bikerName, const char* target) {
      return std::string("\"") + (ik ? ikName : bikerName) + "\": {\"ref\": \"" + p + "/" + target + "\"}";
    };
    return R"({"name": ")" + p + R"(", "id": ")" + p + R"(", "position": [)" + std::to_string(x) +
           R"(, 0, 0], "children": [
      {"name": "LG", "position": [-0.3, 1.0, 0.25]}, {"name": "RG", "position": [0.3, 1.0, 0.25]},
      {"name": "LF", "position": [-0.3, 0.2, 0.3]}, {"name": "RF", "position": [0.3, 0.2, 0.3]},
      {"name": "R", "position": [0, 0.65, -0.2], "components": [{"type": "RiderRig", "fields": {"scale": 0.92}},
        {"type": "Animator", "fields": {"layers": [{"iKPass": true}]}}, {"type": ")" +
           pose + R"(", "fields": {)" + field("leftHandPos", "leftHandkIK", "LG") + ", " +
           field("rightHandPos", "rightHandkIK", "RG") + ", " + field("leftFootPos", "leftFootIK", "LF") + ", " +
           field("rightFootPos", "rightFootIK", "RF") + "}}]}]}";
  };
  std::string error;
  ASSERT_TRUE(Scene(R"({"objects": [)" + rider("PA", 0, "AnimatorIK") + ", " + rider("PB", 5, "Biker") + "]}", &error))
      << error;
  Frames(1);
  auto* a = GameObject::Find("PA/R")->GetComponent<Animator>();
  auto* b = GameObject::Find("PB/R")->GetComponent<Animator>();
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(GameObject::Find("PB/R")->GetComponent<Biker>()->isCrashed);
  for (const Vector3& move : {Vector3(0, 0.05f, -0.06f), Vector3(0.04f, -0.03f, 0.05f)}) {
    for (const char* t : {"LG", "RG", "LF", "RF"}) {
      for (const char* p : {"PA/", "PB/"}) {
        Transform* tt = GameObject::Find(std::string(p) + t)->transform();
        tt->SetLocalPosition(tt->localPosition() + move);
        tt->SetLocalRotation(Quaternion::Euler(10, 20, 0));
      }
    }
    Frames(1);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      const char* names[4] = {"LG", "RG", "LF", "RF"};
      const Vector3 ta = GameObject::Find(std::string("PA/") + names[k])->transform()->position();
      EXPECT_LT((a->GetBoneTransform(kEnds[k])->position() - ta).magnitude(), 1e-3f);
      // The same pose, five metres along.
      const Vector3 pb = b->GetBoneTransform(kEnds[k])->position() - Vector3(5, 0, 0);
      EXPECT_LT((a->GetBoneTransform(kEnds[k])->position() - pb).magnitude(), 1e-4f);
      EXPECT_LT(Quaternion::Angle(a->GetBoneTransform(kEnds[k])->rotation(), Quaternion::Euler(10, 20, 0)), 0.1f);
    }
  }
}

}  // namespace
}  // namespace wl::test
