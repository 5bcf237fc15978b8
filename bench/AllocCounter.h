// Benchmarks count heap allocations with the tests' counter (include in one file per binary).
#pragma once

#include "support/AllocCounter.h"

namespace wl::bench {
inline std::atomic<long long>& gAllocations = wl::alloc::count;
}
