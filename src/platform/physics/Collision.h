// What a collision report carries: the other side, its tag, and the contact points.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/core/GameObject.h"

namespace wl {

class Rigidbody;

struct ContactPoint {
  Vector3 point;            // world position, midway between the two surfaces
  Vector3 normal;           // world normal pointing from the other collider towards this one
  float separation = 0.0f;  // negative while the surfaces overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// A fixed-capacity list so that reports never allocate.
struct ContactList {
  static constexpr int kCapacity = 8;
  std::array<ContactPoint, kCapacity> items{};
  int count = 0;

  int size() const { return count; }
  bool empty() const { return count == 0; }
  const ContactPoint& operator[](int i) const { return items[static_cast<size_t>(i)]; }
  const ContactPoint* begin() const { return items.data(); }
  const ContactPoint* end() const { return items.data() + count; }
  void push_back(const ContactPoint& c) {
    if (count < kCapacity) items[static_cast<size_t>(count++)] = c;
  }
  void clear() { count = 0; }
};

// Passed to Behaviour::OnCollisionEnter. Everything points at the other side of the contact;
// the pointers are valid for the duration of the call.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // its rigid body, or null for a static collider
  GameObject* gameObject = nullptr;  // the rigid body's object if it has one, else the collider's
  Transform* transform = nullptr;
  Vector3 relativeVelocity;  // this side's velocity minus the other's, before the contact
  Vector3 impulse;           // total impulse the solver applied to separate them
  ContactList contacts;

  // Tag of the other object (the course tags are compared against this).
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const { return tag() == t; }
  int contactCount() const { return contacts.size(); }
  const ContactPoint& GetContact(int i) const { return contacts[i]; }
};

}  // namespace wl
