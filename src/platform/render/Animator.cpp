/*
 * Plays simple procedural motions on transforms and bends humanoid limbs toward IK goals. Enabled
 * animators sit in one shared list, and an engine system calls Evaluate on the active ones at each
 * Draw. Evaluate puts the bones back to rest, advances the state's time, picks a state from the
 * integer parameters, applies its motion and then runs IK, where OnAnimatorIK listeners set the
 * goals that SolveLimb reaches. Motions are computed from a stored rest pose and not from the last
 * frame, so errors don't add up. When IK is left out of a step, SolveSkippedIK can still run it
 * later.
 */
#include "platform/render/Animator.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"

namespace wl {

namespace {
// A function-local static is built on first use, so the list is there whatever the order of static
// initialisation.
std::vector<Animator*>& List() {
  static std::vector<Animator*> v;
  return v;
}

// Indexed by HumanBodyBones, so the names must follow the enum's order. The assertion below checks
// only the count; two swapped names would still compile.
const char* const kBoneNames[] = {"Hips",          "Spine",        "Chest",        "Neck",          "Head",
                                  "LeftUpperArm",  "LeftLowerArm", "LeftHand",     "RightUpperArm", "RightLowerArm",
                                  "RightHand",     "LeftUpperLeg", "LeftLowerLeg", "LeftFoot",      "RightUpperLeg",
                                  "RightLowerLeg", "RightFoot"};
static_assert(sizeof(kBoneNames) / sizeof(kBoneNames[0]) == static_cast<size_t>(HumanBodyBones::Count));

// Upper, lower and end bone of each IK goal, in AvatarIKGoal order.
constexpr HumanBodyBones kLimbs[4][3] = {
    {HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot},
    {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot},
    {HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand},
    {HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand},
};

// A bone of this animator's body: a rider with its own animator (on a display model that has
// one too) keeps its bones to itself, so the outer one never resets the rider's pose.
Transform* FindBone(const Animator* self, Transform* t, std::string_view name) {
  // Depth first: a child is tested before its own descendants and the first match wins, so
  // duplicate names resolve by hierarchy order. The starting transform itself is not tested.
  for (Transform* c : t->children()) {
    if (const auto* other = c->gameObject()->GetComponent<Animator>(); other && other != self) continue;
    if (c->gameObject()->name() == name) return c;
    if (Transform* f = FindBone(self, c, name)) return f;
  }
  return nullptr;
}

int GoalIndex(AvatarIKGoal g) {
  int i = static_cast<int>(g);
  // An out-of-range goal becomes index 0, so callers can index goals_ and kLimbs without a check
  // of their own.
  return i >= 0 && i < 4 ? i : 0;
}

// Runs every animator after the late updates and before the cameras (the renderer draws at 0).
class AnimationSystem : public EngineSystem {
 public:
  int order() const override { return -10; }
  void Draw() override {
    const float dt = Time::deltaTime();
    const bool ik = RenderSystem::Get().posesSeen();
    // Loops over a copy, because an OnAnimatorIK callback may enable or disable animators and so
    // change List(). An animator added meanwhile waits for the next Draw. The member vector keeps
    // its capacity between frames.
    batch_.assign(List().begin(), List().end());
    for (Animator* a : batch_)
      if (a->isActiveAndEnabled()) a->Evaluate(dt, ik);
  }

 private:
  std::vector<Animator*> batch_;
};

// The initialiser registers the system before it is needed by name anywhere; the static object
// outlives the call, so the pointer handed to the engine stays valid.
[[maybe_unused]] const bool kSystem = [] {
  static AnimationSystem s;
  Engine::Get().AddSystem(&s);
  return true;
}();
}  // namespace

const char* HumanBoneName(HumanBodyBones b) {
  int i = static_cast<int>(b);
  return i >= 0 && i < static_cast<int>(HumanBodyBones::Count) ? kBoneNames[i] : "";
}

WL_REGISTER_STRUCT(AnimatorState) {
  WL_FIELD(name);
  WL_FIELD(parameter);
  WL_FIELD(value);
  WL_FIELD(motion);
  WL_FIELD(target);
  WL_FIELD(amount);
  WL_FIELD(duration);
  WL_FIELD(loop);
}

WL_REGISTER_STRUCT(AnimatorLayer) {
  WL_FIELD(name);
  WL_FIELD(iKPass);
}

WL_REGISTER(Animator) {
  WL_FIELD(states);
  WL_FIELD(layers);
  WL_FIELD(speed);
  WL_METHOD(Restart);
}

// ---- Registry ----------------------------------------------------------------------------------

// A lid that first opens mid-race finds room for its target and rest pose already made.
void Animator::Prepare() {
  stateTargets_.reserve(states.size());
  rests_.reserve(states.size() + 1);
}

void Animator::OnEnable() {
  // The flag keeps an animator in the list once, and lets both OnDisable and the destructor call
  // Unregister in either order.
  if (registered_) return;
  registered_ = true;
  List().push_back(this);
}
void Animator::OnDisable() { Unregister(); }
Animator::~Animator() { Unregister(); }
void Animator::Unregister() {
  if (!registered_) return;
  registered_ = false;
  std::erase(List(), this);
}
const std::vector<Animator*>& Animator::all() { return List(); }

// ---- Parameters and states ---------------------------------------------------------------------

void Animator::SetInteger(std::string_view name, int value) {
  for (auto& [n, v] : params_)
    if (n == name) {
      v = value;
      return;
    }
  params_.emplace_back(std::string(name), value);
}

int Animator::GetInteger(std::string_view name) const {
  for (auto& [n, v] : params_)
    if (n == name) return v;
  // An unset parameter reads as 0, so a state that waits for value 0 matches before anyone has set
  // it.
  return 0;
}

const std::string& Animator::currentStateName() const {
  static const std::string none;
  return current_ >= 0 && current_ < static_cast<int>(states.size()) ? states[current_].name : none;
}

// The first state whose parameter has its value wins. A state without a parameter is only the
// fallback, even when listed earlier: with an unconditional state 0 and a state 1 wanting 1, value
// 1 gives 1 and any other value gives 0. Returns -1 when nothing fits.
int Animator::SelectByParameters() const {
  int fallback = -1;
  for (size_t i = 0; i < states.size(); ++i) {
    const AnimatorState& s = states[i];
    if (s.parameter.empty()) {
      if (fallback < 0) fallback = static_cast<int>(i);
    } else if (GetInteger(s.parameter) == s.value) {
      return static_cast<int>(i);
    }
  }
  return fallback;
}

// An empty name replays the current state, or the one the parameters choose if there is none. Of
// states sharing a name, the last is taken. normalizedTime is a fraction of the duration: 0.5 of a
// 2 second state starts at 1 second. The motion is applied at once, without waiting for the next
// Evaluate.
void Animator::Play(std::string_view state, int /*layer*/, float normalizedTime) {
  int target = current_;
  if (!state.empty()) {
    target = -1;
    for (size_t i = 0; i < states.size(); ++i)
      if (states[i].name == state) target = static_cast<int>(i);
    if (target < 0) {
      Debug::LogWarning("Animator.Play: no state named " + std::string(state) + " on " + gameObject()->name());
      return;
    }
  } else if (target < 0) {
    target = SelectByParameters();
    selected_ = target;
  }
  if (target < 0) return;
  Enter(target, Mathf::Clamp01(normalizedTime) * states[target].duration);
  ApplyMotion();
}

// s must be a valid index. An empty path means the animator's own transform. A target that is gone
// or was not found is looked up again on each call, and a change in the number of states drops the
// whole cache.
Transform* Animator::StateTarget(int s) {
  if (stateTargets_.size() != states.size()) stateTargets_.assign(states.size(), Ref<Transform>());
  Transform* t = stateTargets_[s].get();
  if (!t) {
    const std::string& path = states[s].target;
    t = path.empty() ? transform() : transform()->Find(path);
    stateTargets_[s] = t;
  }
  return t;
}

// The first call for a transform records its pose, so it must come before any motion writes to it.
// States sharing a target share that one record. The pointer is good only until another call adds
// an entry, which may move the vector's storage.
Animator::Rest* Animator::RestOf(Transform* t) {
  for (Rest& r : rests_)
    if (r.t.get() == t) return &r;
  rests_.push_back({Ref<Transform>(t), t->localPosition(), t->localScale(), t->localRotation()});
  return &rests_.back();
}

void Animator::Enter(int state, float time) {
  // The state being left gives back the channel it animated.
  if (current_ >= 0 && current_ < static_cast<int>(states.size()) && current_ != state) {
    if (Transform* t = StateTarget(current_)) {
      Rest* r = RestOf(t);
      // Only the channel this motion wrote is restored; the target's other channels may be driven
      // by something else.
      switch (states[current_].motion) {
        case AnimationMotion::Pulse: t->SetLocalScale(r->scale); break;
        case AnimationMotion::Bob:
        case AnimationMotion::Hop: t->SetLocalPosition(r->position); break;
        case AnimationMotion::Spin:
        case AnimationMotion::Swing: t->SetLocalRotation(r->rotation); break;
        case AnimationMotion::None: break;
      }
    }
  }
  current_ = state;
  time_ = time;
}

void Animator::ApplyMotion() {
  if (current_ < 0 || current_ >= static_cast<int>(states.size())) return;
  const AnimatorState& s = states[current_];
  if (s.motion == AnimationMotion::None) return;
  Transform* t = StateTarget(current_);
  if (!t) return;
  Rest* r = RestOf(t);
  const float d = s.duration > 1e-4f ? s.duration : 1e-4f;
  // With a duration of 2 and a time of 5, a loop gives 1 (phase 0.5), while a single run stays at
  // 2 (phase 1). The sine motions are back at rest at phase 1, so a finished single run leaves its
  // target there.
  const float tt = s.loop ? std::fmod(time_, d) : std::min(time_, d);
  const float phase = tt / d;
  switch (s.motion) {
    // One swell per duration: an amount.x of 0.2 peaks at 1.2 times the rest scale at phase 0.5.
    case AnimationMotion::Pulse: t->SetLocalScale(r->scale * (1.0f + s.amount.x * std::sin(Mathf::PI * phase))); break;
    case AnimationMotion::Bob: t->SetLocalPosition(r->position + s.amount * std::sin(2.0f * Mathf::PI * phase)); break;
    case AnimationMotion::Hop:
      t->SetLocalPosition(r->position + s.amount * std::fabs(std::sin(Mathf::PI * phase)));
      break;
    case AnimationMotion::Spin:
      // Degrees per second over the whole time in the state (a loop keeps turning).
      t->SetLocalRotation(r->rotation * Quaternion::Euler(s.amount * time_));
      break;
    case AnimationMotion::Swing:
      t->SetLocalRotation(r->rotation * Quaternion::Euler(s.amount * std::sin(2.0f * Mathf::PI * phase)));
      break;
    case AnimationMotion::None: break;
  }
}

// ---- Bones and IK ------------------------------------------------------------------------------

void Animator::BindBones() const {
  // Whatever pose the bones have now becomes the rest pose that Evaluate returns to, so binding
  // belongs before IK has bent them.
  bound_ = true;
  boneRest_.clear();
  for (int i = 0; i < static_cast<int>(HumanBodyBones::Count); ++i) {
    Transform* t = FindBone(this, transform(), kBoneNames[i]);
    bones_[i] = t;
    if (t) boneRest_.push_back({Ref<Transform>(t), t->localPosition(), t->localScale(), t->localRotation()});
  }
}

// Needs the twelve limb bones only; hips, spine, chest, neck and head may be absent.
bool Animator::isHuman() const {
  if (!bound_) BindBones();
  for (auto& limb : kLimbs)
    for (HumanBodyBones b : limb)
      if (!bones_[static_cast<int>(b)]) return false;
  return true;
}

Transform* Animator::GetBoneTransform(HumanBodyBones b) const {
  if (!bound_) BindBones();
  int i = static_cast<int>(b);
  return i >= 0 && i < static_cast<int>(HumanBodyBones::Count) ? bones_[i].get() : nullptr;
}

void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) { goals_[GoalIndex(g)].positionWeight = Mathf::Clamp01(w); }
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) { goals_[GoalIndex(g)].rotationWeight = Mathf::Clamp01(w); }
void Animator::SetIKPosition(AvatarIKGoal g, const Vector3& p) { goals_[GoalIndex(g)].position = p; }
void Animator::SetIKRotation(AvatarIKGoal g, const Quaternion& q) { goals_[GoalIndex(g)].rotation = q; }
float Animator::GetIKPositionWeight(AvatarIKGoal g) const { return goals_[GoalIndex(g)].positionWeight; }
float Animator::GetIKRotationWeight(AvatarIKGoal g) const { return goals_[GoalIndex(g)].rotationWeight; }
Vector3 Animator::GetIKPosition(AvatarIKGoal g) const { return goals_[GoalIndex(g)].position; }
Quaternion Animator::GetIKRotation(AvatarIKGoal g) const { return goals_[GoalIndex(g)].rotation; }

// Two-bone solve: bend the middle joint until the end is at the right distance from the root, then
// swing the whole limb toward the target. Both weights blend from the present pose, so 0.5 goes
// halfway.
void Animator::SolveLimb(AvatarIKGoal goal) {
  const Goal& g = goals_[GoalIndex(goal)];
  const auto& limb = kLimbs[GoalIndex(goal)];
  Transform* upper = bones_[static_cast<int>(limb[0])].get();
  Transform* lower = bones_[static_cast<int>(limb[1])].get();
  Transform* end = bones_[static_cast<int>(limb[2])].get();
  if (!upper || !lower || !end) return;
  if (g.positionWeight > 0) {
    Vector3 a = upper->position(), b = lower->position(), c = end->position();
    Vector3 target = Vector3::LerpUnclamped(c, g.position, g.positionWeight);
    float l1 = (b - a).magnitude(), l2 = (c - b).magnitude();
    if (l1 > 1e-5f && l2 > 1e-5f) {
      // Bend in the limb's current plane; a straight limb bends about the body's right axis.
      Vector3 axis = Vector3::Cross(b - a, c - b);
      if (axis.sqrMagnitude() < 1e-10f) axis = transform()->right();
      axis = axis.normalized();
      // Keeps the distance within what the two bones can form: lengths 0.5 and 0.4 allow 0.1001 to
      // 0.8999. A target out of reach leaves the limb almost straight, pointing at it.
      float dist = Mathf::Clamp((target - a).magnitude(), std::fabs(l1 - l2) + 1e-4f, l1 + l2 - 1e-4f);
      // cur is the joint's present inner angle; want comes from the law of cosines. With both
      // lengths 1 and a distance of 1.414, want is 90 degrees, so a straight limb (180) turns by
      // 90.
      float cur = std::acos(Mathf::Clamp(Vector3::Dot((a - b).normalized(), (c - b).normalized()), -1.0f, 1.0f));
      float want = std::acos(Mathf::Clamp((l1 * l1 + l2 * l2 - dist * dist) / (2 * l1 * l2), -1.0f, 1.0f));
      // Turning the lower bone about axis by +x opens the angle between the bones' directions,
      // which closes the joint's inner angle by x.
      lower->SetRotation(Quaternion::AngleAxis((cur - want) * Mathf::Rad2Deg, axis) * lower->rotation());
      // The end's position is read again because turning the lower bone has moved it.
      Vector3 from = end->position() - a, to = target - a;
      if (from.sqrMagnitude() > 1e-10f && to.sqrMagnitude() > 1e-10f)
        upper->SetRotation(Quaternion::FromToRotation(from, to) * upper->rotation());
    }
  }
  // Comes last, since turning the upper and lower bones carries the end bone along.
  if (g.rotationWeight > 0) end->SetRotation(Quaternion::Slerp(end->rotation(), g.rotation, g.rotationWeight));
}

// Weights start at zero on each run, so a goal holds only if a listener sets it again in
// OnAnimatorIK. They are not cleared between layers: a later IK layer solves again with the goals
// the earlier one left.
void Animator::RunIK() {
  if (!isHuman()) return;
  for (Goal& g : goals_) g.positionWeight = g.rotationWeight = 0;
  for (size_t layer = 0; layer < layers.size(); ++layer) {
    if (!layers[layer].iKPass) continue;
    // Listeners are gathered first, so a callback that adds or removes components does not disturb
    // the walk over them.
    ikListeners_.clear();
    for (auto& c : gameObject()->components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b != this && b->isActiveAndEnabled())
        ikListeners_.push_back(b);
    for (Behaviour* b : ikListeners_) {
      try {
        b->OnAnimatorIK(static_cast<int>(layer));
      } catch (const std::exception& e) {
        Debug::LogError(b->GetType().name() + ".OnAnimatorIK failed: " + e.what());
      }
    }
    for (int g = 0; g < 4; ++g) SolveLimb(static_cast<AvatarIKGoal>(g));
  }
}

void Animator::Evaluate(float dt, bool solveIK) {
  // Bones are looked up again at the first step (a rig may have been built since an early
  // query) and whenever the hips went away.
  if (!evaluated_ || !bound_ || (bones_[0].raw() && !bones_[0])) BindBones();
  evaluated_ = true;
  // Each frame starts from the rest pose, so IK never builds up over frames.
  for (Rest& r : boneRest_)
    if (Transform* t = r.t.get()) t->SetLocalRotation(r.rotation);
  time_ += dt * speed;
  int sel = SelectByParameters();
  // Only a change in the parameters' choice switches state. A state started by name through Play
  // therefore keeps running while that choice stays the same.
  if (sel != selected_) {
    selected_ = sel;
    if (sel >= 0 && sel != current_) Enter(sel, 0.0f);
  }
  // Motion comes before IK, because SolveLimb measures the bones where the motion has left them.
  ApplyMotion();
  ikSkipped_ = !solveIK;
  if (solveIK) RunIK();
}

// Catches up on IK for animators whose last Evaluate left it out, without advancing time. The flag
// is cleared first, so a second call does nothing until another step skips IK.
void Animator::SolveSkippedIK() {
  for (Animator* a : List())
    if (a->ikSkipped_ && a->isActiveAndEnabled()) {
      a->ikSkipped_ = false;
      a->RunIK();
    }
}

}  // namespace wl
