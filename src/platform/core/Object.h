// Engine objects with instance ids and liveness, and the handles that refer to them.
// A handle tests as absent once its target has been destroyed (after the end-of-frame flush).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wl {

class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Unique for the run; never reused.
  int GetInstanceID() const { return instanceId_; }
  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return generation_; }
  // True once Destroy was requested (the object still exists until the end of the frame).
  bool destroyRequested() const { return destroyRequested_; }

  static bool IsAlive(uint32_t slot, uint32_t generation);

 protected:
  friend class Engine;
  friend class GameObject;
  bool destroyRequested_ = false;

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
  int instanceId_ = 0;
};

// Weak reference to an Object-derived T. Never allocates; copying is trivial.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) {
    reset(o.get());
  }
  void reset(T* p = nullptr) {
    ptr_ = p;
    if (p) {
      slot_ = static_cast<const Object*>(p)->slot();
      gen_ = static_cast<const Object*>(p)->generation();
    } else {
      slot_ = gen_ = 0;
    }
  }
  T* get() const { return ptr_ && Object::IsAlive(slot_, gen_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  // The raw pointer even if destroyed, for identity only (never dereference).
  T* raw() const { return ptr_; }

 private:
  T* ptr_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

// Liveness test that also accepts raw pointers of objects known to be in the registry.
template <class T>
bool IsAlive(const Ref<T>& r) {
  return r.get() != nullptr;
}

}  // namespace wl
