// The count of heap allocations that AllocCounter.h keeps, for the other files of a binary that
// includes AllocCounter.h once.
#pragma once

#include <atomic>

namespace wl::alloc {
// Heap allocations made through operator new since the start of the run.
inline std::atomic<long long> count{0};
}  // namespace wl::alloc
