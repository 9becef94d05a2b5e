#include "process/memory_spare.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Far more than one exception object and the runtime's bookkeeping for it.
constexpr std::size_t SPARE_BYTES = 16384;
// The main thread's stack grows as it is used, and under a limit on
// address space that the heap has used up it cannot grow: the program
// would crash at whatever call first needs a new page. The system maps some
// 128 KiB of it at the start, less than a run goes down (a puzzle file is
// read through a 64 KiB buffer below the run's own tables), so it is
// touched down to KEPT_STACK_BYTES at the start, where there is room for it
// and for the heap's first growth, and stays mapped. Touched a frame of
// STACK_FRAME_BYTES at a time.
constexpr std::size_t STACK_FRAME_BYTES = 65536;
constexpr std::size_t HEAP_START_BYTES = 262144;
constexpr std::size_t PAGE_BYTES = 4096;

std::atomic<void*> spare{nullptr};

// Called by operator new when the heap refuses it: threads that fail at
// once free the spare only once.
void give_back_spare_and_fail() {
    std::free(spare.exchange(nullptr));
    throw std::bad_alloc();
}

// Whether a limit on address space is set (`ulimit -v`), in `limit`.
bool address_space_limited(rlimit& limit) {
    return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// Whether the address space left under the limit holds `stack_bytes` of
// stack and the heap's start; read from /proc/self/statm (its first number: the
// pages mapped). True when it cannot be read.
bool room_under_limit(const rlimit& limit, std::size_t stack_bytes) {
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
    return used + stack_bytes + HEAP_START_BYTES <= limit.rlim_cur;
}

// How much of the stack to touch: KEPT_STACK_BYTES, or half the stack's own
// limit when that is less, so that the touching never meets that limit.
std::size_t stack_to_touch() {
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return KEPT_STACK_BYTES;
    return std::min<std::size_t>(KEPT_STACK_BYTES, limit.rlim_cur / 2);
}

// Touches a page in every 4 KiB of `frames` frames of STACK_FRAME_BYTES,
// one below the other. The read after the call keeps each frame alive
// below its caller (no tail call).
[[gnu::noinline]] void touch_stack(std::size_t frames) {
    volatile char room[STACK_FRAME_BYTES];
    for (std::size_t at = 0; at < STACK_FRAME_BYTES; at += PAGE_BYTES) room[at] = 0;
    if (frames > 1) touch_stack(frames - 1);
    (void)room[0];
}

}  // namespace

bool keep_memory_for_failure() {
    // Without a limit the stack grows as it always can: touching it would
    // only cost a small run its page faults (a third of a tiny run's).
    rlimit limit{};
    if (address_space_limited(limit)) {
        const std::size_t stack_bytes = stack_to_touch();
        if (!room_under_limit(limit, stack_bytes)) return false;
        touch_stack((stack_bytes + STACK_FRAME_BYTES - 1) / STACK_FRAME_BYTES);
    }
    void* block = std::malloc(SPARE_BYTES);
    if (block == nullptr) return false;
    std::free(spare.exchange(block));
    std::set_new_handler(give_back_spare_and_fail);
    return true;
}
