// Contacts: which collider pairs touch after a step, and the trigger and collision events
// that follow from the differences.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/Guarded.h"

namespace wl::physics_detail {

namespace {

// Puts the smaller id in the upper half, so the order of the two doesn't matter: (3, 7) and (7, 3)
// both give 3 << 32 | 7.
uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (static_cast<uint64_t>(a) << 32) | b : (static_cast<uint64_t>(b) << 32) | a;
}

// Lists the behaviours on the collider's object, then those on its body's object if that is
// another one; the test keeps a behaviour from being called twice. Working from a list lets a
// handler change the object's components while events go out.
void CollectReceivers(Collider* c, Rigidbody* rb, std::vector<Ref<Behaviour>>& out) {
  out.clear();
  auto add = [&](GameObject* go) {
    for (auto& comp : go->components())
      if (auto* b = dynamic_cast<Behaviour*>(comp.get())) out.emplace_back(b);
  };
  add(c->gameObject());
  if (rb && rb->gameObject() != c->gameObject()) add(rb->gameObject());
}

// Comparator for lower_bound, which requires the pair lists to be sorted by key.
bool KeyLess(const auto& p, uint64_t k) { return p.key < k; }

}  // namespace

// Reads which collider pairs touch after the step and turns the differences into events.
void World::CollectContacts() {
  touching_.clear();
  // Looks in the last step's list, which also holds pairs that were kept through one missed step.
  // It is valid until the swap at the end.
  auto wasTouching = [this](uint64_t key) {
    auto it = std::lower_bound(previous_.begin(), previous_.end(), key, KeyLess<Pair>);
    return it != previous_.end() && it->key == key;
  };
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int nc = m->getNumContacts();
    if (nc == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int j = 0; j < nc; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // For a body the index picks the solid part that was hit, so one manifold between two bodies
      // can yield several collider pairs.
      ColliderRec* c0 = Resolve(o0, pt.m_index0);
      ColliderRec* c1 = Resolve(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const uint64_t key = PairKey(c0->id, c1->id);
      // Entering needs real overlap, or a push from the solver: a fast body's sweep stops it just
      // short of what it would have passed through, and that is a hit too. A pair already touching
      // stays so while Bullet keeps a point, which stops resting contacts from flickering.
      if (pt.getDistance() > 0 && !(pt.getAppliedImpulse() > 0) && !wasTouching(key)) continue;
      Contact* t = nullptr;
      // Searched from the back because neighbouring points mostly belong to the pair added last.
      for (auto it = touching_.rbegin(); it != touching_.rend(); ++it)
        if (it->pair.key == key) {
          t = &*it;
          break;
        }
      if (!t) {
        touching_.emplace_back();
        t = &touching_.back();
        t->pair = {key, c0, c1, c0->trigger || c1->trigger};
        t->contacts.clear();
        t->impulse = {};
      }
      // The first point seen fixes which collider is a and which is b. Another manifold may hold
      // the same two the other way round; flipping keeps normals pointing from b to a, so the
      // impulses add up instead of cancelling.
      const bool flip = t->pair.a != c0;
      Vector3 normal = FromBt(pt.m_normalWorldOnB);  // from body1 towards body0
      if (flip) normal = -normal;
      ContactPoint cp;
      cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      cp.normal = normal;
      cp.separation = pt.getDistance();
      t->contacts.push_back(cp);
      t->impulse += normal * pt.getAppliedImpulse();
    }
  }
  current_.clear();
  for (const Contact& t : touching_) current_.push_back(t.pair);
  std::sort(current_.begin(), current_.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
  // A pair that loses every point for a single step is still touching: Bullet rebuilds some
  // contacts from scratch, and a rolling ball would otherwise re-enter the floor every second.
  const size_t found = current_.size();
  for (const Pair& p : previous_) {
    auto it = std::lower_bound(current_.begin(), current_.begin() + static_cast<long>(found), p.key, KeyLess<Pair>);
    if (it != current_.begin() + static_cast<long>(found) && it->key == p.key) continue;
    // Touching in step 1 and gone in step 2, a pair is kept with missed = 1; gone again in step 3,
    // it is dropped and a trigger reports its exit.
    if (p.missed > 0) continue;
    Pair kept = p;
    kept.missed = 1;
    current_.push_back(kept);
  }
  std::sort(current_.begin(), current_.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });

  // Taken before the step, because by now the solver has already changed the velocities of the
  // impact. A static collider counts as still.
  auto velocityOf = [](const ColliderRec* r) { return r->body ? r->body->preVelocity : Vector3{}; };
  for (const Contact& t : touching_) {
    if (wasTouching(t.pair.key)) continue;
    Event& e = events_.emplace_back();
    e.kind = t.pair.trigger ? Event::TriggerEnter : Event::CollisionEnter;
    e.a = t.pair.a->owner;
    e.b = t.pair.b->owner;
    e.ra = t.pair.a->body ? t.pair.a->body->owner : nullptr;
    e.rb = t.pair.b->body ? t.pair.b->body->owner : nullptr;
    e.contacts = t.contacts;
    e.relativeVelocity = velocityOf(t.pair.a) - velocityOf(t.pair.b);
    e.impulse = t.impulse;
  }
  // Trigger pairs that stopped touching (for two steps).
  for (const Pair& p : previous_) {
    auto it = std::lower_bound(current_.begin(), current_.end(), p.key, KeyLess<Pair>);
    if (it != current_.end() && it->key == p.key) continue;
    // Solid pairs part without an event.
    if (!p.trigger) continue;
    Event& e = events_.emplace_back();
    e.kind = Event::TriggerExit;
    e.a = p.a->owner;
    e.b = p.b->owner;
    e.contacts.clear();
  }
  // This step's sorted list becomes the reference for the next one, and the old buffer is reused.
  previous_.swap(current_);
}

void World::DispatchPhysicsEvents() {
  for (size_t i = 0; i < events_.size(); ++i) {
    Event& e = events_[i];
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    // Time passes between collecting and dispatching, and an earlier handler may have removed or
    // disabled a collider. The event is then dropped for both sides, exits included.
    if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
    CollectReceivers(a, e.ra.get(), receiversA_);
    CollectReceivers(b, e.rb.get(), receiversB_);
    switch (e.kind) {
      case Event::TriggerEnter:
      case Event::TriggerExit: {
        const bool enter = e.kind == Event::TriggerEnter;
        for (auto& r : receiversA_)
          if (Behaviour* h = r.get(); h && h->isActiveAndEnabled())
            Guarded(h, enter ? "OnTriggerEnter" : "OnTriggerExit", [&] {
              if (enter)
                h->OnTriggerEnter(b);
              else
                h->OnTriggerExit(b);
            });
        for (auto& r : receiversB_)
          if (Behaviour* h = r.get(); h && h->isActiveAndEnabled())
            Guarded(h, enter ? "OnTriggerEnter" : "OnTriggerExit", [&] {
              if (enter)
                h->OnTriggerEnter(a);
              else
                h->OnTriggerExit(a);
            });
        break;
      }
      case Event::CollisionEnter: {
        for (int side = 0; side < 2; ++side) {
          Collider* self = side == 0 ? a : b;
          Collider* other = side == 0 ? b : a;
          Rigidbody* otherBody = side == 0 ? e.rb.get() : e.ra.get();
          // Events are stored from a's point of view. If a falls at (0, -4, 0) onto a static b, a
          // is told (0, -4, 0) and b (0, 4, 0); impulse and normals turn the same way.
          const float sign = side == 0 ? 1.0f : -1.0f;
          // One reused object, refilled for each side, so its contents last no longer than the
          // handlers' calls.
          collision_.collider = other;
          collision_.rigidbody = otherBody;
          collision_.gameObject = otherBody ? otherBody->gameObject() : other->gameObject();
          collision_.transform = collision_.gameObject->transform();
          collision_.relativeVelocity = e.relativeVelocity * sign;
          collision_.impulse = e.impulse * sign;
          collision_.contacts.clear();
          for (const ContactPoint& cp : e.contacts) {
            ContactPoint c = cp;
            c.normal = cp.normal * sign;
            c.thisCollider = self;
            c.otherCollider = other;
            collision_.contacts.push_back(c);
          }
          for (auto& r : side == 0 ? receiversA_ : receiversB_)
            if (Behaviour* h = r.get(); h && h->isActiveAndEnabled())
              Guarded(h, "OnCollisionEnter", [&] { h->OnCollisionEnter(collision_); });
        }
        break;
      }
    }
  }
  events_.clear();
}

}  // namespace wl::physics_detail
