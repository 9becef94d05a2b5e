// The built program on several threads under the limits a shell can set:
// an address-space limit that leaves room for the plain run but not for
// every thread, and an affinity mask of one processor. The output must be
// the plain run's, clock figures aside.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e_support.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

struct shell_run {
    int status = -1;  // -1 unless the shell exited normally
    std::string out;
    std::string err;
    std::string file;
};

// Runs the program with `args` through the shell, started by `start` (which
// ends with an exec), in a fresh folder, and returns what it left.
shell_run run_through_shell(const std::string& start, const std::string& args) {
    const e2e::scratch_folder scratch;
    const std::string folder = scratch.path().string();
    const std::string command =
        "cd '" + folder + "' && " + start + " '" PELLATRO_EXECUTABLE "' " + args + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    shell_run run;
    if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = e2e::read_file(scratch / "out.txt");
    run.err = e2e::read_file(scratch / "err.txt");
    run.file = e2e::read_file(scratch / "PellatroSolutions.txt");
    return run;
}

void expect_same_run(const shell_run& actual, const shell_run& expected) {
    EXPECT_EQ(actual.status, expected.status);
    EXPECT_EQ(actual.err, expected.err);
    EXPECT_EQ(without_timings(actual.out), without_timings(expected.out));
    EXPECT_EQ(without_timings(actual.file), without_timings(expected.file));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// From a limit the plain run just fits in to one with room for a few
// threads: at each the threads that find no memory leave their work to the
// others, down to the plain run.
TEST(JobsUnderLimits, ShortMemoryGivesThePlainRunsOutput) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
    int32_t limits_tried = 0;
    for (const int32_t kib : {80000, 90000, 100000, 110000, 120000, 140000, 160000, 200000}) {
        const std::string limit = "ulimit -v " + std::to_string(kib) + " && exec";
        const shell_run plain = run_through_shell(limit, "");
        if (plain.status != 0) continue;  // too little for any run
        SCOPED_TRACE(testing::Message() << "ulimit -v " << kib);
        ++limits_tried;
        expect_same_run(run_through_shell(limit, "--jobs 6"), plain);
    }
    EXPECT_GE(limits_tried, 3);
}

// On one processor the search runs on one thread, with the same output.
TEST(JobsUnderLimits, OneProcessorGivesThePlainRunsOutput) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof(mask), &mask), 0);
    size_t first = 0;
    while (!CPU_ISSET(first, &mask)) ++first;
    const std::string pinned = "exec taskset -c " + std::to_string(first);
    const shell_run plain = run_through_shell("exec", "");
    ASSERT_EQ(plain.status, 0);
    for (const char* args : {"-j 6", "--jobs 1024"}) {
        SCOPED_TRACE(args);
        expect_same_run(run_through_shell(pinned, args), plain);
    }
}

}  // namespace
