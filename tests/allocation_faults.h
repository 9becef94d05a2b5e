// Allocations made to fail on purpose, for the tests of what the program does
// when memory runs out on some thread. This test program replaces the global
// operator new; unarmed, it allocates as the usual one does.
#pragma once

#include <cstddef>
#include <cstdint>

// Every allocation of exactly `bytes` bytes on a thread other than the
// calling one, after the first `spared` of them, throws std::bad_alloc until
// disarm_allocation_faults.
void fail_allocations_of(size_t bytes, int64_t spared);

// Ends the failures; the number of allocations that were made to fail.
int64_t disarm_allocation_faults();
