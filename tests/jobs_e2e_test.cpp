// The built program on several threads under the limits a shell can set:
// an address-space limit that leaves room for the plain run but not for
// every thread, and an affinity mask of one processor. The output must be
// the plain run's, clock figures aside. And puzzle runs on threads whose
// record is read slowly: the solutions that wait stay within memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/test_support.h"
#include "threads/unit_threads.h"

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

// Reads from `fd` until `wanted` bytes have come or `seconds` have passed;
// what came.
std::string read_for(int fd, size_t wanted, int seconds) {
    std::string text;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buffer[65536];
    while (text.size() < wanted && std::chrono::steady_clock::now() < until) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) != 1) continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

// The most memory the process `pid` has held, in KiB (VmHWM), or -1.
long most_memory_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

// Puzzles of millions and billions of solutions, found faster on threads
// than they can be written. The record goes into a FIFO that this test stops
// reading for a while: the workers must pause instead of keeping what they
// find in memory, the worker of the unit being written out too (which kept
// 64 KiB for each solution and grew by gigabytes in seconds), and solutions
// must flow again when the reading goes on. Memory stays within a few tens
// of megabytes at any number of threads.
// T-tetrominoes, dominoes and unit cubes in a 4x4x2 box: millions of solutions.
constexpr const char* T_DOMINOES_CUBES =
    "name = \"T, dominoes and cubes\"\nbox = [4, 4, 2]\n\n[[piece]]\nname = \"T\"\ncount = 4\n"
    "shape = \"\"\"\n###\n.#.\n\"\"\"\n\n[[piece]]\nname = \"D\"\ncount = 4\nsize = [2, 1, 1]\n\n"
    "[[piece]]\nname = \"U\"\ncount = 8\nsize = [1, 1, 1]\n";

struct slow_record_case {
    const char* name;
    const char* puzzle;
    const char* jobs;
    rlim_t limit_kib;  // a limit on address space that the threads' stacks and arenas fit in
};

class SlowRecord : public testing::TestWithParam<slow_record_case> {};

TEST_P(SlowRecord, SolutionsWaitingForItStayWithinMemory) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizers reserve more address space than the limit here";
    if (usable_processors() < 2) GTEST_SKIP() << "one processor: the run has no workers";
    const slow_record_case& c = GetParam();
    const e2e::scratch_folder scratch;
    e2e::write_file(scratch / "puzzle.toml", c.puzzle);
    const std::string fifo = (scratch / "record").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const std::string folder = scratch.path().string();
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit limit{c.limit_kib * 1024, c.limit_kib * 1024};
        const int quiet = open("/dev/null", O_WRONLY);
        if (chdir(folder.c_str()) != 0 || setrlimit(RLIMIT_AS, &limit) != 0 || quiet < 0) _exit(126);
        dup2(quiet, STDOUT_FILENO);
        execl(PELLATRO_EXECUTABLE, "pellatro", "-j", c.jobs, "-q", "--puzzle", "puzzle.toml", "--solutions",
              "record", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    const std::string first = read_for(reader, 65536, 20);
    EXPECT_NE(first.find("\nSolution 1\n"), std::string::npos);
    // The workers go on while nothing is read, and while the record is read
    // slowly: 64 KiB every tenth of a second.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::vector<char> buffer(65536);
    for (int tenth = 0; tenth < 30; ++tenth) {
        if (read(reader, buffer.data(), buffer.size()) == 0) break;  // the run ended
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    int raw = 0;
    const bool ended = waitpid(pid, &raw, WNOHANG) == pid;
    EXPECT_FALSE(ended) << "the run ended while its record waited: status " << raw;
    if (!ended) {
        const long kib = most_memory_kib(pid);
        EXPECT_GT(kib, 0);
        EXPECT_LT(kib, 65536) << "the waiting solutions took " << kib << " KiB";
        const std::string more = read_for(reader, 1 << 20, 20);
        EXPECT_GE(more.size(), size_t{1} << 20);
        EXPECT_NE(more.find("\nSolution "), std::string::npos);
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
    }
    close(reader);
}

INSTANTIATE_TEST_SUITE_P(
    PuzzleJobsUnderLimits, SlowRecord,
    testing::Values(slow_record_case{"dominoes_4x4x4_on_2",  // 32 dominoes: billions of solutions
                                     "name = \"dominoes\"\nbox = [4, 4, 4]\n\n[[piece]]\nname = \"D\"\n"
                                     "size = [2, 1, 1]\ncount = 32\n",
                                     "2", 300000},
                    slow_record_case{"t_dominoes_cubes_4x4x2_on_6", T_DOMINOES_CUBES, "6", 1000000}),
    [](const testing::TestParamInfo<slow_record_case>& param_info) {
        return std::string(param_info.param.name);
    });

// The same puzzle written out as fast as it can be (to /dev/null): this
// thread keeps catching up with the worker of the unit it is at, which kept
// 64 KiB for each solution it handed over there and grew by hundreds of
// megabytes in seconds. Memory stays within a few tens of megabytes.
TEST(PuzzleJobsUnderLimits, SolutionsOfAFastRecordStayWithinMemory) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizers take more memory than the bound here";
    if (usable_processors() < 2) GTEST_SKIP() << "one processor: the run has no workers";
    const e2e::scratch_folder scratch;
    e2e::write_file(scratch / "puzzle.toml", T_DOMINOES_CUBES);
    const std::string folder = scratch.path().string();
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (chdir(folder.c_str()) != 0 || quiet < 0) _exit(126);
        dup2(quiet, STDOUT_FILENO);
        execl(PELLATRO_EXECUTABLE, "pellatro", "-j", "6", "-q", "--puzzle", "puzzle.toml", "--solutions",
              "/dev/null", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Four seconds of the run, or the whole run where it is done sooner:
    // the most memory it held then.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    int raw = 0;
    rusage usage{};
    long kib = 0;
    if (wait4(pid, &raw, WNOHANG, &usage) == pid) {
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "the run failed: status " << raw;
        kib = usage.ru_maxrss;
    } else {
        kib = most_memory_kib(pid);
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
    }
    EXPECT_GT(kib, 0);
    EXPECT_LT(kib, 65536) << "the waiting solutions took " << kib << " KiB";
}

}  // namespace
