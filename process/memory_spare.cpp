#include "process/memory_spare.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Far more than one exception object and the runtime's bookkeeping for it.
constexpr std::size_t SPARE_BYTES = 16384;

std::atomic<void*> spare{nullptr};

// Called by operator new when the heap refuses it: threads that fail at
// once free the spare only once.
void give_back_spare_and_fail() {
    std::free(spare.exchange(nullptr));
    throw std::bad_alloc();
}

}  // namespace

bool keep_memory_for_failure() {
    void* block = std::malloc(SPARE_BYTES);
    if (block == nullptr) return false;
    std::free(spare.exchange(block));
    std::set_new_handler(give_back_spare_and_fail);
    return true;
}
