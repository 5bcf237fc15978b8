#include "platform/core/Object.h"

namespace wl {

namespace {
struct Registry {
  std::vector<uint32_t> generations{0};  // slot 0 is never used
  std::vector<uint8_t> alive{0};
  std::vector<uint32_t> freeSlots;
  int nextId = 1;
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

Object::Object() {
  Registry& r = Reg();
  if (!r.freeSlots.empty()) {
    slot_ = r.freeSlots.back();
    r.freeSlots.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(r.generations.size());
    r.generations.push_back(0);
    r.alive.push_back(0);
    // Every slot can come back to the free list at once: room for it is made here, when objects
    // are made, so that freeing them (mid-race too) allocates nothing.
    if (r.freeSlots.capacity() < r.generations.capacity()) r.freeSlots.reserve(r.generations.capacity());
  }
  generation_ = ++r.generations[slot_];
  r.alive[slot_] = 1;
  instanceId_ = r.nextId++;
}

Object::~Object() {
  Registry& r = Reg();
  r.alive[slot_] = 0;
  ++r.generations[slot_];
  r.freeSlots.push_back(slot_);
}

bool Object::IsAlive(uint32_t slot, uint32_t generation) {
  const Registry& r = Reg();
  return slot < r.generations.size() && r.generations[slot] == generation && r.alive[slot];
}

}  // namespace wl
