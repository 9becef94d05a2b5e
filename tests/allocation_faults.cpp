#include "tests/allocation_faults.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<size_t> failing_size{0};
std::atomic<int64_t> spared_left{0};
std::atomic<int64_t> failed{0};
std::thread::id sparing_thread;  // the thread that armed the failures

}  // namespace

void fail_allocations_of(size_t bytes, int64_t spared) {
    sparing_thread = std::this_thread::get_id();
    spared_left.store(spared);
    failed.store(0);
    failing_size.store(bytes);
}

int64_t disarm_allocation_faults() {
    failing_size.store(0);
    return failed.load();
}

void* operator new(size_t bytes) {
    if (bytes != 0 && bytes == failing_size.load(std::memory_order_relaxed) &&
        std::this_thread::get_id() != sparing_thread && spared_left.fetch_sub(1) <= 0) {
        failed.fetch_add(1);
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(bytes == 0 ? 1 : bytes)) return memory;
    throw std::bad_alloc();
}

// The forms that do not throw allocate the same way, so that whatever
// frees their memory (the replaced delete below) matches them; the
// library's own would come from another allocator under the sanitizers.
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
    return std::malloc(bytes == 0 ? 1 : bytes);
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept {
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
