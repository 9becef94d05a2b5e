#include "process/memory_spare.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Far more than one exception object and the runtime's bookkeeping for it.
constexpr std::size_t SPARE_BYTES = 16384;
// The main thread's stack grows as it is used, and under a limit on
// address space that the heap has used up it cannot grow: the program
// would crash at whatever call first needs a new page (the dynamic
// linker's first call of a library function takes a few KiB). So much of
// it is touched at the start, where there is room for it and for the
// heap's first growth, and stays mapped.
constexpr std::size_t STACK_BYTES = 65536;
constexpr std::size_t HEAP_START_BYTES = 262144;
constexpr std::size_t PAGE_BYTES = 4096;

std::atomic<void*> spare{nullptr};

// Called by operator new when the heap refuses it: threads that fail at
// once free the spare only once.
void give_back_spare_and_fail() {
    std::free(spare.exchange(nullptr));
    throw std::bad_alloc();
}

// Whether the address space left under the limit holds the stack's room
// and the heap's start; read from /proc/self/statm (its first number: the
// pages mapped). True when there is no limit or it cannot be read.
bool room_under_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    char text[64] = {};
    const ssize_t got = read(fd, text, sizeof(text) - 1);
    close(fd);
    if (got <= 0) return true;
    std::size_t pages = 0;
    for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + static_cast<std::size_t>(text[i] - '0');
    const std::size_t used = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return used + STACK_BYTES + HEAP_START_BYTES <= limit.rlim_cur;
}

[[gnu::noinline]] void touch_stack() {
    volatile char room[STACK_BYTES];
    for (std::size_t at = 0; at < STACK_BYTES; at += PAGE_BYTES) room[at] = 0;
    (void)room[0];
}

}  // namespace

bool keep_memory_for_failure() {
    if (!room_under_limit()) return false;
    touch_stack();
    void* block = std::malloc(SPARE_BYTES);
    if (block == nullptr) return false;
    std::free(spare.exchange(block));
    std::set_new_handler(give_back_spare_and_fail);
    return true;
}
