// Animators: integer parameters that choose among simple procedural motions, restart from the
// beginning, and a humanoid inverse-kinematics pass with per-limb goals (two-bone IK).
// Animators run every frame after the late updates and before the cameras render, so a limb
// follows a goal moved earlier in the same frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"

namespace wl {

enum class AvatarIKGoal : int { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

enum class HumanBodyBones : int {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  Count
};
// The object name a bone is found by under the animator ("LeftUpperArm", ...).
const char* HumanBoneName(HumanBodyBones b);

// What a state does to its target over one cycle of `duration` seconds.
enum class AnimationMotion : int {
  None,   // holds the rest pose
  Pulse,  // scale grows by amount.x and back (a pop)
  Bob,    // position moves by amount x sin
  Hop,    // position moves by amount x |sin| (jumps)
  Spin,   // rotates by amount degrees per second
  Swing,  // rotates by amount degrees x sin
};

struct AnimatorState {
  WL_STRUCT(AnimatorState)
  std::string name;
  std::string parameter;  // empty: the default state
  int value = 0;          // chosen while the integer parameter equals this
  AnimationMotion motion = AnimationMotion::None;
  std::string target;  // path of the child that moves; empty: the animator's own object
  Vector3 amount;
  float duration = 1.0f;
  bool loop = true;
};

struct AnimatorLayer {
  WL_STRUCT(AnimatorLayer)
  std::string name = "Base Layer";
  bool iKPass = false;
};

class Animator : public Behaviour {
 public:
  WL_COMPONENT(Animator, Behaviour)
  std::vector<AnimatorState> states;
  std::vector<AnimatorLayer> layers{AnimatorLayer{}};
  float speed = 1.0f;

  void Prepare() override;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;

  // Jumps to a state by name (empty: the current one) at a fraction of its length.
  // Play() restarts the current state from the beginning.
  void Play(std::string_view state = {}, int layer = -1, float normalizedTime = 0.0f);
  void Restart() { Play(); }
  // The state playing, or -1 when no state applies.
  int currentState() const { return current_; }
  const std::string& currentStateName() const;
  float stateTime() const { return time_; }

  // Inverse kinematics goals. Weights go back to 0 every frame: set them in OnAnimatorIK.
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  void SetIKPosition(AvatarIKGoal goal, const Vector3& position);
  void SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation);
  float GetIKPositionWeight(AvatarIKGoal goal) const;
  float GetIKRotationWeight(AvatarIKGoal goal) const;
  Vector3 GetIKPosition(AvatarIKGoal goal) const;
  Quaternion GetIKRotation(AvatarIKGoal goal) const;

  // A humanoid has every limb bone (upper, lower, end of both arms and legs) under it.
  bool isHuman() const;
  Transform* GetBoneTransform(HumanBodyBones bone) const;

  // One animation step: states, motions, then the IK pass. Run by the engine every frame; the
  // IK pass only when something looks at the poses (each frame starts from the rest pose, so a
  // skipped pass leaves nothing behind).
  void Evaluate(float dt, bool solveIK = true);
  // Solves the IK passes the last step skipped (a screenshot taken between frames needs them).
  static void SolveSkippedIK();

  static const std::vector<Animator*>& all();
  void OnEnable() override;
  void OnDisable() override;
  ~Animator() override;

 private:
  struct Rest {
    Ref<Transform> t;
    Vector3 position, scale;
    Quaternion rotation;
  };
  struct Goal {
    Vector3 position;
    Quaternion rotation;
    float positionWeight = 0, rotationWeight = 0;
  };
  void Unregister();
  void BindBones() const;
  int SelectByParameters() const;
  void Enter(int state, float time);
  void ApplyMotion();
  void RunIK();
  void SolveLimb(AvatarIKGoal goal);
  Transform* StateTarget(int state);
  Rest* RestOf(Transform* t);

  std::vector<std::pair<std::string, int>> params_;
  std::vector<Rest> rests_;
  std::vector<Ref<Transform>> stateTargets_;
  std::vector<Behaviour*> ikListeners_;
  mutable Ref<Transform> bones_[static_cast<int>(HumanBodyBones::Count)];
  mutable std::vector<Rest> boneRest_;
  Goal goals_[4];
  int current_ = -1;
  int selected_ = -2;  // state the parameters chose last frame (-2: not evaluated yet)
  float time_ = 0;
  mutable bool bound_ = false;
  bool evaluated_ = false;
  bool ikSkipped_ = false;
  bool registered_ = false;
};

}  // namespace wl
