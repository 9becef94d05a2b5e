// End-to-end tests: the built program, run in fresh temporary folders, with
// its console, its error stream, its exit status and its solutions file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "builtin_e2e_support.h"
#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

using namespace builtin_e2e;
using e2e::read_file;
using e2e::scratch_folder;

constexpr const char* SOLUTIONS_NAME = "PellatroSolutions.txt";

// ---------------------------------------------------------------------------
// What a run prints, written from the program's rules

// The pieces in catalogue order: three shapes, each listing its pieces from
// the highest shown number down; the orientation count of each shape.
struct listed_shape {
    int highest_number;
    int pieces;
    int cubes;
    const char* label;
    int orientations;
};
constexpr std::array<listed_shape, 3> SHAPES{{
    {.highest_number = 6, .pieces = 6, .cubes = 12, .label = "2x2x3", .orientations = 3},
    {.highest_number = 12, .pieces = 6, .cubes = 8, .label = "2x1x4", .orientations = 6},
    {.highest_number = 17, .pieces = 5, .cubes = 1, .label = "1x1x1", .orientations = 1},
}};

// Banner, piece list, orientation lines and the empty line after them: the
// same on the console and at the head of every file record.
std::string expected_startup() {
    std::string text = "Pellatro Solver, exhaustive 5x5x5 packing search\n\n";
    for (const listed_shape& shape : SHAPES) {
        for (int i = 0; i < shape.pieces; ++i) {
            append_format(text, "Piece %2d has %d cubes, labeled %s\n", shape.highest_number - i, shape.cubes,
                          shape.label);
        }
    }
    text += "\n\n";
    int position = 1;
    for (const listed_shape& shape : SHAPES) {
        for (int i = 0; i < shape.pieces; ++i) {
            append_format(text, "Piece %2d has %d unique rotational orientations\n", position++,
                          shape.orientations);
        }
    }
    text += "\n";
    return text;
}

// The one filling the search keeps, y = 5 at the top, z = 5 leftmost; '.'
// stands for a blank, so that the trailing blanks show.
constexpr std::array<const char*, 5> SOLUTION_ROWS{{
    ".9.4.4.7.7....9.4.4.3.3....9.4.4.3.3....9.A.A.A.A....H.A.A.A.A..",
    ".9.4.4.7.7....9.4.4.3.3....9.4.4.3.3....9.G.1.1.1....C.C.1.1.1..",
    ".5.5.5.7.7....5.5.5.3.3....2.2.F.3.3....2.2.1.1.1....C.C.1.1.1..",
    ".5.5.5.7.7....5.5.5.E.B....2.2.6.6.B....2.2.6.6.B....C.C.6.6.B..",
    ".8.8.8.8.D....8.8.8.8.B....2.2.6.6.B....2.2.6.6.B....C.C.6.6.B..",
}};

std::string expected_picture() {
    std::string text;
    for (const char* row : SOLUTION_ROWS) {
        for (const char* c = row; *c != '\0'; ++c) text += *c == '.' ? ' ' : *c;
        text += '\n';
    }
    return text;
}

// Each piece is anchored at the first empty cell in scan order (z slowest,
// then y, then x), so the piece order of a filling is the order in which its
// pieces first appear in that scan. Cell (x, y, z) stands in column
// 13 * (5 - z) + 2 * x - 1 of the picture row of y.
std::string permutation_line_of_solution() {
    std::string line = "Permutation: ";
    std::set<char> seen;
    for (int z = 1; z <= 5; ++z) {
        for (int y = 1; y <= 5; ++y) {
            for (int x = 1; x <= 5; ++x) {
                const char c = SOLUTION_ROWS[static_cast<size_t>(5 - y)][13 * (5 - z) + 2 * x - 1];
                if (!seen.insert(c).second) continue;
                append_format(line, "%02d ", c <= '9' ? c - '0' : c - 'A' + 10);
            }
        }
    }
    EXPECT_EQ(seen.size(), 17U) << "the solution picture should show 17 pieces";
    return line + "\n";
}

constexpr const char* MASKED_REPORT_TIME = "Total run time = HH:MM:SS, permutation rate = N / second\n";

// The first three progress reports, at 1,000,000, 2,000,000 and 5,000,000
// permutations: the counts 3,000,000 and 4,000,000 are reached while the
// search backs up and print nothing.
std::string expected_first_reports() {
    std::string text;
    text += "permutation: 06 12 05 11 17 10 09 08 07 01 16 04 15 14 02 03 13 \n";
    text += "orientation: 01 03 03 05 01 04 04 04 04 03 01 03 01 00 00 00 00 \n";
    text += "permutations = 1000000, tiles attempted = 3488850, tiles succeeded = 362095, ";
    text += "solutions = 0, duplicates = 0\n";
    text += MASKED_REPORT_TIME;
    text += "permutation: 06 12 11 17 05 01 10 16 02 09 15 14 13 08 03 04 07 \n";
    text += "orientation: 01 05 05 01 02 02 05 01 01 02 01 01 01 00 00 00 00 \n";
    text += "permutations = 2000000, tiles attempted = 6728856, tiles succeeded = 727672, ";
    text += "solutions = 0, duplicates = 0\n";
    text += MASKED_REPORT_TIME;
    text += "permutation: 06 17 01 12 02 11 16 15 14 05 03 04 07 08 09 10 13 \n";
    text += "orientation: 02 01 02 05 01 05 01 01 01 00 00 00 00 00 00 00 00 \n";
    text += "permutations = 5000000, tiles attempted = 16753383, tiles succeeded = 1820603, ";
    text += "solutions = 0, duplicates = 0\n";
    text += MASKED_REPORT_TIME;
    return text;
}

// The console block of the one new solution, timing masked.
std::string expected_solution_block() {
    std::string text = "\nSolution 1\n" + expected_picture() + permutation_line_of_solution();
    text += "Orientation: 03 03 05 01 01 02 02 05 01 01 02 03 02 01 01 01 03 \n";
    text += "permutations = 15854316, tiles attempted = 51636956, tiles succeeded = 5809706, ";
    text += "solutions = 1, duplicates = 0\n";
    text += MASKED_REPORT_TIME;
    text += "\n";
    return text;
}

constexpr int DUPLICATES_OF_A_RUN = 2;

const std::string EXHAUSTED_LINE =
    "\nAll permutations exhausted, 1 unique solutions found, 2 duplicate rotations/piece-exchanges "
    "discarded\n";
const std::string TOTALS_LINE =
    "Total permutations = 44324893, tiles attempted = 141989181, tiles succeeded = 16406148\n";
const std::string MASKED_AVERAGE_LINE = "Average piece order permutation rate = N / second\n";

// The console's last lines: the two times on lines of their own.
std::string expected_console_summary() {
    return EXHAUSTED_LINE + TOTALS_LINE + "Total run time = HH:MM:SS\n" +
           "total time to find last unique solution = HH:MM:SS\n" + MASKED_AVERAGE_LINE;
}

// One run's record in the solutions file, timing masked.
std::string expected_file_record() {
    return expected_startup() + "Solution 1\n" + expected_picture() + EXHAUSTED_LINE + TOTALS_LINE +
           "Total run time = HH:MM:SS, Total time to find last unique solution = HH:MM:SS\n" +
           MASKED_AVERAGE_LINE;
}

// The parts of a complete run's console that do not depend on the solutions
// file: start-up listing, the first reports, the solution, the summary.
void expect_complete_console(const std::string& console) {
    const std::string masked = mask_timing(console);
    const std::string startup = expected_startup();
    EXPECT_EQ(slice(masked, 0, startup.size()), startup);
    const std::string reports = expected_first_reports();
    EXPECT_EQ(slice(masked, startup.size(), reports.size()), reports);
    const size_t solution = masked.find("\nSolution ");
    ASSERT_NE(solution, std::string::npos) << "no solution on the console";
    EXPECT_EQ(masked.find("\nSolution ", solution + 1), std::string::npos) << "a second solution";
    const std::string block = expected_solution_block();
    EXPECT_EQ(masked.substr(solution, block.size()), block);
    const std::string summary = expected_console_summary();
    ASSERT_GE(masked.size(), summary.size());
    EXPECT_EQ(masked.substr(masked.size() - summary.size()), summary);
}

// ---------------------------------------------------------------------------
// One complete run, shared by the tests of its console and its file

class FullRun : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        scratch_folder folder;
        result_ = run_program_in(folder.path());
        file_ = read_file(folder / SOLUTIONS_NAME);
    }
    static run_result result_;
    static std::string file_;
};
run_result FullRun::result_;
std::string FullRun::file_;

TEST_F(FullRun, StartupListingIsTheSameOnTheConsoleAndInTheFile) {
    const std::string startup = expected_startup();
    EXPECT_EQ(slice(result_.out, 0, startup.size()), startup);
    EXPECT_EQ(slice(file_, 0, startup.size()), startup);
    // The search's output follows at once: the first progress report.
    EXPECT_EQ(slice(result_.out, startup.size(), 13), "permutation: ");
    EXPECT_EQ(slice(file_, startup.size(), 11), "Solution 1\n");
}

TEST_F(FullRun, ProgressReportsComeAtReportedMillionsOnly) {
    const std::string masked = mask_timing(result_.out);
    const std::string startup = expected_startup();
    const std::string reports = expected_first_reports();
    EXPECT_EQ(slice(masked, startup.size(), reports.size()), reports);
    EXPECT_EQ(masked.find("permutations = 3000000,"), std::string::npos);
    EXPECT_EQ(masked.find("permutations = 4000000,"), std::string::npos);

    // Every line of the search belongs to a progress report, a solution or a
    // duplicate; the counters of each report agree with what came before it.
    const std::vector<std::string> lines = split_lines(slice(masked, startup.size()));
    const size_t summary_lines = split_lines(expected_console_summary()).size();
    ASSERT_GT(lines.size(), summary_lines);
    const size_t end = lines.size() - summary_lines;
    int solutions = 0;
    int duplicates = 0;
    int64_t last_permutations = 0;
    int64_t last_attempted = 0;
    for (size_t i = 0; i < end; ++i) {
        const std::string& line = lines[i];
        SCOPED_TRACE("console line after the listing: " + std::to_string(i + 1));
        if (starts_with(line, "permutation: ")) {
            ASSERT_LT(i + 3, end);
            EXPECT_TRUE(starts_with(lines[i + 1], "orientation: "));
            int64_t permutations = 0;
            int64_t attempted = 0;
            int64_t succeeded = 0;
            int reported_solutions = -1;
            int reported_duplicates = -1;
            ASSERT_EQ(
                std::sscanf(lines[i + 2].c_str(),
                            "permutations = %" SCNd64 ", tiles attempted = %" SCNd64
                            ", tiles succeeded = %" SCNd64 ", solutions = %d, duplicates = %d",
                            &permutations, &attempted, &succeeded, &reported_solutions, &reported_duplicates),
                5)
                << lines[i + 2];
            EXPECT_EQ(permutations % 1000000, 0);
            EXPECT_GT(permutations, last_permutations);
            EXPECT_GE(attempted, last_attempted);
            EXPECT_LE(succeeded, attempted);
            EXPECT_EQ(reported_solutions, solutions);
            EXPECT_EQ(reported_duplicates, duplicates);
            EXPECT_EQ(lines[i + 3] + "\n", MASKED_REPORT_TIME);
            last_permutations = permutations;
            last_attempted = attempted;
            i += 3;
        } else if (line.empty() && i + 1 < end && starts_with(lines[i + 1], "Solution ")) {
            ++solutions;
            EXPECT_EQ(lines[i + 1], "Solution " + std::to_string(solutions));
            i += 11;  // the header, the picture, four report lines and an empty line
        } else if (starts_with(line, "Discarded duplicate")) {
            ++duplicates;
            EXPECT_EQ(line,
                      "Discarded duplicate rotated/piece-exchanged solution " + std::to_string(duplicates));
        } else {
            ADD_FAILURE() << "unexpected console line: \"" << line << "\"";
        }
    }
    EXPECT_EQ(solutions, 1);
    EXPECT_EQ(duplicates, DUPLICATES_OF_A_RUN);
    EXPECT_LT(last_permutations, 44324893);
}

TEST_F(FullRun, OneSolutionThenNumberedDuplicatesAndTheSummary) {
    EXPECT_EQ(result_.status, 0);
    EXPECT_EQ(result_.err, "");
    expect_complete_console(result_.out);

    // The duplicates come after the solution, numbered from 1.
    const std::string& out = result_.out;
    const size_t solution = out.find("\nSolution 1\n");
    size_t from = solution;
    for (int n = 1; n <= DUPLICATES_OF_A_RUN; ++n) {
        const std::string line =
            "\nDiscarded duplicate rotated/piece-exchanged solution " + std::to_string(n) + "\n";
        const size_t at = out.find(line, from);
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_GT(at, solution);
        from = at + line.size() - 1;  // the line end starts the next line
    }
    EXPECT_EQ(out.find("Discarded duplicate", from), std::string::npos) << "more duplicates than counted";
}

TEST_F(FullRun, FileRecordHasTheRecordShapeAndTheConsoleTimes) {
    EXPECT_EQ(mask_timing(file_), expected_file_record());

    // The summary's times and average are the same on both outputs, and the
    // last solution time was taken before the solution's report took its time.
    const std::string& out = result_.out;
    const std::string console_total = value_after(out, "\nTotal run time = ", duration_length_at, "\n");
    const std::string console_last =
        value_after(out, "\ntotal time to find last unique solution = ", duration_length_at, "\n");
    const std::string file_total = value_after(file_, "\nTotal run time = ", duration_length_at, ", ");
    const std::string file_last =
        value_after(file_, ", Total time to find last unique solution = ", duration_length_at, "\n");
    const std::string average = "\nAverage piece order permutation rate = ";
    const std::string console_average = value_after(out, average, rate_length_at, " / second\n");
    const std::string report_time =
        value_after(out, "Total run time = ", duration_length_at, ", ", out.find("\nSolution 1\n"));
    ASSERT_NE(console_total, "");
    ASSERT_NE(console_last, "");
    ASSERT_NE(report_time, "");
    ASSERT_NE(console_average, "");
    EXPECT_EQ(file_total, console_total);
    EXPECT_EQ(file_last, console_last);
    EXPECT_EQ(value_after(file_, average, rate_length_at, " / second\n"), console_average);
    EXPECT_LE(seconds_of(console_last), seconds_of(report_time));
    EXPECT_LE(seconds_of(console_last), seconds_of(console_total));
}

// ---------------------------------------------------------------------------
// The search on several threads

// The one-thread run's console and file, read once.
const run_result& one_job_run() {
    static const run_result result = [] {
        scratch_folder folder;
        run_result run = run_program_in(folder.path());
        run.out += "\n--- file ---\n" + read_file(folder / SOLUTIONS_NAME);
        return run;
    }();
    return result;
}

class Jobs : public testing::TestWithParam<const char*> {};

// Every line but for the clock figures: the reports with their orders,
// orientations and counters, the solution, the duplicates, the summary and
// the file record.
TEST_P(Jobs, SameConsoleAndFileAsOneThread) {
    scratch_folder folder;
    run_setup setup;
    setup.how.args = {"--jobs", GetParam()};
    run_result many = run_program_in(folder.path(), setup);
    many.out += "\n--- file ---\n" + read_file(folder / SOLUTIONS_NAME);
    const run_result& one = one_job_run();
    EXPECT_EQ(many.status, 0);
    EXPECT_EQ(many.err, "");
    EXPECT_EQ(mask_timing(many.out), mask_timing(one.out));
}

INSTANTIATE_TEST_SUITE_P(Threads, Jobs, testing::Values("1", "2", "3", "7"),
                         [](const testing::TestParamInfo<const char*>& case_info) {
                             return std::string("Jobs") + case_info.param;
                         });

// ---------------------------------------------------------------------------
// Successive runs

TEST(Rerun, SecondRunAppendsACompleteRecordAfterTheFirst) {
    scratch_folder folder;
    const run_result first = run_program_in(folder.path());
    const std::string first_record = read_file(folder / SOLUTIONS_NAME);
    const run_result second = run_program_in(folder.path());
    const std::string both = read_file(folder / SOLUTIONS_NAME);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(mask_timing(first_record), expected_file_record());
    ASSERT_GT(both.size(), first_record.size());
    EXPECT_EQ(both.substr(0, first_record.size()), first_record);
    EXPECT_EQ(mask_timing(both.substr(first_record.size())), expected_file_record());
}

// ---------------------------------------------------------------------------
// Failures of the solutions file

// Every entry under `folder` with its kind, symbolic links not followed.
void list_entries(const fs::path& folder, const fs::path& prefix, std::set<std::string>& names) {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored)) {
        const fs::file_status status = entry.symlink_status(ignored);
        const fs::path name = prefix / entry.path().filename();
        names.insert(name.string() + (fs::is_symlink(status)     ? " (link)"
                                      : fs::is_directory(status) ? " (folder)"
                                                                 : " (file)"));
        if (fs::is_directory(status)) list_entries(entry.path(), name, names);
    }
}

std::set<std::string> entries_under(const fs::path& folder) {
    std::set<std::string> names;
    list_entries(folder, fs::path(), names);
    return names;
}

struct open_failure_case {
    const char* name;
    int expected_errno;
    bool needs_unprivileged;  // the case cannot fail for root
    void (*prepare)(const fs::path& folder);
};

const std::array<open_failure_case, 4> OPEN_FAILURES{{
    {"DirectoryOfThatName", EISDIR, false,
     [](const fs::path& folder) { fs::create_directory(folder / SOLUTIONS_NAME); }},
    {"LinkIntoMissingFolder", ENOENT, false,
     [](const fs::path& folder) {
         fs::create_symlink("no-such-folder/PellatroSolutions.txt", folder / SOLUTIONS_NAME);
     }},
    {"LinkToItself", ELOOP, false,
     [](const fs::path& folder) { fs::create_symlink(SOLUTIONS_NAME, folder / SOLUTIONS_NAME); }},
    {"FolderWithoutWritePermission", EACCES, true,
     [](const fs::path& folder) {
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
     }},
}};

// Names the case in test listings and failure messages.
void PrintTo(const open_failure_case& failure, std::ostream* out) { *out << failure.name; }

class OpenFailure : public testing::TestWithParam<open_failure_case> {};

TEST_P(OpenFailure, OneErrorLineStatusOneAndNothingElse) {
    const open_failure_case& failure = GetParam();
    if (failure.needs_unprivileged && geteuid() == 0) {
        GTEST_SKIP() << "running as root, which may write into any folder";
    }
    scratch_folder folder;
    failure.prepare(folder.path());
    const std::set<std::string> before = entries_under(folder.path());
    const run_result result = run_program_in(folder.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("pellatro: cannot open PellatroSolutions.txt: ") +
                              std::strerror(failure.expected_errno) + "\n");
    EXPECT_EQ(entries_under(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(SolutionsFile, OpenFailure, testing::ValuesIn(OPEN_FAILURES),
                         [](const testing::TestParamInfo<open_failure_case>& case_info) {
                             return std::string(case_info.param.name);
                         });

TEST(WriteFailure, FullDeviceKeepsTheConsoleAndEndsWithStatusOne) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    scratch_folder folder;
    fs::create_symlink("/dev/full", folder / SOLUTIONS_NAME);
    const run_result result = run_program_in(folder.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "pellatro: cannot write PellatroSolutions.txt: No space left on device\n");
    expect_complete_console(result.out);
}

// ---------------------------------------------------------------------------
// The console: closed, full, a pipe closed early

// What a run leaves in its folder.
enum class solutions_after {
    one_record,  // one whole record in the solutions file
    no_file,     // nothing at all
    unchecked,   // whatever the run managed before it ended
};

struct console_fault_case {
    const char* name;
    run_setup setup;
    int status;       // the exit status, or -1 for a run ended by `signal`
    int signal;       // the signal that ends the run, 0 when it exits
    const char* err;  // all of standard error
    solutions_after solutions;
};

constexpr const char* CLOSED_CONSOLE_LINE = "pellatro: cannot write standard output: Bad file descriptor\n";
constexpr const char* FULL_CONSOLE_LINE = "pellatro: cannot write standard output: No space left on device\n";

const console_fault_case CONSOLE_FAULTS[] = {
    {.name = "StandardOutputClosed",
     .setup = {{}, console_kind::closed, false},
     .status = 1,
     .signal = 0,
     .err = CLOSED_CONSOLE_LINE,
     .solutions = solutions_after::no_file},
    {.name = "HelpWithStandardOutputClosed",
     .setup = {{{"--help"}}, console_kind::closed, false},
     .status = 1,
     .signal = 0,
     .err = CLOSED_CONSOLE_LINE,
     .solutions = solutions_after::no_file},
    {.name = "FullDevice",
     .setup = {{}, console_kind::full_device, false},
     .status = 1,
     .signal = 0,
     .err = FULL_CONSOLE_LINE,
     .solutions = solutions_after::one_record},
    // With standard error closed, the file must not take its number, or the
    // failure's line would land in the record.
    {.name = "FullDeviceWithStandardErrorClosed",
     .setup = {{}, console_kind::full_device, true},
     .status = 1,
     .signal = 0,
     .err = "",
     .solutions = solutions_after::one_record},
    {.name = "PipeClosedByTheReader",
     .setup = {{}, console_kind::broken_pipe, false},
     .status = -1,
     .signal = SIGPIPE,
     .err = "",
     .solutions = solutions_after::unchecked},
};

void PrintTo(const console_fault_case& fault, std::ostream* out) { *out << fault.name; }

class ConsoleFault : public testing::TestWithParam<console_fault_case> {};

TEST_P(ConsoleFault, OneErrorLineAndTheRecordKeptWhole) {
    const console_fault_case& fault = GetParam();
    scratch_folder folder;
    const run_result result = run_program_in(folder.path(), fault.setup);
    EXPECT_EQ(result.status, fault.status);
    EXPECT_EQ(result.signal, fault.signal);
    EXPECT_EQ(result.err, fault.err);
    switch (fault.solutions) {
        case solutions_after::one_record:
            EXPECT_EQ(mask_timing(read_file(folder / SOLUTIONS_NAME)), expected_file_record());
            break;
        case solutions_after::no_file:
            EXPECT_EQ(entries_under(folder.path()), std::set<std::string>());
            break;
        case solutions_after::unchecked: break;
    }
}

INSTANTIATE_TEST_SUITE_P(Console, ConsoleFault, testing::ValuesIn(CONSOLE_FAULTS),
                         [](const testing::TestParamInfo<console_fault_case>& case_info) {
                             return std::string(case_info.param.name);
                         });

// ---------------------------------------------------------------------------
// The command line

constexpr const char* USAGE_LINE = "Usage: pellatro [OPTION]...\n";
// The whole of --version, and the end of --help.
constexpr const char* VERSION_TEXT = "pellatro " PELLATRO_VERSION
                                     "\n"
                                     "Copyright (C) 2026-2027 the pellatro authors.\n"
                                     "License MIT: <https://opensource.org/licenses/MIT>.\n"
                                     "This is free software: you are free to change and redistribute it.\n"
                                     "There is NO WARRANTY, to the extent permitted by law.\n";
constexpr const char* HELP_END =
    "\n\nTo report a problem, give the command you ran, what it printed and the\n"
    "first line of --version to whoever gave you pellatro (see its README).\n";

struct option_case {
    const char* name;
    std::vector<std::string> args;
    const char* out;  // all of standard output; USAGE_LINE stands for the whole usage text
    const char* err;  // all of standard error
    int status;
};

const option_case OPTION_CASES[] = {
    {"Help", {"--help"}, USAGE_LINE, "", 0},
    {"ShortHelp", {"-h"}, USAGE_LINE, "", 0},
    {"Version", {"--version"}, VERSION_TEXT, "", 0},
    {"AbbreviatedVersion", {"--vers"}, VERSION_TEXT, "", 0},
    {"HelpBeforeVersion", {"--version", "-h"}, USAGE_LINE, "", 0},
    {"UnknownLongOption", {"--bogus"}, "", "pellatro: unknown option '--bogus' (see pellatro --help)\n", 2},
    {"UnknownLongOptionWithValue",
     {"--bogus=1"},
     "",
     "pellatro: unknown option '--bogus' (see pellatro --help)\n",
     2},
    {"UnknownShortOption", {"-x"}, "", "pellatro: unknown option '-x' (see pellatro --help)\n", 2},
    {"UnknownShortOptionAfterHelp", {"-hx"}, "", "pellatro: unknown option '-x' (see pellatro --help)\n", 2},
    {"ValueForHelp",
     {"--help=yes"},
     "",
     "pellatro: option '--help' takes no value (see pellatro --help)\n",
     2},
    {"Operand", {"stray"}, "", "pellatro: unexpected argument 'stray' (see pellatro --help)\n", 2},
    {"OperandAfterHelp",
     {"--help", "stray"},
     "",
     "pellatro: unexpected argument 'stray' (see pellatro --help)\n",
     2},
    {"OptionAfterOperand",
     {"stray", "--help"},
     "",
     "pellatro: unexpected argument 'stray' (see pellatro --help)\n",
     2},
    {"JobsWithoutValue",
     {"--jobs"},
     "",
     "pellatro: option '--jobs' needs a value (see pellatro --help)\n",
     2},
    {"ShortJobsWithoutValue", {"-j"}, "", "pellatro: option '-j' needs a value (see pellatro --help)\n", 2},
    {"ZeroJobs",
     {"--jobs", "0"},
     "",
     "pellatro: option '--jobs' takes a number of threads from 1 to 1024, not '0' (see pellatro --help)\n",
     2},
    {"NegativeJobs",
     {"-j", "-3"},
     "",
     "pellatro: option '-j' takes a number of threads from 1 to 1024, not '-3' (see pellatro --help)\n",
     2},
    {"TooManyJobs",
     {"--jobs=1025"},
     "",
     "pellatro: option '--jobs' takes a number of threads from 1 to 1024, not '1025' (see pellatro --help)\n",
     2},
    {"JobsNotANumber",
     {"-j4x"},
     "",
     "pellatro: option '-j' takes a number of threads from 1 to 1024, not '4x' (see pellatro --help)\n",
     2},
    {"EmptyJobs",
     {"--jobs="},
     "",
     "pellatro: option '--jobs' takes a number of threads from 1 to 1024, not '' (see pellatro --help)\n",
     2},
    {"HelpWithJobs", {"-j", "2", "--help"}, USAGE_LINE, "", 0},
    // The option that took the value is named, also after others in one word.
    {"ZeroJobsAfterHelpInOneWord",
     {"-hj0"},
     "",
     "pellatro: option '-j' takes a number of threads from 1 to 1024, not '0' (see pellatro --help)\n",
     2},
    {"JobsAfterHelpInOneWordWithoutValue",
     {"-hj"},
     "",
     "pellatro: option '-j' needs a value (see pellatro --help)\n",
     2},
    // A newline or a quote in a word is shown as a shell would take it back.
    {"OperandWithNewline",
     {"a\nb"},
     "",
     "pellatro: unexpected argument 'a'$'\\n''b' (see pellatro --help)\n",
     2},
    {"JobsEndingInNewline",
     {"--jobs=2\n"},
     "",
     "pellatro: option '--jobs' takes a number of threads from 1 to 1024, not '2'$'\\n' (see pellatro "
     "--help)\n",
     2},
    {"UnknownOptionWithQuote",
     {"--it's"},
     "",
     "pellatro: unknown option '--it'\\''s' (see pellatro --help)\n",
     2},
    {"OptionAfterEndOfOptions",
     {"--", "--help"},
     "",
     "pellatro: unexpected argument '--help' (see pellatro --help)\n",
     2},
};

void PrintTo(const option_case& option, std::ostream* out) { *out << option.name; }

class CommandLine : public testing::TestWithParam<option_case> {};

TEST_P(CommandLine, PrintsAndEndsWithoutTouchingTheSolutionsFile) {
    const option_case& option = GetParam();
    scratch_folder folder;
    run_setup setup;
    setup.how.args = option.args;
    const run_result result = run_program_in(folder.path(), setup);
    EXPECT_EQ(result.status, option.status);
    EXPECT_EQ(result.err, option.err);
    if (option.out == USAGE_LINE) {
        EXPECT_TRUE(starts_with(result.out, USAGE_LINE)) << result.out;
        EXPECT_NE(result.out.find("\n  -h, --help "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("\n      --version "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("\n  -j, --jobs N "), std::string::npos) << result.out;
        EXPECT_TRUE(result.out.ends_with(HELP_END)) << result.out;
    } else {
        EXPECT_EQ(result.out, option.out);
    }
    EXPECT_EQ(entries_under(folder.path()), std::set<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLine, testing::ValuesIn(OPTION_CASES),
                         [](const testing::TestParamInfo<option_case>& case_info) {
                             return std::string(case_info.param.name);
                         });

// ---------------------------------------------------------------------------
// Runs that share a folder

const std::string WAITING_LINE =
    "pellatro: waiting for another run or a viewer to finish with PellatroSolutions.txt\n";

// Polls until `done` holds or about ten seconds have passed.
template <typename Condition>
bool wait_until(Condition done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        usleep(10000);
    }
    return done();
}

TEST(SharedFolder, RunWaitsForTheLockThenWritesItsWholeRecord) {
    scratch_folder folder;
    const fs::path solutions = folder / SOLUTIONS_NAME;
    // Another holder of the lock: this test, on a descriptor the child does not inherit.
    const int holder = open(solutions.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    captured_streams streams;
    const pid_t pid = start_program(folder.path(), streams.out_fd(), streams.err_fd());
    streams.close_descriptors();
    ASSERT_GT(pid, 0);

    const bool said_so = wait_until([&] { return streams.err() == WAITING_LINE; });
    // Waiting, the run has written nothing, neither to the file nor to the console.
    EXPECT_TRUE(said_so) << "standard error: \"" << streams.err() << "\"";
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the run did not wait";
    EXPECT_EQ(read_file(solutions), "");
    EXPECT_EQ(streams.out(), "");
    close(holder);

    run_result result;
    wait_into(pid, result);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(streams.err(), WAITING_LINE);
    expect_complete_console(streams.out());
    EXPECT_EQ(mask_timing(read_file(solutions)), expected_file_record());
}

TEST(SharedFolder, RunsStartedTogetherWriteWholeRecordsOneAfterTheOther) {
    scratch_folder folder;
    captured_streams first_streams;
    captured_streams second_streams;
    const pid_t first = start_program(folder.path(), first_streams.out_fd(), first_streams.err_fd());
    const pid_t second = start_program(folder.path(), second_streams.out_fd(), second_streams.err_fd());
    first_streams.close_descriptors();
    second_streams.close_descriptors();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    run_result first_result;
    run_result second_result;
    wait_into(first, first_result);
    wait_into(second, second_result);

    EXPECT_EQ(first_result.status, 0);
    EXPECT_EQ(second_result.status, 0);
    const std::string record = expected_file_record();
    EXPECT_EQ(mask_timing(read_file(folder / SOLUTIONS_NAME)), record + record);
    // At most one of them found the file locked (none, if one ended before
    // the other began), and that one said so once.
    const std::string first_err = first_streams.err();
    const std::string second_err = second_streams.err();
    EXPECT_TRUE(first_err.empty() || second_err.empty()) << first_err << second_err;
    EXPECT_TRUE(first_err.empty() || first_err == WAITING_LINE) << first_err;
    EXPECT_TRUE(second_err.empty() || second_err == WAITING_LINE) << second_err;
    expect_complete_console(first_streams.out());
    expect_complete_console(second_streams.out());
}

// ---------------------------------------------------------------------------
// A limit on file size, and the run after it

// As `ulimit -f 2` sets it: the record is cut in its last lines but one.
constexpr rlim_t FILE_SIZE_LIMIT = 2048;

TEST(FileSizeLimit, CutRecordFailsWithOneLineAndTheNextStartsOnItsOwnLine) {
    scratch_folder folder;
    run_setup limited;
    limited.how.file_size_limit = FILE_SIZE_LIMIT;
    limited.console = console_kind::discarded;  // the console is not under the limit
    const run_result cut_run = run_program_in(folder.path(), limited);
    EXPECT_EQ(cut_run.signal, 0) << "the run was killed";
    EXPECT_EQ(cut_run.status, 1);
    EXPECT_EQ(cut_run.err, "pellatro: cannot write PellatroSolutions.txt: File too large\n");
    const std::string cut = read_file(folder / SOLUTIONS_NAME);
    ASSERT_EQ(cut.size(), FILE_SIZE_LIMIT);
    const std::string whole_lines =
        expected_startup() + "Solution 1\n" + expected_picture() + EXHAUSTED_LINE + TOTALS_LINE;
    EXPECT_EQ(slice(cut, 0, whole_lines.size()), whole_lines);
    EXPECT_NE(cut.back(), '\n');

    const run_result next_run = run_program_in(folder.path());
    EXPECT_EQ(next_run.status, 0);
    EXPECT_EQ(next_run.err, "");
    const std::string both = read_file(folder / SOLUTIONS_NAME);
    EXPECT_EQ(slice(both, 0, cut.size() + 1), cut + "\n");
    EXPECT_EQ(mask_timing(slice(both, cut.size() + 1)), expected_file_record());
}

// ---------------------------------------------------------------------------
// An interrupted run

// Tries of the interrupted run; the kill comes at a slightly different
// moment in each.
constexpr int KILL_TRIES = 20;

TEST(Interrupted, KilledAsSoonAsTheConsoleShowsTheSolutionTheFileHoldsIt) {
    const std::string file_so_far = expected_startup() + "Solution 1\n" + expected_picture();
    for (int attempt = 1; attempt <= KILL_TRIES; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt));
        scratch_folder folder;
        std::array<int, 2> pipe_fds{};
        ASSERT_EQ(pipe2(pipe_fds.data(), O_CLOEXEC), 0);
        const int err_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(err_fd, 0);
        const pid_t pid = start_program(folder.path(), pipe_fds[1], err_fd);
        close(pipe_fds[1]);
        close(err_fd);
        ASSERT_GT(pid, 0);

        std::string console;
        std::array<char, 4096> chunk{};
        while (console.find("\nSolution 1\n") == std::string::npos) {
            const ssize_t got = read(pipe_fds[0], chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            console.append(chunk.data(), static_cast<size_t>(got));
        }
        kill(pid, SIGKILL);
        const int raw = wait_raw(pid);
        close(pipe_fds[0]);

        ASSERT_NE(console.find("\nSolution 1\n"), std::string::npos)
            << "the console ended before the solution";
        EXPECT_TRUE(WIFSIGNALED(raw)) << "the run ended before it could be interrupted";
        ASSERT_EQ(read_file(folder / SOLUTIONS_NAME), file_so_far);
    }
}

}  // namespace
