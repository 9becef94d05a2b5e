// Starting the built programs for the end-to-end tests of their process:
// in a folder of the test's, under limits a shell can set, with their
// standard streams captured or broken on purpose.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

enum class program { solver, viewer };

// Where standard output goes.
enum class console {
    captured,     // a file, read back
    closed,       // no descriptor at all
    full_device,  // /dev/full: every write fails with ENOSPC
    reader_gone,  // a pipe whose reading end is already closed
};

struct launch {
    program which = program::solver;
    std::vector<std::string> args;
    rlim_t memory_kib = RLIM_INFINITY;  // as `ulimit -v` counts it
    console out = console::captured;
    bool error_closed = false;
    rlim_t file_size = RLIM_INFINITY;   // bytes, as `ulimit -f` sets it in blocks
    rlim_t open_files = RLIM_INFINITY;  // descriptors, as `ulimit -n` sets them (soft and hard)
};

struct run_result {
    std::string out;
    std::string err;
    int status = -1;  // -1 when the program did not exit normally
    int signal = 0;
};

// Starts a program in `folder`, standard input from /dev/null, its output
// streams into the files `out` and `err`.
pid_t start(const std::filesystem::path& folder, const launch& how, const std::filesystem::path& out,
            const std::filesystem::path& err);

// Waits for the process to end and sets the status or signal of `result`.
void wait_into(pid_t pid, run_result& result);

// Polls up to about `tenths` tenths of a second for the process to end.
bool ended_within(pid_t pid, int tenths, run_result& result);

// Runs a program to its end in `folder`; its streams are kept beside it in
// a folder of their own.
run_result run_in(const std::filesystem::path& folder, const launch& how);

// AddressSanitizer reserves terabytes of address space at start: no limit on
// it leaves such a build room to start at all.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SPACE_RESERVED_AT_START = true;
#else
constexpr bool ADDRESS_SPACE_RESERVED_AT_START = false;
#endif

}  // namespace e2e

#define SKIP_UNDER_ADDRESS_SANITIZER()                                                                   \
    if (e2e::ADDRESS_SPACE_RESERVED_AT_START) {                                                          \
        GTEST_SKIP() << "the address sanitizer maps terabytes of shadow memory at start, so no program " \
                        "of this build can run under a limit on its address space";                      \
    }
