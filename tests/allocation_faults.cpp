/*
 * Serves the global operator new and delete from malloc and free, and makes chosen allocations
 * fail between arming and disarming. Each request compares its size with the armed one; matches on
 * other threads first use up the spared count, then throw and are counted.
 */
#include "tests/allocation_faults.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<size_t> failing_size{0};
std::atomic<int64_t> spared_left{0};
std::atomic<int64_t> failed{0};
// Not atomic, so arm before starting the threads that are to fail.
std::thread::id sparing_thread;  // the thread that armed the failures

}  // namespace

void fail_allocations_of(size_t bytes, int64_t spared) {
    sparing_thread = std::this_thread::get_id();
    spared_left.store(spared);
    failed.store(0);
    // Stored last: a nonzero size arms the check, and the counters must be reset by then.
    failing_size.store(bytes);
}

int64_t disarm_allocation_faults() {
    failing_size.store(0);
    return failed.load();
}

namespace {

void* allocate(size_t bytes) {
    // Only a match in size and thread lowers the count: with 2 spared, fetch_sub yields 2, 1, 0,
    // so the third match fails.
    if (bytes != 0 && bytes == failing_size.load(std::memory_order_relaxed) &&
        std::this_thread::get_id() != sparing_thread && spared_left.fetch_sub(1) <= 0) {
        failed.fetch_add(1);
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for exhausted memory.
    if (void* memory = std::malloc(bytes == 0 ? 1 : bytes)) return memory;
    throw std::bad_alloc();
}

// Turns the exception into null, as one escaping a noexcept operator would terminate the program.
void* allocate_or_null(size_t bytes) noexcept {
    try {
        return allocate(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// Every form but the aligned ones, so that all that one allocates the other
// frees (a sanitizer's own operator new would not match this delete).
void* operator new(size_t bytes) { return allocate(bytes); }
void* operator new[](size_t bytes) { return allocate(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return allocate_or_null(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return allocate_or_null(bytes); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
