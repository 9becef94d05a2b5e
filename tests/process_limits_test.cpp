// End-to-end tests of both programs against the limits of their process:
// memory and file-size limits, a solutions file that is a FIFO, viewers
// started together with a run in an empty folder, names that hold a newline,
// and the same faults of the standard streams given to both programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "process_launch.h"

namespace fs = std::filesystem;

namespace {

using e2e::console;
using e2e::ended_within;
using e2e::launch;
using e2e::program;
using e2e::read_file;
using e2e::run_in;
using e2e::run_result;
using e2e::scratch_folder;
using e2e::start;
using e2e::wait_into;

constexpr const char* SOLUTIONS_NAME = "PellatroSolutions.txt";
constexpr const char* OUT_OF_MEMORY = "pellatro: out of memory\n";
// The record's last line begins so.
constexpr const char* LAST_LINE_START = "\nAverage piece order permutation rate = ";

bool ends_with_whole_record(const std::string& file) {
    const size_t last = file.rfind(LAST_LINE_START);
    return last != std::string::npos && file.find('\n', last + 1) == file.size() - 1 &&
           file.compare(file.size() - 10, 10, " / second\n") == 0;
}

// ---------------------------------------------------------------------------
// Memory limits

// The most that --help and --version need, with a wide margin: the shared
// libraries and the stack, but none of the search's tables.
constexpr rlim_t SMALL_LIMIT_KIB = 16000;
// Far less than the solution store (some 69 MB) and far more than a start.
constexpr rlim_t TOO_SMALL_FOR_A_RUN_KIB = 40000;
// A run needs about 80 MB; this leaves it twice that.
constexpr rlim_t ROOM_FOR_A_RUN_KIB = 160000;

struct memory_case {
    const char* name;
    launch how;
    int status;
    const char* out_start;  // what standard output starts with
    const char* err;        // all of standard error
    bool record_whole;      // false: no solutions file is made
};

const memory_case MEMORY_CASES[] = {
    {.name = "Help",
     .how = {program::solver, {"--help"}, SMALL_LIMIT_KIB},
     .status = 0,
     .out_start = "Usage: pellatro ",
     .err = "",
     .record_whole = false},
    {.name = "Version",
     .how = {program::solver, {"--version"}, SMALL_LIMIT_KIB},
     .status = 0,
     .out_start = "pellatro ",
     .err = "",
     .record_whole = false},
    {.name = "ViewerHelp",
     .how = {program::viewer, {"--help"}, SMALL_LIMIT_KIB},
     .status = 0,
     .out_start = "Usage: pellatro-view ",
     .err = "",
     .record_whole = false},
    {.name = "ViewerVersion",
     .how = {program::viewer, {"--version"}, SMALL_LIMIT_KIB},
     .status = 0,
     .out_start = "pellatro-view ",
     .err = "",
     .record_whole = false},
    {.name = "RunWithoutRoomForItsStore",
     .how = {program::solver, {}, TOO_SMALL_FOR_A_RUN_KIB},
     .status = 1,
     .out_start = "",
     .err = OUT_OF_MEMORY,
     .record_whole = false},
    {.name = "RunOnThreadsWithoutRoomForItsStore",
     .how = {program::solver, {"-j", "4"}, TOO_SMALL_FOR_A_RUN_KIB},
     .status = 1,
     .out_start = "",
     .err = OUT_OF_MEMORY,
     .record_whole = false},
    {.name = "RunWithRoom",
     .how = {program::solver, {}, ROOM_FOR_A_RUN_KIB},
     .status = 0,
     .out_start = "Pellatro Solver, ",
     .err = "",
     .record_whole = true},
};

void PrintTo(const memory_case& c, std::ostream* out) { *out << c.name; }

class MemoryLimit : public testing::TestWithParam<memory_case> {};

TEST_P(MemoryLimit, StartsOrSaysOutOfMemory) {
    SKIP_UNDER_ADDRESS_SANITIZER();
    const memory_case& c = GetParam();
    scratch_folder folder;
    const run_result result = run_in(folder.path(), c.how);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out.substr(0, std::strlen(c.out_start)), c.out_start);
    EXPECT_EQ(result.err, c.err);
    if (c.record_whole) {
        EXPECT_TRUE(ends_with_whole_record(read_file(folder / SOLUTIONS_NAME)));
    } else {
        EXPECT_FALSE(fs::exists(folder / SOLUTIONS_NAME));
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, MemoryLimit, testing::ValuesIn(MEMORY_CASES),
                         [](const testing::TestParamInfo<memory_case>& case_info) {
                             return std::string(case_info.param.name);
                         });

// Limits from far too little up to the first that is enough, closely
// spaced, so that some fall between the store and the search's own tables:
// at every one the run either appends its whole record or says it is out of
// memory and leaves the file exactly as it found it.
TEST(MemoryLimit, EveryLimitLeavesTheRecordWholeOrAbsent) {
    SKIP_UNDER_ADDRESS_SANITIZER();
    scratch_folder folder;
    ASSERT_EQ(run_in(folder.path(), {}).status, 0);
    std::string before = read_file(folder / SOLUTIONS_NAME);
    ASSERT_TRUE(ends_with_whole_record(before));
    int refused = 0;
    int refused_after_start_up = 0;
    bool completed = false;
    for (rlim_t limit = 60000; limit <= 110000; limit += 1000) {
        SCOPED_TRACE("ulimit -v " + std::to_string(limit));
        const run_result result = run_in(folder.path(), {program::solver, {}, limit});
        const std::string after = read_file(folder / SOLUTIONS_NAME);
        ASSERT_EQ(result.signal, 0);
        if (result.status == 0) {
            completed = true;
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(after.substr(0, before.size()), before);
            EXPECT_TRUE(ends_with_whole_record(after));
            EXPECT_GT(after.size(), before.size());
            break;  // more memory than this changes nothing
        } else {
            ++refused;
            if (result.out.rfind("Pellatro Solver, ", 0) == 0) ++refused_after_start_up;
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, OUT_OF_MEMORY);
            EXPECT_EQ(after, before);
        }
        before = after;
    }
    EXPECT_GT(refused, 0) << "the smallest limits leave no room for a run";
    // The store is had, the search's tables are not: the record was begun.
    EXPECT_GT(refused_after_start_up, 0) << "no limit fell between the store and the search's tables";
    EXPECT_TRUE(completed) << "no limit up to 110000 left room for a run";
}

// ---------------------------------------------------------------------------
// A FIFO for the solutions file

// Polls for about ten seconds until a writer has the FIFO open on `reader`.
bool wait_for_writer(int reader) {
    for (int i = 0; i < 1000; ++i) {
        pollfd ready{reader, POLLIN, 0};
        if (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0) return true;
        usleep(10000);
    }
    return false;
}

TEST(Fifo, ItsReaderStartedFirstGetsTheWholeRecord) {
    scratch_folder folder;
    scratch_folder streams;
    ASSERT_EQ(mkfifo((folder / SOLUTIONS_NAME).c_str(), 0600), 0);
    // The reader is there before the run; then it waits for what comes.
    const int reader = open((folder / SOLUTIONS_NAME).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const pid_t pid = start(folder.path(), {}, streams / "out", streams / "err");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
    // Until the run opens its end, a read finds no writer and returns 0.
    ASSERT_TRUE(wait_for_writer(reader));
    std::string record;
    std::array<char, 4096> chunk{};
    for (;;) {
        const ssize_t got = read(reader, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        record.append(chunk.data(), static_cast<size_t>(got));
    }
    close(reader);
    run_result result;
    wait_into(pid, result);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(streams / "err"), "");
    EXPECT_EQ(record.rfind("Pellatro Solver, ", 0), 0U);
    EXPECT_NE(record.find("\nSolution 1\n"), std::string::npos);
    EXPECT_TRUE(ends_with_whole_record(record));
}

TEST(Fifo, WithoutAReaderTheRunWaitsAndClaimsNothing) {
    scratch_folder folder;
    scratch_folder streams;
    ASSERT_EQ(mkfifo((folder / SOLUTIONS_NAME).c_str(), 0600), 0);
    const pid_t pid = start(folder.path(), {}, streams / "out", streams / "err");
    ASSERT_GT(pid, 0);
    run_result result;
    const bool ended = ended_within(pid, 10, result);
    EXPECT_FALSE(ended) << "a run with no reader for its record ended with status " << result.status;
    if (!ended) {
        kill(pid, SIGTERM);
        wait_into(pid, result);
    }
    EXPECT_EQ(read_file(streams / "out"), "") << "the run began as if its record had a reader";
}

// ---------------------------------------------------------------------------
// Viewers started with a run in an empty folder

constexpr int RACE_ROUNDS = 30;
constexpr int VIEWERS_PER_ROUND = 6;

TEST(StartupRace, ViewersFindNoFileOrWaitForTheRun) {
    for (int round = 1; round <= RACE_ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        scratch_folder folder;
        scratch_folder streams;
        const pid_t run = start(folder.path(), {}, streams / "run-out", streams / "run-err");
        ASSERT_GT(run, 0);
        std::array<pid_t, VIEWERS_PER_ROUND> viewers{};
        for (int v = 0; v < VIEWERS_PER_ROUND; ++v) {
            const std::string out = "view-out-" + std::to_string(v);
            const std::string err = "view-err-" + std::to_string(v);
            viewers[static_cast<size_t>(v)] =
                start(folder.path(), {program::viewer, {"-o", streams.path().string()}},
                      streams / out.c_str(), streams / err.c_str());
        }
        run_result solver;
        wait_into(run, solver);
        EXPECT_EQ(solver.status, 0);
        for (int v = 0; v < VIEWERS_PER_ROUND; ++v) {
            run_result viewer;
            wait_into(viewers[static_cast<size_t>(v)], viewer);
            const std::string err = read_file(streams / ("view-err-" + std::to_string(v)).c_str());
            // Drew the run's solution after waiting for it, or found no file.
            if (viewer.status != 0) {
                EXPECT_EQ(viewer.status, 1);
                EXPECT_NE(err.find("No such file or directory"), std::string::npos) << err;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Names in messages

struct message_case {
    const char* name;
    launch how;
    const char* quoted;  // the name as the message must show it
};

const message_case MESSAGE_CASES[] = {
    {"Operand", {program::solver, {"two\nlines"}}, "'two'$'\\n''lines'"},
    {"ViewerInput", {program::viewer, {"two\nlines"}}, "'two'$'\\n''lines'"},
    {"ViewerSecondInput", {program::viewer, {"one", "two\nlines"}}, "'two'$'\\n''lines'"},
    {"ViewerUnknownOption", {program::viewer, {"--two\nlines"}}, "'--two'$'\\n''lines'"},
    {"ViewerSolutionValue", {program::viewer, {"--solution", "1\n2"}}, "'1'$'\\n''2'"},
    {"ViewerCellMmValue", {program::viewer, {"--stl", ".", "--cell-mm", "1\r2"}}, "'1'$'\\r''2'"},
};

void PrintTo(const message_case& c, std::ostream* out) { *out << c.name; }

class NameInMessage : public testing::TestWithParam<message_case> {};

TEST_P(NameInMessage, StaysOnOneLineQuotedAsAShellReadsIt) {
    const message_case& c = GetParam();
    scratch_folder folder;
    const run_result result = run_in(folder.path(), c.how);
    EXPECT_NE(result.status, 0);
    ASSERT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_NE(result.err.find(c.quoted), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, NameInMessage, testing::ValuesIn(MESSAGE_CASES),
                         [](const testing::TestParamInfo<message_case>& case_info) {
                             return std::string(case_info.param.name);
                         });

// ---------------------------------------------------------------------------
// Both programs' answers to the same faults of their standard streams

constexpr const char* PAGE_NAME = "pellatro-solution-1.html";

// What a program leaves of its work.
enum class work { none, done };

struct stream_case {
    const char* name;
    std::vector<std::string> args;
    console out;
    bool error_closed;
    int status;       // -1 for a program ended by `signal`
    int signal;       // 0 when it exits
    const char* err;  // standard error after the program's name, "" for none at all
    work left;
};

const char* const CLOSED_LINE = ": cannot write standard output: Bad file descriptor\n";
const char* const FULL_LINE = ": cannot write standard output: No space left on device\n";

const stream_case STREAM_CASES[] = {
    // A run whose standard output is closed is refused before it begins.
    {.name = "RunOutputClosed",
     .args = {},
     .out = console::closed,
     .error_closed = false,
     .status = 1,
     .signal = 0,
     .err = CLOSED_LINE,
     .left = work::none},
    {.name = "HelpOutputClosed",
     .args = {"--help"},
     .out = console::closed,
     .error_closed = false,
     .status = 1,
     .signal = 0,
     .err = CLOSED_LINE,
     .left = work::none},
    {.name = "RunOutputFull",
     .args = {},
     .out = console::full_device,
     .error_closed = false,
     .status = 1,
     .signal = 0,
     .err = FULL_LINE,
     .left = work::done},
    {.name = "VersionOutputFull",
     .args = {"--version"},
     .out = console::full_device,
     .error_closed = false,
     .status = 1,
     .signal = 0,
     .err = FULL_LINE,
     .left = work::none},
    // The files the program opens must not take the closed descriptor 2,
    // or the failure's line would land in them.
    {.name = "RunOutputFullErrorClosed",
     .args = {},
     .out = console::full_device,
     .error_closed = true,
     .status = 1,
     .signal = 0,
     .err = "",
     .left = work::done},
    {.name = "RunReaderGone",
     .args = {},
     .out = console::reader_gone,
     .error_closed = false,
     .status = -1,
     .signal = SIGPIPE,
     .err = "",
     .left = work::none},
};

struct program_stream_case {
    program which;
    stream_case fault;
};

std::vector<program_stream_case> program_stream_cases() {
    std::vector<program_stream_case> cases;
    for (const program which : {program::solver, program::viewer}) {
        for (const stream_case& fault : STREAM_CASES) cases.push_back({which, fault});
    }
    return cases;
}

const char* program_name(program which) { return which == program::solver ? "pellatro" : "pellatro-view"; }

void PrintTo(const program_stream_case& c, std::ostream* out) {
    *out << program_name(c.which) << " " << c.fault.name;
}

class StreamFault : public testing::TestWithParam<program_stream_case> {};

TEST_P(StreamFault, SameAnswerFromBothPrograms) {
    const program which = GetParam().which;
    const stream_case& c = GetParam().fault;
    scratch_folder folder;
    std::string record_before;
    if (which == program::viewer) {
        // A record for the viewer to draw.
        ASSERT_EQ(run_in(folder.path(), {}).status, 0);
        record_before = read_file(folder / SOLUTIONS_NAME);
    }
    launch how{which, c.args};
    how.out = c.out;
    how.error_closed = c.error_closed;
    const run_result result = run_in(folder.path(), how);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.signal, c.signal);
    const std::string err = *c.err == '\0' ? "" : program_name(which) + std::string(c.err);
    EXPECT_EQ(result.err, err);
    if (which == program::solver) {
        const bool file_made = fs::exists(folder / SOLUTIONS_NAME);
        if (c.left == work::done) {
            const std::string record = read_file(folder / SOLUTIONS_NAME);
            EXPECT_TRUE(ends_with_whole_record(record));
            EXPECT_EQ(record.find("cannot write"), std::string::npos);
        } else if (c.signal == 0) {
            EXPECT_FALSE(file_made);
        }
    } else {
        EXPECT_EQ(read_file(folder / SOLUTIONS_NAME), record_before);
        const bool page_made = fs::exists(folder / PAGE_NAME);
        if (c.left == work::done) {
            const std::string page = read_file(folder / PAGE_NAME);
            EXPECT_EQ(page.size() - page.rfind("</html>"), 8U);
        } else if (c.signal == 0) {
            EXPECT_FALSE(page_made);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, StreamFault, testing::ValuesIn(program_stream_cases()),
                         [](const testing::TestParamInfo<program_stream_case>& case_info) {
                             return std::string(case_info.param.which == program::solver ? "Solver"
                                                                                         : "Viewer") +
                                    case_info.param.fault.name;
                         });

// A limit on file size makes a page fail to be written, as it makes the
// solutions file fail, instead of killing the viewer half-way through it.
TEST(FileSizeLimit, ViewerReportsThePageItCannotWriteAndLeavesNothingOfIt) {
    scratch_folder folder;
    ASSERT_EQ(run_in(folder.path(), {}).status, 0);
    launch limited;
    limited.which = program::viewer;
    limited.file_size = 4096;  // far less than a page
    const run_result result = run_in(folder.path(), limited);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("pellatro-view: ") + PAGE_NAME + ": cannot write: File too large\n");
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{SOLUTIONS_NAME});
}

// ---------------------------------------------------------------------------
// A viewer reading the file while a run starts

// A viewer holds a shared lock while it reads: the run's line about waiting
// must be true of it too, and the run goes on once the viewer lets go.
TEST(SharedLock, RunWaitsForAViewerAndSaysSo) {
    scratch_folder folder;
    scratch_folder streams;
    const fs::path solutions = folder / SOLUTIONS_NAME;
    const int viewer = open(solutions.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(viewer, 0);
    ASSERT_EQ(flock(viewer, LOCK_SH), 0);
    const pid_t pid = start(folder.path(), {}, streams / "out", streams / "err");
    ASSERT_GT(pid, 0);
    const std::string waiting =
        "pellatro: waiting for another run or a viewer to finish with PellatroSolutions.txt\n";
    bool said_so = false;
    for (int i = 0; i < 1000 && !said_so; ++i) {
        said_so = read_file(streams / "err") == waiting;
        if (!said_so) usleep(10000);
    }
    EXPECT_TRUE(said_so) << read_file(streams / "err");
    EXPECT_EQ(read_file(solutions), "") << "the run wrote while the viewer read";
    close(viewer);
    run_result result;
    wait_into(pid, result);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(streams / "err"), waiting);
    EXPECT_TRUE(ends_with_whole_record(read_file(solutions)));
}

}  // namespace
