// The listeners of a rewards component's claim event, by handle.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace wl {

class ClaimListeners {
 public:
  int Add(std::function<void(int)> f) {
    const int h = next_++;
    list_.emplace_back(h, std::move(f));
    return h;
  }
  void Remove(int handle) {
    std::erase_if(list_, [handle](const auto& p) { return p.first == handle; });
  }
  // Calls each listener with the claimed value; a listener may add or remove listeners.
  void Notify(int value) const {
    for (auto& [h, f] : std::vector(list_)) f(value);
  }

 private:
  std::vector<std::pair<int, std::function<void(int)>>> list_;
  int next_ = 1;
};

}  // namespace wl
