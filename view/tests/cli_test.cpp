// pellatro-view as users run it: the built program in fresh folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "view/output/builtin/page_render.h"
#include "view/record/solutions_reader.h"
#include "view/tests/puzzle_fixtures.h"
#include "view/tests/run_program.h"
#include "view/tests/test_fixtures.h"

namespace {

const std::string VIEW = VIEW_EXECUTABLE;

class ViewProgram : public ::testing::Test {
  protected:
    void SetUp() override { dir = make_temp_dir("pellatro-view-test"); }
    void TearDown() override { remove_tree(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

// Two runs: the first with one solution, the newest with two.
std::string two_runs() {
    return run_text({example_picture()}) +
           run_text({example_picture(), with_pieces_swapped(example_picture(), '1', '2')});
}

// What a user does first: pellatro, then pellatro-view, in one fresh folder.
TEST_F(ViewProgram, DrawsTheSolutionPellatroJustWrote) {
    const program_result search = run_program(PELLATRO_EXECUTABLE, {}, dir);
    ASSERT_EQ(search.status, 0) << search.err;
    const program_result r = run_program(VIEW, {}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "pellatro-solution-1.html\n");
    EXPECT_EQ(list_dir(dir), (std::vector<std::string>{"PellatroSolutions.txt", "pellatro-solution-1.html"}));
    // pellatro's one solution is the example filling, headed at line 40.
    solutions_file_view expected;
    read_error error;
    ASSERT_EQ(parse_solutions_text(run_text({example_picture()}), expected, error), 1);
    EXPECT_EQ(read_text_file(path("pellatro-solution-1.html")),
              render_solution_page(expected.solutions[0], {"PellatroSolutions.txt", 1}));
}

struct run_case {
    const char* name;
    std::vector<std::string> args;
    std::string out_dir;  // relative to the test folder; "" the folder itself
    std::vector<std::string> pages;
};

const run_case run_cases[] = {
    {"newest run by default", {"in.txt"}, "", {"pellatro-solution-1.html", "pellatro-solution-2.html"}},
    {"every run",
     {"--all", "in.txt"},
     "",
     {"pellatro-run-1-solution-1.html", "pellatro-run-2-solution-1.html", "pellatro-run-2-solution-2.html"}},
    {"output folder",
     {"--output", "pages", "in.txt"},
     "pages",
     {"pellatro-solution-1.html", "pellatro-solution-2.html"}},
    {"output folder joined",
     {"in.txt", "--output=pages/", "--all"},
     "pages",
     {"pellatro-run-1-solution-1.html", "pellatro-run-2-solution-1.html", "pellatro-run-2-solution-2.html"}},
    {"file after --", {"--", "in.txt"}, "", {"pellatro-solution-1.html", "pellatro-solution-2.html"}},
    {"short output option",
     {"-o", "pages", "in.txt"},
     "pages",
     {"pellatro-solution-1.html", "pellatro-solution-2.html"}},
    {"long options shortened",
     {"--al", "--out=pages", "in.txt"},
     "pages",
     {"pellatro-run-1-solution-1.html", "pellatro-run-2-solution-1.html", "pellatro-run-2-solution-2.html"}},
};

TEST_F(ViewProgram, WritesOnePagePerChosenSolution) {
    for (const run_case& c : run_cases) {
        TearDown();  // a fresh folder for every case
        SetUp();
        write_text_file(path("in.txt"), two_runs());
        if (!c.out_dir.empty()) {
            ASSERT_EQ(mkdir(path(c.out_dir).c_str(), 0755), 0);
        }
        const program_result r = run_program(VIEW, c.args, dir);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        const std::string out_dir = c.out_dir.empty() ? dir : path(c.out_dir);
        std::vector<std::string> listed = list_dir(out_dir);
        if (c.out_dir.empty()) listed.erase(std::find(listed.begin(), listed.end(), "in.txt"));
        EXPECT_EQ(listed, c.pages) << c.name;
        std::string expected_out;
        for (const std::string& page : c.pages) {
            expected_out += (c.out_dir.empty() ? "" : c.out_dir + "/") + page + "\n";
            // Each page names its own solution and run.
            const std::string text = read_text_file(out_dir + "/" + page);
            const bool run1 = page.find("run-1-") != std::string::npos;
            const char* number = page.find("solution-1") != std::string::npos ? "1" : "2";
            EXPECT_NE(text.find(std::string("Pellatro solution ") + number + "<"), std::string::npos) << page;
            EXPECT_NE(text.find(std::string("Run ") + (run1 ? "1" : "2") + " of 2 in in.txt"),
                      std::string::npos)
                << page;
        }
        EXPECT_EQ(r.out, expected_out) << c.name;
    }
}

TEST_F(ViewProgram, ReplacesAnOldPageAndLeavesNoTemporaryFile) {
    write_text_file(path("PellatroSolutions.txt"), run_text({example_picture()}));
    write_text_file(path("pellatro-solution-1.html"), "old page");
    const program_result r = run_program(VIEW, {}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_text_file(path("pellatro-solution-1.html")).find("Pellatro solution 1"),
              std::string::npos);
    EXPECT_EQ(list_dir(dir), (std::vector<std::string>{"PellatroSolutions.txt", "pellatro-solution-1.html"}));
}

// Bad inputs: status 1, one line naming file and line, and nothing written.
struct bad_input_case {
    const char* name;
    const char* content;  // nullptr: no input file at all
    std::vector<std::string> args;
    const char* expected_err;
};

std::string truncated_record() {
    std::string text = run_prelude_text() + "Solution 1\n";
    text += example_picture()[0] + "\n" + example_picture()[1] + "\n";
    return text;
}

TEST_F(ViewProgram, RefusesBadInputWithOneLineAndWritesNothing) {
    const std::string truncated = truncated_record();
    const std::string outside = run_text({with_cell(example_picture(), 1, 5, 5, 'J')});
    const std::string not_a_box = run_text({with_cell(example_picture(), 5, 1, 5, '8')});
    const std::string short_line = [] {
        picture_lines p = example_picture();
        p[3].pop_back();
        return run_text({p});
    }();
    const std::string no_solution_yet = run_text({example_picture()}) + run_prelude_text();
    const bad_input_case cases[] = {
        {"missing file",
         nullptr,
         {},
         "pellatro-view: PellatroSolutions.txt: cannot open: No such file or directory\n"},
        {"missing named file",
         nullptr,
         {"gone.txt"},
         "pellatro-view: gone.txt: cannot open: No such file or directory\n"},
        {"a folder", nullptr, {"sub"}, "pellatro-view: sub: cannot read: Is a directory\n"},
        {"empty file", "", {"in.txt"}, "pellatro-view: in.txt:1: not a solutions file: the file is empty\n"},
        {"not a solutions file",
         "just some text\n",
         {"in.txt"},
         "pellatro-view: in.txt:1: not a solutions file: the first line is not a \"Pellatro Solver, \" "
         "banner\n"},
        // Its first line was taken for any other text.
        {"part file",
         "Pellatro part 1 of 2, puzzle file checksum 0123456789abcdef, split checksum 0123456789abcdef\n"
         "Pellatro Solver, puzzle p\n",
         {"in.txt"},
         "pellatro-view: in.txt:1: not a solutions file but a part file of a split search: merge the parts "
         "first (pellatro --merge PART-FILE...)\n"},
        {"truncated picture",
         truncated.c_str(),
         {"in.txt"},
         "pellatro-view: in.txt:40: Solution 1 is truncated: the file ends after 2 of its 5 picture lines\n"},
        {"wrong line length",
         short_line.c_str(),
         {"in.txt"},
         "pellatro-view: in.txt:44: picture line 4 of Solution 1 has 63 characters, expected 64\n"},
        {"character outside the alphabet",
         outside.c_str(),
         {"in.txt"},
         "pellatro-view: in.txt:41: 'J' at column 2 is not a piece character (1-9, A-H)\n"},
        {"piece not a box",
         not_a_box.c_str(),
         {"--all", "in.txt"},
         "pellatro-view: in.txt:45: the cells of piece '8' do not form a 2x1x4 slab: 9 cells spanning 5x1x2 "
         "(x by y by z); run 1 is not drawn\n"},
        {"newest run without solution",
         no_solution_yet.c_str(),
         {"in.txt"},
         "pellatro-view: in.txt:51: the newest run record (run 2) has no solution; --all shows older runs\n"},
    };
    for (const bad_input_case& c : cases) {
        TearDown();  // a fresh folder for every case
        SetUp();
        ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
        if (c.content != nullptr) write_text_file(path("in.txt"), c.content);
        const program_result r = run_program(VIEW, c.args, dir);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, c.expected_err) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        std::vector<std::string> expected_files = {"sub"};
        if (c.content != nullptr) expected_files.insert(expected_files.begin(), "in.txt");
        EXPECT_EQ(list_dir(dir), expected_files) << c.name;
        EXPECT_TRUE(list_dir(path("sub")).empty()) << c.name;
    }
}

TEST_F(ViewProgram, ReportsAnOutputFolderThatCannotBeWritten) {
    write_text_file(path("PellatroSolutions.txt"), run_text({example_picture()}));
    const program_result r = run_program(VIEW, {"--output", "nowhere"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "pellatro-view: nowhere/pellatro-solution-1.html: cannot write: No such file or directory\n");
    EXPECT_EQ(list_dir(dir), (std::vector<std::string>{"PellatroSolutions.txt"}));
}

struct usage_case {
    std::vector<std::string> args;
    const char* expected_err;
};

TEST_F(ViewProgram, AnswersUsageErrorsWithStatusTwo) {
    const usage_case cases[] = {
        {{"--bogus"}, "pellatro-view: unknown option '--bogus' (try 'pellatro-view --help')\n"},
        {{"-x", "in.txt"}, "pellatro-view: unknown option '-x' (try 'pellatro-view --help')\n"},
        {{"--output"}, "pellatro-view: option --output needs a directory (try 'pellatro-view --help')\n"},
        {{"--output="}, "pellatro-view: option --output needs a directory (try 'pellatro-view --help')\n"},
        {{"in.txt", "--output", ""},
         "pellatro-view: option --output needs a directory (try 'pellatro-view --help')\n"},
        {{"a.txt", "b.txt"},
         "pellatro-view: more than one input file given ('a.txt' and 'b.txt') (try 'pellatro-view "
         "--help')\n"},
        {{""}, "pellatro-view: the input file name is empty (try 'pellatro-view --help')\n"},
        {{"--all=yes"}, "pellatro-view: option '--all' takes no value (try 'pellatro-view --help')\n"},
        {{"-o"}, "pellatro-view: option -o needs a directory (try 'pellatro-view --help')\n"},
        {{"-o", ""}, "pellatro-view: option -o needs a directory (try 'pellatro-view --help')\n"},
    };
    write_text_file(path("in.txt"), run_text({example_picture()}));
    for (const usage_case& c : cases) {
        const program_result r = run_program(VIEW, c.args, dir);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.err, c.expected_err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(list_dir(dir), (std::vector<std::string>{"in.txt"}));
    }
}

TEST_F(ViewProgram, PrintsHelpAndVersion) {
    const program_result help = run_program(VIEW, {"--help"}, dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(
                  "Usage: pellatro-view [--output DIR] [--all] [--solution N[-M]]... [--no-index] [FILE]\n"
                  "       pellatro-view --stl DIR [--cell-mm MM] [--clearance-mm MM] [--wall-mm MM] [FILE]\n",
                  0),
              0u)
        << help.out;
    EXPECT_NE(help.out.find("pellatro-run-R-solution-N.html"), std::string::npos);
    EXPECT_TRUE(
        help.out.ends_with("\n\nTo report a problem, give the command you ran, what it printed and the\n"
                           "first line of --version to whoever gave you pellatro (see its README).\n"))
        << help.out;
    EXPECT_EQ(help.err, "");
    const program_result version = run_program(VIEW, {"--version", "--bogus"}, dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("pellatro-view ") + PROJECT_VERSION_TEXT +
                               "\nCopyright (C) 2026-2027 the pellatro authors.\n"
                               "License MIT: <https://opensource.org/licenses/MIT>.\n"
                               "This is free software: you are free to change and redistribute it.\n"
                               "There is NO WARRANTY, to the extent permitted by law.\n");
    EXPECT_TRUE(list_dir(dir).empty());
}

// A run record cut off in its first picture line, as a killed run or a full
// disk leaves it: banner at line 1, "Solution 1" at 40, the cut line at 41.
std::string cut_record() { return run_prelude_text() + "Solution 1\n" + example_picture()[0].substr(0, 36); }

const char* const CUT_LINE = "picture line 1 of Solution 1 has 36 characters, expected 64";

struct damaged_case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> pages;
    std::vector<std::string> err_lines;  // after "pellatro-view: in.txt:"
    int status;
};

// Older runs cut off, the next banner on the cut line (as older files have it)
// or on a line of its own, then a whole newest run with two solutions.
TEST_F(ViewProgram, DrawsTheIntactRunsAroundADamagedOne) {
    const int32_t whole = run_line_count(1);
    // Run 1 cut on line 41, its successor's banner on that line; run 2 whole
    // from line 41; run 3 cut, the banner of run 4 on the line after its cut.
    const std::string text = cut_record() + run_text({example_picture()}) + cut_record() + "\n" + two_runs();
    const int32_t run3 = 41 + whole;
    const std::string run1_cut = "41: " + std::string(CUT_LINE);
    const std::string run3_cut = std::to_string(run3 + 40) + ": " + CUT_LINE;
    const damaged_case cases[] = {
        {"newest run, a warning per damaged older record",
         {"in.txt"},
         {"pellatro-solution-1.html", "pellatro-solution-2.html"},
         {run1_cut + "; run 1 is not drawn", run3_cut + "; run 3 is not drawn"},
         0},
        {"every intact run, each damaged record reported",
         {"--all", "in.txt"},
         {"pellatro-run-2-solution-1.html", "pellatro-run-4-solution-1.html",
          "pellatro-run-5-solution-1.html", "pellatro-run-5-solution-2.html"},
         {run1_cut + "; run 1 is not drawn", run3_cut + "; run 3 is not drawn"},
         1},
    };
    for (const damaged_case& c : cases) {
        TearDown();
        SetUp();
        write_text_file(path("in.txt"), text);
        const program_result r = run_program(VIEW, c.args, dir);
        EXPECT_EQ(r.status, c.status) << c.name;
        std::string expected_err;
        for (const std::string& line : c.err_lines) expected_err += "pellatro-view: in.txt:" + line + "\n";
        EXPECT_EQ(r.err, expected_err) << c.name;
        std::string expected_out;
        for (const std::string& page : c.pages) expected_out += page + "\n";
        EXPECT_EQ(r.out, expected_out) << c.name;
        std::vector<std::string> expected_files = c.pages;
        expected_files.push_back("in.txt");
        std::sort(expected_files.begin(), expected_files.end());
        EXPECT_EQ(list_dir(dir), expected_files) << c.name;
    }
}

// A damaged newest record is an error as before: no page, one line; --all
// still draws the older runs and reports it.
TEST_F(ViewProgram, RefusesADamagedNewestRecord) {
    const int32_t cut_line = run_line_count(1) + 41;
    const damaged_case cases[] = {
        {"newest only", {"in.txt"}, {}, {std::to_string(cut_line) + ": " + CUT_LINE}, 1},
        {"every run",
         {"--all", "in.txt"},
         {"pellatro-run-1-solution-1.html"},
         {std::to_string(cut_line) + ": " + CUT_LINE + "; run 2 is not drawn"},
         1},
    };
    for (const damaged_case& c : cases) {
        TearDown();
        SetUp();
        write_text_file(path("in.txt"), run_text({example_picture()}) + cut_record());
        const program_result r = run_program(VIEW, c.args, dir);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.err, "pellatro-view: in.txt:" + c.err_lines[0] + "\n") << c.name;
        std::vector<std::string> expected_files = c.pages;
        expected_files.push_back("in.txt");
        std::sort(expected_files.begin(), expected_files.end());
        EXPECT_EQ(list_dir(dir), expected_files) << c.name;
    }
}

struct stdout_case {
    const char* name;
    std::vector<std::string> args;
    run_setup setup;
    int status;
    int signal;
    const char* err;
};

// Standard output is checked at the end: a full disk is one line and status
// 1; a reader that went away ends the program with SIGPIPE, as usual.
TEST_F(ViewProgram, ReportsAStandardOutputThatCannotBeWritten) {
    const char* const full = "pellatro-view: cannot write standard output: No space left on device\n";
    run_setup to_full;
    to_full.stdout_path = "/dev/full";
    run_setup reader_gone;
    reader_gone.stdout_reader_gone = true;
    run_setup closed;
    closed.stdout_closed = true;
    const stdout_case cases[] = {
        {"pages, disk full", {}, to_full, 1, 0, full},
        {"help, disk full", {"--help"}, to_full, 1, 0, full},
        {"version, disk full", {"--version"}, to_full, 1, 0, full},
        {"pages, reader gone", {}, reader_gone, -1, SIGPIPE, ""},
        // Refused before anything is read or drawn, as pellatro refuses a run;
        // and no file the viewer opens may take the free descriptor 1.
        {"pages, closed",
         {},
         closed,
         1,
         0,
         "pellatro-view: cannot write standard output: Bad file descriptor\n"},
    };
    for (const stdout_case& c : cases) {
        TearDown();
        SetUp();
        write_text_file(path("PellatroSolutions.txt"), run_text({example_picture()}));
        run_setup setup = c.setup;
        setup.cwd = dir;
        const program_result r = run_program(VIEW, c.args, setup);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.signal, c.signal) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        // The page itself is written before its name is printed, and holds nothing else.
        const bool drew = c.args.empty() && !c.setup.stdout_closed;
        EXPECT_EQ(list_dir(dir).size(), drew ? 2u : 1u) << c.name;
        if (drew) {
            const std::string page = read_text_file(path("pellatro-solution-1.html"));
            EXPECT_EQ(page.find("pellatro-solution-1.html"), std::string::npos) << c.name;
            EXPECT_EQ(page.size() - page.rfind("</html>"), 8u) << c.name;
        }
    }
}

// The temporary page used to be named after the process id: a link planted
// there by another user received the page. Neither such a link nor one at the
// page's own name lets the page reach another file.
TEST_F(ViewProgram, WritesNoPageThroughAPlantedLink) {
    write_text_file(path("PellatroSolutions.txt"), run_text({example_picture()}));
    write_text_file(path("victim"), "keep me");
    ASSERT_EQ(symlink("victim", path("pellatro-solution-2.html").c_str()), 0);
    write_text_file(path("in.txt"), two_runs());
    // The shell plants the link at the old temporary name of the process it
    // becomes, then runs the viewer in its place.
    const std::string plant =
        "ln -s victim pellatro-solution-1.html.tmp-$$ && ln -s victim pellatro-solution-2.html.tmp-$$ && "
        "exec \"$0\" in.txt";
    const program_result r = run_program("/bin/sh", {"-c", plant, VIEW}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "pellatro-solution-1.html\npellatro-solution-2.html\n");
    EXPECT_EQ(read_text_file(path("victim")), "keep me");
    for (const char* page : {"pellatro-solution-1.html", "pellatro-solution-2.html"}) {
        struct stat st {};
        ASSERT_EQ(lstat(path(page).c_str(), &st), 0) << page;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << page;
        EXPECT_NE(read_text_file(path(page)).find("</html>"), std::string::npos) << page;
    }
    // Besides the pages, only what was there before: the planted links are
    // left alone, and no temporary file is left over.
    const std::vector<std::string> names = list_dir(dir);
    EXPECT_EQ(names.size(), 7u);
    for (const std::string& n : names) {
        struct stat st {};
        ASSERT_EQ(lstat(path(n).c_str(), &st), 0) << n;
        if (n.find(".tmp-") != std::string::npos) {
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << n;
        }
    }
}

TEST_F(ViewProgram, GivesPagesTheModeTheUmaskAllows) {
    write_text_file(path("PellatroSolutions.txt"), run_text({example_picture()}));
    for (const int mask : {022, 027, 077, 0}) {
        run_setup setup;
        setup.cwd = dir;
        setup.umask_bits = mask;
        const program_result r = run_program(VIEW, {}, setup);
        ASSERT_EQ(r.status, 0) << r.err;
        struct stat st {};
        ASSERT_EQ(stat(path("pellatro-solution-1.html").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666u & ~static_cast<unsigned>(mask)) << "umask " << mask;
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UNDER_ASAN = true;  // its shadow memory does not fit under an address-space limit
#else
constexpr bool UNDER_ASAN = false;
#endif

constexpr size_t MEMORY_LIMIT = size_t{24} << 20;

// 300 pages take some 34 MB; drawn and written one at a time, they fit in
// an address space of 24 MB, program and file included.
TEST_F(ViewProgram, DrawsALongFileUnderAMemoryLimit) {
    if (UNDER_ASAN) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
    constexpr int32_t RUNS = 300;
    std::string text;
    for (int32_t i = 0; i < RUNS; ++i) text += run_text({example_picture()});
    write_text_file(path("in.txt"), text);
    ASSERT_EQ(mkdir(path("pages").c_str(), 0755), 0);
    run_setup setup;
    setup.cwd = dir;
    setup.address_space = MEMORY_LIMIT;
    const program_result r = run_program(VIEW, {"--all", "-o", "pages", "in.txt"}, setup);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), RUNS);
    EXPECT_EQ(list_dir(path("pages")).size(), static_cast<size_t>(RUNS));
    const std::string last = read_text_file(path("pages/pellatro-run-300-solution-1.html"));
    EXPECT_NE(last.find("Run 300 of 300 in in.txt"), std::string::npos);
    EXPECT_NE(last.find("</html>"), std::string::npos);
}

// A file far larger than the memory there is: read through a small buffer,
// it is refused at its first endless line, under the same limit.
TEST_F(ViewProgram, ReadsAHugeFileInBoundedMemory) {
    if (UNDER_ASAN) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
    write_text_file(path("in.txt"), run_text({example_picture()}));
    ASSERT_EQ(truncate(path("in.txt").c_str(), 1 << 28), 0);  // sparse: no disk used
    run_setup setup;
    setup.cwd = dir;
    setup.address_space = MEMORY_LIMIT;
    const program_result r = run_program(VIEW, {"in.txt"}, setup);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.err, "pellatro-view: in.txt: line " + std::to_string(run_line_count(1) + 1) +
                         " is longer than 1048576 bytes: not a solutions file\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(list_dir(dir), (std::vector<std::string>{"in.txt"}));
}

struct endless_case {
    const char* name;
    std::string input;  // the file named, or what in.txt holds when `content` is set
    bool content;
    std::string err;
};

// Input that never ends, or that is no solutions file from its first byte,
// is refused at once with one line, without reading on: also under a memory
// limit and within a time far above what reading its start takes.
TEST_F(ViewProgram, RefusesEndlessAndForeignInputAtOnce) {
    const std::string not_banner =
        ":1: not a solutions file: the first line is not a \"Pellatro Solver, \" banner\n";
    const std::string record = run_text({example_picture()});
    const endless_case cases[] = {
        {"zeros", "/dev/zero", false, "pellatro-view: /dev/zero" + not_banner},
        {"a full device", "/dev/full", false, "pellatro-view: /dev/full" + not_banner},
        {"a link to the zeros", "zero-link", false, "pellatro-view: zero-link" + not_banner},
        {"byte-order mark", "\xEF\xBB\xBF" + record, true,
         "pellatro-view: in.txt:1: not a solutions file: it starts with a byte-order mark, not a \"Pellatro "
         "Solver, \" banner\n"},
        {"garbage before a record", "garbage\n" + record, true, "pellatro-view: in.txt" + not_banner},
    };
    for (const endless_case& c : cases) {
        TearDown();
        SetUp();
        ASSERT_EQ(symlink("/dev/zero", path("zero-link").c_str()), 0);
        if (c.content) write_text_file(path("in.txt"), c.input);
        run_setup setup;
        setup.cwd = dir;
        if (!UNDER_ASAN) setup.address_space = MEMORY_LIMIT;
        const auto start = std::chrono::steady_clock::now();
        const program_result r = run_program(VIEW, {c.content ? "in.txt" : c.input}, setup);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_LT(seconds, 5.0) << c.name;
        EXPECT_EQ(list_dir(dir).size(), c.content ? 2u : 1u) << c.name;
    }
}

// Many banners on one line: a banner line is never cut at the banners in
// it, so this is one line of 5.4 MB, refused for its length without going
// back over it at every banner (a scan from the line's start at every
// banner took minutes).
TEST_F(ViewProgram, ReadsALineOfManyBannersInLinearTime) {
    constexpr int32_t BANNERS = 320000;
    std::string text;
    for (int32_t i = 0; i < BANNERS; ++i) text += "Pellatro Solver, ";
    write_text_file(path("b.txt"), text);
    const auto start = std::chrono::steady_clock::now();
    const program_result r = run_program(VIEW, {"b.txt"}, dir);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pellatro-view: b.txt: line 1 is longer than 1048576 bytes: not a solutions file\n");
    EXPECT_LT(seconds, 10.0);
}

struct lock_case {
    const char* name;
    int held;         // LOCK_SH or LOCK_EX, held by another process while the viewer starts
    const char* err;  // what the viewer says
    const char* out;  // the pages of the record it read
};

// A run holds an exclusive lock while it appends its record: the viewer says
// it waits, then reads the whole record. Another reader does not hold it up.
TEST_F(ViewProgram, WaitsForTheRunWritingTheFile) {
    const lock_case cases[] = {
        {"writer", LOCK_EX, "pellatro-view: waiting for a run to finish with in.txt\n",
         "pellatro-solution-1.html\npellatro-solution-2.html\n"},
        {"another reader", LOCK_SH, "", "pellatro-solution-1.html\n"},
    };
    const std::string newer = run_text({example_picture(), with_pieces_swapped(example_picture(), '1', '2')});
    for (const lock_case& c : cases) {
        TearDown();
        SetUp();
        write_text_file(path("in.txt"), run_text({example_picture()}));
        // Close-on-exec: a descriptor the viewer inherited would share the lock.
        const int fd = open(path("in.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, c.held), 0);
        run_setup setup;
        setup.cwd = dir;
        setup.stderr_path = path("err");
        std::atomic<bool> done{false};
        program_result r;
        std::thread viewer([&] {
            r = run_program(VIEW, {"in.txt"}, setup);
            done = true;
        });
        // Until the viewer says it waits, or has finished: at most 20 s.
        for (int i = 0; i < 2000 && !done && read_text_file(path("err")).empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The "run" finishes its record and lets go.
        const bool appended = write(fd, newer.data(), newer.size()) == static_cast<ssize_t>(newer.size());
        close(fd);
        viewer.join();
        ASSERT_TRUE(appended);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
        unlink(path("err").c_str());
    }
}

}  // namespace

namespace {

struct pipe_case {
    const char* name;
    std::string text;
    std::vector<std::string> pages;
};

// A pipe is read once: what it gives is kept aside for drawing the pages,
// of a built-in run's record as of a puzzle run's.
TEST_F(ViewProgram, DrawsARecordReadThroughAPipe) {
    const pipe_case cases[] = {
        {"built-in run", two_runs(), {"pellatro-solution-1.html", "pellatro-solution-2.html"}},
        {"puzzle run",
         puzzle_record({flat_filling(), flat_filling()}),
         {"pellatro-solution-1.html", "pellatro-solution-2.html", "pellatro-index.html",
          "pellatro-solutions.html", "pellatro-view3d.js"}},
    };
    for (const pipe_case& c : cases) {
        TearDown();
        SetUp();
        ASSERT_EQ(mkfifo(path("in.fifo").c_str(), 0600), 0);
        std::thread writer([&] {
            // Opening blocks until the viewer opens its end.
            const int fd = open(path("in.fifo").c_str(), O_WRONLY);
            if (fd < 0) return;
            for (size_t done = 0; done < c.text.size();) {
                const ssize_t put = write(fd, c.text.data() + done, c.text.size() - done);
                if (put <= 0) break;
                done += static_cast<size_t>(put);
            }
            close(fd);
        });
        const program_result r = run_program(VIEW, {"in.fifo"}, dir);
        writer.join();
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        std::string expected;
        for (const std::string& page : c.pages) expected += page + "\n";
        EXPECT_EQ(r.out, expected) << c.name;
        for (const std::string& page : c.pages) {
            const bool html = page.ends_with(".html");
            EXPECT_NE(read_text_file(path(page)).find(html ? "</html>" : "})();"), std::string::npos)
                << c.name << ", " << page;
        }
    }
}

}  // namespace
