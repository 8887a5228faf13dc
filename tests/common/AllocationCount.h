#pragma once
// Counts heap allocations while gCounting is set. A test executable that
// includes this links AllocationCount.cpp, which replaces the global operator
// new and, outside AddressSanitizer (which owns malloc itself), malloc and
// friends, so that allocations inside libraries count too. Not under
// ThreadSanitizer, whose runtime owns malloc.

#include <atomic>

extern std::atomic<bool> gCounting;
extern std::atomic<long> gAllocations;
