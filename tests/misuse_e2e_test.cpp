// End-to-end tests of what a careful, adversarial user did to both programs
// and what they did wrong before, one table per kind: the files a run is
// given (its puzzle file as its solutions file, a FIFO, a device), the
// limits of what a record carries and of memory, and the records a kill or
// a full disk leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "process_launch.h"

namespace fs = std::filesystem;

namespace {

using e2e::ended_within;
using e2e::launch;
using e2e::program;
using e2e::read_file;
using e2e::run_in;
using e2e::run_result;
using e2e::scratch_folder;
using e2e::start;
using e2e::wait_into;
using e2e::write_file;

const fs::path PUZZLES = fs::path(PELLATRO_SOURCE_DIR) / "puzzles";

// Two unit cubes in a 2x1x1 box: one solution, a record of a few lines.
constexpr const char* SMALL_PUZZLE =
    "name = \"Pair\"\nbox = [2, 1, 1]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 1]\ncount = 2\n";

// Runs a program as run_in does, but gives up on it (killing it) after
// about `tenths` tenths of a second: a run that waits for a lock it should
// not take fails the test instead of hanging it.
run_result run_bounded(const fs::path& folder, const launch& how, int tenths) {
    scratch_folder streams;
    run_result result;
    const pid_t pid = start(folder, how, streams / "out", streams / "err");
    if (pid < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return result;
    }
    if (!ended_within(pid, tenths, result)) {
        kill(pid, SIGKILL);
        wait_into(pid, result);
        ADD_FAILURE() << "still running after " << tenths / 10 << " s";
    }
    result.out = read_file(streams / "out");
    result.err = read_file(streams / "err");
    return result;
}

// ---------------------------------------------------------------------------
// Files

// What a case sets up in its folder before the program runs: a descriptor
// that the test holds (a lock) while it runs, or -1.
using file_setup = int (*)(const fs::path& folder);

int puzzle_only(const fs::path& folder) {
    write_file(folder / "my.toml", SMALL_PUZZLE);
    return -1;
}

int puzzle_and_symbolic_link(const fs::path& folder) {
    puzzle_only(folder);
    fs::create_symlink("my.toml", folder / "link.toml");
    return -1;
}

int puzzle_and_hard_link(const fs::path& folder) {
    puzzle_only(folder);
    fs::create_hard_link(folder / "my.toml", folder / "hard.toml");
    return -1;
}

// The puzzle and a folder beside it, to spell its name another way.
int puzzle_and_folder(const fs::path& folder) {
    puzzle_only(folder);
    fs::create_directory(folder / "sub");
    return -1;
}

// The puzzle and a file of the user's.
int puzzle_and_notes(const fs::path& folder) {
    puzzle_only(folder);
    write_file(folder / "notes.txt", "the user's notes\n");
    return -1;
}

// Both parts of the Soma cube split in two, and a link to the second.
int parts_and_symbolic_link(const fs::path& folder) {
    for (const char* part : {"1/2", "2/2"}) {
        const run_result run = run_in(
            folder,
            {program::solver, {"-q", "--puzzle", (PUZZLES / "soma-cube.toml").string(), "--part", part}});
        EXPECT_EQ(run.status, 0) << run.err;
    }
    fs::create_symlink("pellatro-part-2-of-2.txt", folder / "link.txt");
    return -1;
}

// Both parts, the second also given as a FIFO.
int parts_and_fifo(const fs::path& folder) {
    parts_and_symbolic_link(folder);
    if (mkfifo((folder / "ff").c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo: " << std::strerror(errno);
    return -1;
}

// /dev/null locked as a long run on it held it before: every other run on
// the machine queued behind it.
int dev_null_held(const fs::path& folder) {
    puzzle_only(folder);
    // Waited for: other tests (and builds before this one) may hold it a moment.
    const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) ADD_FAILURE() << "cannot lock /dev/null";
    return fd;
}

// A record to draw, for the viewer.
int record_only(const fs::path& folder) {
    puzzle_only(folder);
    const run_result run =
        run_in(folder, {program::solver, {"-q", "--puzzle", "my.toml", "--solutions", "r.txt"}});
    EXPECT_EQ(run.status, 0) << run.err;
    return -1;
}

struct file_case {
    const char* name;
    file_setup setup;
    launch how;
    int status;
    const char* err;                       // all of standard error
    std::vector<const char*> unchanged;    // files of the folder left as they were
    std::vector<const char*> absent = {};  // files the run must not make
};

const file_case FILE_CASES[] = {
    // The record was appended to the puzzle file, which then no longer parsed.
    {.name = "SolutionsFileIsThePuzzleFile",
     .setup = puzzle_only,
     .how = {program::solver, {"-q", "--puzzle", "my.toml", "--solutions", "my.toml"}},
     .status = 1,
     .err = "pellatro: cannot append the record to my.toml: it is the puzzle file\n",
     .unchanged = {"my.toml"}},
    {.name = "SolutionsFileIsASymbolicLinkToThePuzzleFile",
     .setup = puzzle_and_symbolic_link,
     .how = {program::solver, {"-q", "--puzzle", "my.toml", "--solutions", "link.toml"}},
     .status = 1,
     .err = "pellatro: cannot append the record to link.toml: it is the puzzle file\n",
     .unchanged = {"my.toml"}},
    {.name = "PuzzleFileIsAHardLinkToTheSolutionsFile",
     .setup = puzzle_and_hard_link,
     .how = {program::solver, {"-q", "--puzzle", "hard.toml", "--solutions", "my.toml"}},
     .status = 1,
     .err = "pellatro: cannot append the record to my.toml: it is the puzzle file\n",
     .unchanged = {"my.toml", "hard.toml"}},
    // The merged record was appended to a part, which then no longer read.
    {.name = "MergedRecordIsAPart",
     .setup = parts_and_symbolic_link,
     .how = {program::solver,
             {"-q", "--merge", "pellatro-part-1-of-2.txt", "pellatro-part-2-of-2.txt", "--solutions",
              "pellatro-part-1-of-2.txt"}},
     .status = 1,
     .err = "pellatro: cannot append the record to pellatro-part-1-of-2.txt: it is one of the parts\n",
     .unchanged = {"pellatro-part-1-of-2.txt", "pellatro-part-2-of-2.txt"}},
    {.name = "MergedRecordIsALinkToAPart",
     .setup = parts_and_symbolic_link,
     .how = {program::solver,
             {"-q", "--merge", "pellatro-part-1-of-2.txt", "pellatro-part-2-of-2.txt", "--solutions",
              "link.txt"}},
     .status = 1,
     .err = "pellatro: cannot append the record to link.txt: it is one of the parts\n",
     .unchanged = {"pellatro-part-1-of-2.txt", "pellatro-part-2-of-2.txt"}},
    // The conversion was renamed over its own puzzle file, whose other
    // problems, solutions and comments were lost.
    {.name = "ConvertedOverThePuzzleFileNamedAnotherWay",
     .setup = puzzle_and_folder,
     .how = {program::solver, {"--puzzle", "my.toml", "--convert", "./sub/../my.toml"}},
     .status = 1,
     .err = "pellatro: cannot convert to ./sub/../my.toml: it is the puzzle file\n",
     .unchanged = {"my.toml"}},
    {.name = "ConvertedOverAHardLinkToThePuzzleFile",
     .setup = puzzle_and_hard_link,
     .how = {program::solver, {"--puzzle", "my.toml", "--convert", "hard.toml"}},
     .status = 1,
     .err = "pellatro: cannot convert to hard.toml: it is the puzzle file\n",
     .unchanged = {"my.toml", "hard.toml"}},
    // A part's record replaced whatever the file held.
    {.name = "PartOverAWholeRunsRecord",
     .setup = record_only,
     .how = {program::solver, {"-q", "--puzzle", "my.toml", "--part", "1/2", "--solutions", "r.txt"}},
     .status = 1,
     .err = "pellatro: cannot write part 1 of 2 to r.txt: it holds something other than a part\n",
     .unchanged = {"r.txt", "my.toml"}},
    {.name = "PartOverAFileOfTheUsers",
     .setup = puzzle_and_notes,
     .how = {program::solver, {"-q", "--puzzle", "my.toml", "--part", "2/2", "--solutions", "notes.txt"}},
     .status = 1,
     .err = "pellatro: cannot write part 2 of 2 to notes.txt: it holds something other than a part\n",
     .unchanged = {"notes.txt", "my.toml"}},
    // A part is read twice: a FIFO waited for a writer (or, filled once, read
    // as changed) and left a new empty solutions file.
    {.name = "MergedPartIsAFifo",
     .setup = parts_and_fifo,
     .how = {program::solver, {"-q", "--merge", "pellatro-part-1-of-2.txt", "ff"}},
     .status = 1,
     .err = "pellatro: ff is not a regular file: a part file is read twice, so it must be one\n",
     .unchanged = {"pellatro-part-1-of-2.txt"},
     .absent = {"PellatroSolutions.txt"}},
    {.name = "MergedPartIsADevice",
     .setup = parts_and_symbolic_link,
     .how = {program::solver, {"-q", "--merge", "pellatro-part-1-of-2.txt", "/dev/null"}},
     .status = 1,
     .err = "pellatro: /dev/null is not a regular file: a part file is read twice, so it must be one\n",
     .unchanged = {"pellatro-part-1-of-2.txt"},
     .absent = {"PellatroSolutions.txt"}},
    // A device is written without the lock: no waiting behind another run.
    {.name = "RunOnDevNullThatAnotherRunHolds",
     .setup = dev_null_held,
     .how = {program::solver, {"-q", "--puzzle", "my.toml", "--solutions", "/dev/null"}},
     .status = 0,
     .err = "",
     .unchanged = {"my.toml"}},
    {.name = "ViewerOnDevNullThatARunHolds",
     .setup = dev_null_held,
     .how = {program::viewer, {"/dev/null"}},
     .status = 1,
     .err = "pellatro-view: /dev/null:1: not a solutions file: the file is empty\n",
     .unchanged = {}},
    // The folder's name was echoed raw, on two lines.
    {.name = "OutputFolderWithALineEnd",
     .setup = record_only,
     .how = {program::viewer, {"-o", "no\nfolder", "r.txt"}},
     .status = 1,
     .err = "pellatro-view: 'no'$'\\n''folder/pellatro-solution-1.html': cannot write: No such file or "
            "directory\n",
     .unchanged = {"r.txt"}},
};

void PrintTo(const file_case& c, std::ostream* out) { *out << c.name; }

class GivenFile : public testing::TestWithParam<file_case> {};

TEST_P(GivenFile, WrittenOrRefusedWithoutWaiting) {
    const file_case& c = GetParam();
    scratch_folder folder;
    const int held = c.setup(folder.path());
    std::vector<std::string> before;
    for (const char* name : c.unchanged) before.push_back(read_file(folder / name));
    const run_result result = run_bounded(folder.path(), c.how, 300);
    if (held >= 0) close(held);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    for (size_t i = 0; i < c.unchanged.size(); ++i) {
        EXPECT_EQ(read_file(folder / c.unchanged[i]), before[i]) << c.unchanged[i];
    }
    for (const char* name : c.absent) EXPECT_FALSE(fs::exists(folder / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Misuse, GivenFile, testing::ValuesIn(FILE_CASES),
                         [](const testing::TestParamInfo<file_case>& case_info) {
                             return std::string(case_info.param.name);
                         });

// A run writing a FIFO and a viewer reading it, started in either order:
// the viewer waited for the run's lock while the run waited for it to read
// (the record of the Soma cube is more than a pipe holds).
TEST(GivenFile, FifoMeetsItsViewerInEitherOrder) {
    for (const bool viewer_first : {true, false}) {
        SCOPED_TRACE(viewer_first ? "viewer first" : "run first");
        scratch_folder folder;
        scratch_folder streams;
        ASSERT_EQ(mkfifo((folder / "ff").c_str(), 0600), 0);
        const launch run{program::solver,
                         {"-q", "--puzzle", (PUZZLES / "soma-cube.toml").string(), "--solutions", "ff"}};
        const launch viewer{program::viewer, {"--solution", "480", "-o", streams.path().string(), "ff"}};
        const pid_t first = viewer_first ? start(folder.path(), viewer, streams / "v-out", streams / "v-err")
                                         : start(folder.path(), run, streams / "r-out", streams / "r-err");
        usleep(200000);
        const pid_t second = viewer_first
                                 ? start(folder.path(), run, streams / "r-out", streams / "r-err")
                                 : start(folder.path(), viewer, streams / "v-out", streams / "v-err");
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        run_result one;
        run_result other;
        for (const auto& [pid, result] : {std::pair{first, &one}, std::pair{second, &other}}) {
            if (!ended_within(pid, 300, *result)) {
                kill(pid, SIGKILL);
                wait_into(pid, *result);
                ADD_FAILURE() << "deadlocked";
            }
        }
        const run_result& solver = viewer_first ? other : one;
        const run_result& drawer = viewer_first ? one : other;
        EXPECT_EQ(solver.status, 0) << read_file(streams / "r-err");
        EXPECT_EQ(read_file(streams / "r-err"), "");
        EXPECT_EQ(drawer.status, 0) << read_file(streams / "v-err");
        EXPECT_EQ(read_file(streams / "v-out"), (streams.path() / "pellatro-solution-480.html").string() +
                                                    "\n" + (streams.path() / "pellatro-view3d.js").string() +
                                                    "\n");
    }
}

// ---------------------------------------------------------------------------
// Limits

// Every part was open at once: under `ulimit -n 24` a merge of 64 parts
// failed, naming whichever part came first past the limit.
TEST(OpenFilesLimit, MergeOfMorePartsThanMayBeOpenAtOnce) {
    scratch_folder folder;
    const std::string soma = (PUZZLES / "soma-cube.toml").string();
    const run_result whole =
        run_in(folder.path(), {program::solver, {"--puzzle", soma, "--solutions", "w.txt"}});
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::vector<std::string> merge{"--merge"};
    for (int k = 1; k <= 64; ++k) {
        const std::string part = std::to_string(k) + "/64";
        ASSERT_EQ(run_in(folder.path(), {program::solver, {"-q", "--puzzle", soma, "--part", part}}).status,
                  0);
        merge.push_back("pellatro-part-" + std::to_string(k) + "-of-64.txt");
    }
    merge.insert(merge.end(), {"--solutions", "m.txt"});
    launch limited{program::solver, merge};
    limited.open_files = 24;
    const run_result merged = run_in(folder.path(), limited);
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.err, "");
    const auto masked = [](std::string text) {
        const size_t at = text.rfind("total run time = ");
        return at == std::string::npos ? text : text.substr(0, at);
    };
    EXPECT_EQ(masked(merged.out), masked(whole.out));
    EXPECT_EQ(masked(read_file(folder / "m.txt")), masked(read_file(folder / "w.txt")));
}

// A puzzle of `entries` unit cubes in a row, each an entry of its own.
std::string row_of_unit_cubes(int entries, const std::string& name) {
    static constexpr char NAMES[] = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string text = "name = \"" + name + "\"\nbox = [" + std::to_string(entries) + ", 1, 1]\n";
    for (int e = 0; e < entries; ++e) {
        text += "[[piece]]\nname = \"" + std::string(1, NAMES[e]) + "\"\nsize = [1, 1, 1]\n";
    }
    return text;
}

struct limit_case {
    const char* name;
    std::string puzzle;
    std::vector<std::string> viewer_args;  // after which the record "r.txt" is read
    const char* written;                   // the one file the viewer writes
    std::string holds;                     // what that file holds somewhere
};

const limit_case LIMIT_CASES[] = {
    // Names allow 61 entries, but the limit said 64.
    {"EveryPieceNameTaken", row_of_unit_cubes(61, "Row"), {}, "pellatro-solution-1.html", "Row: solution 1"},
    // The longest name a record carries, and the viewer reads back.
    {"LongestName",
     row_of_unit_cubes(2, std::string(1024, 'n')),
     {},
     "pellatro-solution-1.html",
     std::string(1024, 'n') + ": solution 1"},
    // A banner inside the banner line cut it there: pages titled "friends
    // call it", and --all refused the record.
    {"NameHoldingTheBanner",
     row_of_unit_cubes(2, "Cube, as Pellatro Solver, puzzle friends call it"),
     {"--all"},
     "pellatro-run-1-solution-1.html",
     "<title>Cube, as Pellatro Solver, puzzle friends call it: "},
    {"NameStartingWithTheBanner",
     row_of_unit_cubes(2, "Pellatro Solver, x"),
     {"--stl", "."},
     "piece-1.stl",
     "pellatro-view piece"},
};

void PrintTo(const limit_case& c, std::ostream* out) { *out << c.name; }

class RecordLimit : public testing::TestWithParam<limit_case> {};

TEST_P(RecordLimit, RunAndViewerTakeWhatTheLimitsAllow) {
    const limit_case& c = GetParam();
    scratch_folder folder;
    write_file(folder / "p.toml", c.puzzle);
    const run_result run =
        run_in(folder.path(), {program::solver, {"-q", "--puzzle", "p.toml", "--solutions", "r.txt"}});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("All branches exhausted, 1 solutions, ", 0), 0U) << run.out;
    std::vector<std::string> args = c.viewer_args;
    args.push_back("r.txt");
    const run_result view = run_in(folder.path(), {program::viewer, args});
    EXPECT_EQ(view.status, 0) << view.err;
    EXPECT_EQ(view.err, "");
    EXPECT_NE(view.out.find(c.written), std::string::npos) << view.out;
    EXPECT_NE(read_file(folder / c.written).find(c.holds), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Misuse, RecordLimit, testing::ValuesIn(LIMIT_CASES),
                         [](const testing::TestParamInfo<limit_case>& case_info) {
                             return std::string(case_info.param.name);
                         });

// Under a limit on address space just above what loading the program needs,
// the C++ runtime got no room for its emergency exceptions, and the first
// failed allocation ended a run in std::terminate (status 134). At every
// limit a run either is refused by the loader (status 127, before the
// program runs), says it is out of memory, or succeeds.
TEST(MemoryLimit, EveryLimitNearTheStartIsOutOfMemoryNeverAnAbort) {
    SKIP_UNDER_ADDRESS_SANITIZER();
    scratch_folder folder;
    write_file(folder / "p.toml", read_file(PUZZLES / "soma-cube.toml"));
    ASSERT_EQ(
        run_in(folder.path(), {program::solver, {"-q", "--puzzle", "p.toml", "--solutions", "r.txt"}}).status,
        0);
    fs::create_directory(folder / "pages");
    const std::vector<launch> runs = {
        {program::solver, {"--solutions", "built-in.txt"}},
        {program::solver, {"-q", "--puzzle", "p.toml", "--solutions", "puzzle.txt"}},
        {program::viewer, {"--solution", "1", "-o", "pages", "r.txt"}},
    };
    for (const launch& base : runs) {
        const std::string program_name = base.which == program::solver ? "pellatro" : "pellatro-view";
        int out_of_memory = 0;
        for (rlim_t limit = 5000; limit <= 12000; limit += 30) {
            SCOPED_TRACE(program_name + " " + base.args[0] + " under ulimit -v " + std::to_string(limit));
            launch how = base;
            how.memory_kib = limit;
            const run_result result = run_in(folder.path(), how);
            ASSERT_EQ(result.signal, 0) << result.err;
            if (result.status == 127) continue;  // the loader's refusal: the program never ran
            if (result.status == 0) continue;
            ASSERT_EQ(result.status, 1);
            ASSERT_EQ(result.err, program_name + ": out of memory\n");
            ++out_of_memory;
        }
        EXPECT_GT(out_of_memory, 0) << program_name << " " << base.args[0];
    }
}

// ---------------------------------------------------------------------------
// Kills

// A record as a kill or a full disk leaves it: the whole record of a run,
// cut at a byte.
enum class cut_at {
    solution_header,  // in the "Solution 3" line
    picture_line,     // in the first picture line of Solution 3
    between_picture_lines,
    placed_line,  // in the "Placed" line of Solution 3
    first_solution,
    before_the_first_solution,  // just after the header's empty line
};

// Where in `record` the cut falls.
size_t cut_offset(const std::string& record, cut_at where) {
    const size_t third = record.find("\nSolution 3\n") + 1;
    const size_t first = record.find("\nSolution 1\n") + 1;
    switch (where) {
        case cut_at::solution_header: return third + 9;
        case cut_at::picture_line: return third + 11 + 4;
        case cut_at::between_picture_lines: return record.find('\n', third + 11) + 1;
        case cut_at::placed_line: return record.find("Placed", third) + 12;
        case cut_at::first_solution: return first + 15;
        case cut_at::before_the_first_solution: return first;
    }
    return 0;
}

struct kill_case {
    const char* name;
    cut_at where;
    bool appended_after;  // another run appended its record after the cut
    std::vector<std::string> viewer_args;
    int status;
    std::string err_end;               // how standard error ends; "" for nothing on it
    std::vector<std::string> written;  // the lines of standard output: the files the viewer writes
};

const char* const CUT_IN_THIRD =
    "; run 1 was cut short there, in Solution 3, and is drawn up to Solution 2\n";
// The pages, then the script of their 3-D view.
const std::vector<std::string> FIRST_TWO = {"pellatro-solution-1.html", "pellatro-solution-2.html",
                                            "pellatro-view3d.js"};

// Cut in a solution, the record was refused whole although the solutions
// before the cut were good.
const kill_case KILL_CASES[] = {
    {"InASolutionHeader", cut_at::solution_header, false, {"--solution", "1-9"}, 0, CUT_IN_THIRD, FIRST_TWO},
    {"InAPictureLine", cut_at::picture_line, false, {"--solution", "1-9"}, 0, CUT_IN_THIRD, FIRST_TWO},
    {"BetweenPictureLines",
     cut_at::between_picture_lines,
     false,
     {"--solution", "1-9"},
     0,
     CUT_IN_THIRD,
     FIRST_TWO},
    {"InAPlacedLine", cut_at::placed_line, false, {"--solution", "1-9"}, 0, CUT_IN_THIRD, FIRST_TWO},
    {"InTheIndex",
     cut_at::placed_line,
     false,
     {},
     0,
     CUT_IN_THIRD,
     {"pellatro-solution-1.html", "pellatro-solution-2.html", "pellatro-index.html",
      "pellatro-solutions.html", "pellatro-view3d.js"}},
    {"ThenAnotherRun",
     cut_at::placed_line,
     true,
     {"--all", "--solution", "2"},
     0,
     CUT_IN_THIRD,
     {"pellatro-run-1-solution-2.html", "pellatro-run-2-solution-2.html", "pellatro-view3d.js"}},
    // Nothing whole to draw: refused as before, at the cut.
    {"InTheFirstSolution",
     cut_at::first_solution,
     false,
     {},
     1,
     ": picture line 1 of Solution 1 has 4 characters, expected 26\n",
     {}},
    // The pieces are whole: --stl refused a record without solutions.
    {"BeforeTheFirstSolution",
     cut_at::before_the_first_solution,
     false,
     {"--stl", "."},
     0,
     "",
     {"./piece-V.stl: print 1 copy", "./piece-L.stl: print 1 copy", "./piece-T.stl: print 1 copy",
      "./piece-Z.stl: print 1 copy", "./piece-A.stl: print 1 copy", "./piece-B.stl: print 1 copy",
      "./piece-P.stl: print 1 copy", "./box.stl: print 1, the tray for the box",
      "./pieces.txt: what to print, and how many"}},
};

void PrintTo(const kill_case& c, std::ostream* out) { *out << c.name; }

class KilledRun : public testing::TestWithParam<kill_case> {};

std::string whole_soma_record() {
    static const std::string record = [] {
        scratch_folder folder;
        const run_result run =
            run_in(folder.path(),
                   {program::solver,
                    {"-q", "--puzzle", (PUZZLES / "soma-cube.toml").string(), "--solutions", "r.txt"}});
        EXPECT_EQ(run.status, 0) << run.err;
        return read_file(folder / "r.txt");
    }();
    return record;
}

TEST_P(KilledRun, ViewerDrawsTheWholeSolutionsBeforeTheCut) {
    const kill_case& c = GetParam();
    const std::string record = whole_soma_record();
    ASSERT_FALSE(record.empty());
    std::string text = record.substr(0, cut_offset(record, c.where));
    // The next run starts its record on a line of its own.
    if (c.appended_after) text += "\n" + record;
    scratch_folder folder;
    write_file(folder / "r.txt", text);
    std::vector<std::string> args = c.viewer_args;
    args.push_back("r.txt");
    const run_result view = run_in(folder.path(), {program::viewer, args});
    EXPECT_EQ(view.status, c.status) << view.err;
    EXPECT_EQ(view.err.find('\n'), view.err.empty() ? std::string::npos : view.err.size() - 1) << view.err;
    if (c.err_end.empty()) {
        EXPECT_EQ(view.err, "");
    } else {
        ASSERT_GE(view.err.size(), c.err_end.size()) << view.err;
        EXPECT_EQ(view.err.substr(view.err.size() - c.err_end.size()), c.err_end) << view.err;
        EXPECT_EQ(view.err.rfind("pellatro-view: r.txt:", 0), 0U) << view.err;
    }
    std::string listed;
    for (const std::string& name : c.written) listed += name + "\n";
    EXPECT_EQ(view.out, listed);
}

INSTANTIATE_TEST_SUITE_P(Misuse, KilledRun, testing::ValuesIn(KILL_CASES),
                         [](const testing::TestParamInfo<kill_case>& case_info) {
                             return std::string(case_info.param.name);
                         });

}  // namespace
