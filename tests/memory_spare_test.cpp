// The main thread's stack under a limit on address space: once a program
// has kept its memory for failure, a call as deep as most of
// KEPT_STACK_BYTES needs no more address space, even when the heap and
// mappings have taken all the limit leaves. A stack that still had to grow
// then crashed the program (SIGSEGV) instead of letting it say that it is
// out of memory.
#include "process/memory_spare.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

constexpr std::size_t FRAME_BYTES = 16384;
constexpr std::size_t PAGE_BYTES = 4096;

// The address space mapped now: /proc/self/statm's first number, in pages.
std::size_t mapped_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Goes `frames` frames of FRAME_BYTES down the stack, writing a byte in
// every page of each.
[[gnu::noinline]] int go_down(std::size_t frames) {
    volatile char frame[FRAME_BYTES];
    for (std::size_t at = 0; at < FRAME_BYTES; at += PAGE_BYTES) frame[at] = static_cast<char>(frames);
    const int below = frames > 1 ? go_down(frames - 1) : 0;
    return below + frame[0];
}

// Takes address space until none is left: mappings large and small, then
// the heap's last blocks. Nothing is touched, nothing given back.
void use_up_address_space() {
    for (std::size_t size = std::size_t{1} << 24; size >= PAGE_BYTES; size /= 2) {
        while (mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) !=
               MAP_FAILED) {
        }
    }
    while (std::malloc(64) != nullptr) {
    }
}

TEST(MemorySpare, KeptStackNeedsNoAddressSpaceOnceTheLimitIsReached) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
    rlimit stack{};
    ASSERT_EQ(getrlimit(RLIMIT_STACK, &stack), 0);
    if (stack.rlim_cur != RLIM_INFINITY && stack.rlim_cur < 2 * KEPT_STACK_BYTES) {
        GTEST_SKIP() << "the stack's own limit keeps less than KEPT_STACK_BYTES";
    }
    const std::size_t limit_bytes = mapped_bytes() + (std::size_t{8} << 20);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0) << std::strerror(errno);
    if (pid == 0) {
        const rlimit limit{limit_bytes, limit_bytes};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
        if (!keep_memory_for_failure()) _exit(3);
        use_up_address_space();
        if (mmap(nullptr, PAGE_BYTES, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED) _exit(4);
        // Three quarters of the kept stack, from a frame near the one that kept it.
        go_down(KEPT_STACK_BYTES * 3 / 4 / FRAME_BYTES);
        _exit(0);
    }
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    ASSERT_FALSE(WIFSIGNALED(raw)) << "ended by signal " << WTERMSIG(raw);
    EXPECT_EQ(WEXITSTATUS(raw), 0) << "2: no limit set, 3: no room kept, 4: address space left";
}

}  // namespace
