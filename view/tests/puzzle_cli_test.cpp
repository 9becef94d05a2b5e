// pellatro-view on records of puzzle runs, as users run it: the pages, the
// index, the choice of solutions, and a long record within bounds of time
// and memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "view/tests/puzzle_fixtures.h"
#include "view/tests/run_program.h"
#include "view/tests/test_fixtures.h"

namespace {

const std::string VIEW = VIEW_EXECUTABLE;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UNDER_ASAN = true;  // its shadow memory does not fit under an address-space limit
#else
constexpr bool UNDER_ASAN = false;
#endif

class PuzzleViewProgram : public ::testing::Test {
  protected:
    void SetUp() override { dir = make_temp_dir("pellatro-view-puzzle"); }
    void TearDown() override { remove_tree(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

std::string lines_of(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += n + "\n";
    return text;
}

struct choice_case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> written;  // in the order named on standard output
};

// A built-in run's record, then a puzzle run's with three solutions.
TEST_F(PuzzleViewProgram, WritesTheChosenPagesAndTheIndex) {
    const std::string text =
        run_text({example_picture()}) + puzzle_record({shaped_filling(), shaped_filling(), shaped_filling()});
    const choice_case cases[] = {
        {"the newest record: its pages, then its index",
         {"in.txt"},
         {"pellatro-solution-1.html", "pellatro-solution-2.html", "pellatro-solution-3.html",
          "pellatro-index.html"}},
        {"one solution", {"--solution", "2", "in.txt"}, {"pellatro-solution-2.html"}},
        {"a range and one more",
         {"--solution=3", "--solution", "1-2", "in.txt"},
         {"pellatro-solution-1.html", "pellatro-solution-2.html", "pellatro-solution-3.html"}},
        {"a range past the end", {"--solution", "3-9", "in.txt"}, {"pellatro-solution-3.html"}},
        {"every record",
         {"--all", "in.txt"},
         {"pellatro-run-1-solution-1.html", "pellatro-run-2-solution-1.html",
          "pellatro-run-2-solution-2.html", "pellatro-run-2-solution-3.html", "pellatro-run-2-index.html"}},
        {"every record, one solution",
         {"--all", "--solution", "1", "in.txt"},
         {"pellatro-run-1-solution-1.html", "pellatro-run-2-solution-1.html"}},
    };
    for (const choice_case& c : cases) {
        TearDown();
        SetUp();
        write_text_file(path("in.txt"), text);
        const program_result r = run_program(VIEW, c.args, dir);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_EQ(r.out, lines_of(c.written)) << c.name;
        std::vector<std::string> files = c.written;
        files.push_back("in.txt");
        std::sort(files.begin(), files.end());
        EXPECT_EQ(list_dir(dir), files) << c.name;
    }
    // What the pages say: the puzzle, the box, the link back; the index links every solution.
    write_text_file(path("in.txt"), text);
    ASSERT_EQ(run_program(VIEW, {"in.txt"}, dir).status, 0);
    const std::string page = read_text_file(path("pellatro-solution-2.html"));
    EXPECT_NE(page.find("<h1>Ring on a floor: solution 2</h1>"), std::string::npos);
    EXPECT_NE(page.find("Run 2 of 2 in in.txt"), std::string::npos);
    EXPECT_NE(page.find("5 pieces filling the 3\u00d73\u00d72 box (17 cells)"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"pellatro-index.html\">"), std::string::npos);
    const std::string index = read_text_file(path("pellatro-index.html"));
    for (int32_t n = 1; n <= 3; ++n) {
        EXPECT_NE(index.find("<a href=\"pellatro-solution-" + std::to_string(n) + ".html\">"),
                  std::string::npos)
            << n;
    }
    EXPECT_NE(index.find("solutions 1 to 3 of 3"), std::string::npos);
}

struct refusal_case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* err;
};

TEST_F(PuzzleViewProgram, RefusesABadChoiceBeforeWritingAnything) {
    const refusal_case cases[] = {
        {"a solution the record has not",
         {"--solution", "4", "in.txt"},
         1,
         "pellatro-view: in.txt: no record drawn has a Solution 4 (the most it has is 3)\n"},
        // The first number was reached, so the second was left unsaid and status 0.
        {"a second solution the record has not",
         {"--solution", "1", "--solution", "9999", "in.txt"},
         1,
         "pellatro-view: in.txt: no record drawn has a Solution 9999 (the most it has is 3)\n"},
        // Two options begin so: "unknown option" named neither.
        {"a shortening of two options",
         {"--s", "2", "in.txt"},
         2,
         "pellatro-view: option '--s' is ambiguous: it may be --solution or --stl (try 'pellatro-view "
         "--help')\n"},
        {"solution 0",
         {"--solution", "0", "in.txt"},
         2,
         "pellatro-view: option --solution needs N or N-M, numbers from 1 with N at most M, not '0' (try "
         "'pellatro-view --help')\n"},
        {"a range backwards",
         {"--solution", "3-2", "in.txt"},
         2,
         "pellatro-view: option --solution needs N or N-M, numbers from 1 with N at most M, not '3-2' (try "
         "'pellatro-view --help')\n"},
        {"no number",
         {"--solution"},
         2,
         "pellatro-view: option --solution needs a value (try 'pellatro-view --help')\n"},
        {"cell size without STL",
         {"--cell-mm", "10", "in.txt"},
         2,
         "pellatro-view: option --cell-mm is for --stl (try 'pellatro-view --help')\n"},
        {"cell size of nothing",
         {"--stl", "out", "--cell-mm", "0", "in.txt"},
         2,
         "pellatro-view: option --cell-mm needs millimetres above 0 and at most 1000, not '0' (try "
         "'pellatro-view --help')\n"},
        {"cell size not a number",
         {"--stl", "out", "--cell-mm", "1e3", "in.txt"},
         2,
         "pellatro-view: option --cell-mm needs millimetres above 0 and at most 1000, not '1e3' (try "
         "'pellatro-view --help')\n"},
        {"STL with a choice of solutions",
         {"--stl", "out", "--solution", "1", "in.txt"},
         2,
         "pellatro-view: option --stl writes the pieces of the newest record: it takes no --solution or "
         "--all "
         "(try 'pellatro-view --help')\n"},
    };
    for (const refusal_case& c : cases) {
        TearDown();
        SetUp();
        write_text_file(path("in.txt"), puzzle_record({flat_filling(), flat_filling(), flat_filling()}));
        const program_result r = run_program(VIEW, c.args, dir);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(list_dir(dir), (std::vector<std::string>{"in.txt"})) << c.name;
    }
}

struct long_record_case {
    const char* name;
    std::vector<std::string> args;
    size_t files;  // written, besides the input
};

// 20,000 solutions (1.7 MB): the index in pages of 200 and the first 100
// solution pages, or two pages at the far end, each within a time far above
// what it takes (under 2 s here) and under an address-space limit that the
// whole file's solutions, held at once, would not fit.
TEST_F(PuzzleViewProgram, DrawsARecordOfTwentyThousandSolutionsWithinBounds) {
    constexpr int32_t SOLUTIONS = 20000;
    const std::string text = puzzle_record(std::vector<fixture_filling>(SOLUTIONS, flat_filling()));
    const long_record_case cases[] = {
        {"index and first pages", {"-o", "pages", "in.txt"}, 100 + SOLUTIONS / 200},
        {"the last two", {"-o", "pages", "--solution", "19999-20000", "in.txt"}, 2},
    };
    for (const long_record_case& c : cases) {
        TearDown();
        SetUp();
        write_text_file(path("in.txt"), text);
        ASSERT_EQ(mkdir(path("pages").c_str(), 0755), 0);
        run_setup setup;
        setup.cwd = dir;
        if (!UNDER_ASAN) setup.address_space = size_t{24} << 20;
        const auto start = std::chrono::steady_clock::now();
        const program_result r = run_program(VIEW, c.args, setup);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(list_dir(path("pages")).size(), c.files) << c.name;
        EXPECT_LT(seconds, 60.0) << c.name;
    }
    const std::string last_index = read_text_file(path("pages/pellatro-solution-20000.html"));
    EXPECT_NE(last_index.find("<a href=\"pellatro-index-100.html\">"), std::string::npos);
}

}  // namespace
