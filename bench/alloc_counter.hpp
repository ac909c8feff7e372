#pragma once
// The benchmark binary's heap counter: every C++ allocation goes through the
// replaced global operator new (alloc_counter.cpp) and counts here.
#include <cstdint>

namespace bench {

// Allocations since the process started.
std::int64_t allocations();

}  // namespace bench
