// One kind of event and its listeners, in the order they subscribed: the observer every part of
// the game uses (the race events, the rewards' claim events). Listeners are plain function
// pointers in fixed slots, so subscribing and notifying never allocate.
#pragma once

#include <array>
#include <cstddef>

namespace wl {

template <typename Event, std::size_t Capacity = 8>
class Signal {
 public:
  using Handler = void (*)(void* listener, const Event& event);

  // False when every slot is taken; the listener then hears nothing.
  bool Subscribe(void* listener, Handler handler) {
    if (count_ == Capacity || !handler) return false;
    slots_[count_++] = Slot{listener, handler};
    return true;
  }
  // A member function of a listener object: Subscribe<&Hud::OnCoins>(&hud).
  template <auto Method, typename Listener>
  bool Subscribe(Listener* listener) {
    return Subscribe(listener, [](void* l, const Event& e) { (static_cast<Listener*>(l)->*Method)(e); });
  }
  // Drops every subscription of a listener.
  void Unsubscribe(const void* listener) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i)
      if (slots_[i].listener != listener) slots_[kept++] = slots_[i];
    count_ = kept;
  }
  // Everyone subscribed when it starts hears it: a listener may subscribe or leave from inside,
  // and that counts from the next notification.
  void Notify(const Event& event) const {
    const std::array<Slot, Capacity> slots = slots_;
    const std::size_t count = count_;
    for (std::size_t i = 0; i < count; ++i) slots[i].handler(slots[i].listener, event);
  }
  std::size_t size() const { return count_; }

 private:
  struct Slot {
    void* listener = nullptr;
    Handler handler = nullptr;
  };
  std::array<Slot, Capacity> slots_{};
  std::size_t count_ = 0;
};

}  // namespace wl
