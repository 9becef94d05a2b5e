// pellatro-view on records of puzzle runs, as users run it: the pages, the
// index, the choice of solutions, and a long record within bounds of time
// and memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "view/output/puzzle_index.h"
#include "view/tests/puzzle_fixtures.h"
#include "view/tests/run_program.h"
#include "view/tests/test_fixtures.h"

namespace {

// The path comes from a macro the build defines, so these tests start a separate process and see
// just its exit status, its two output streams and the files it leaves behind.
const std::string VIEW = VIEW_EXECUTABLE;

#if defined(__SANITIZE_ADDRESS__)
// Checked where the long record sets its limit: a sanitized run leaves the limit off, but its
// count of files and its time are still checked.
constexpr bool UNDER_ASAN = true;  // its shadow memory does not fit under an address-space limit
#else
constexpr bool UNDER_ASAN = false;
#endif

// Gives a test a temporary directory of its own. Tests that loop over cases also call TearDown and
// SetUp by hand, in that order, to swap the directory for an empty one; the pair must stay
// together, since googletest calls TearDown once more at the end on whatever `dir` then names.
class PuzzleViewProgram : public ::testing::Test {
  protected:
    void SetUp() override { dir = make_temp_dir("pellatro-view-puzzle"); }
    void TearDown() override { remove_tree(dir); }
    // For the test's own reads and writes. The program is started with `dir` as its working
    // directory and is given bare names such as in.txt, which is why messages and pages show the
    // name without a path.
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

// The expected standard output: one name to a line, the last one ended by a newline too. It is
// compared whole, so a missing, extra or reordered name fails the test.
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
    // The order of the two records matters: the built-in run becomes run 1 with one solution, and
    // the puzzle run becomes run 2, the newest, which is the one drawn when --all is absent.
    const std::string text =
        run_text({example_picture()}) + puzzle_record({shaped_filling(), shaped_filling(), shaped_filling()});
    // Choices add up and come out in ascending order, so 3 followed by 1-2 writes 1, 2, 3. A range
    // needs just one solution that exists: 3-9 of three solutions writes 3. Any --solution drops
    // the index. With --all the names carry the run's number, which keeps the two runs' first
    // solutions apart, while the script they share is written once; run 1, a built-in run, gets no
    // index.
    const choice_case cases[] = {
        {"the newest record: its pages, then its index",
         {"in.txt"},
         {"pellatro-solution-1.html", "pellatro-solution-2.html", "pellatro-solution-3.html",
          "pellatro-index.html", "pellatro-solutions.html", "pellatro-view3d.js"}},
        {"one solution", {"--solution", "2", "in.txt"}, {"pellatro-solution-2.html", "pellatro-view3d.js"}},
        {"a range and one more",
         {"--solution=3", "--solution", "1-2", "in.txt"},
         {"pellatro-solution-1.html", "pellatro-solution-2.html", "pellatro-solution-3.html",
          "pellatro-view3d.js"}},
        {"a range past the end",
         {"--solution", "3-9", "in.txt"},
         {"pellatro-solution-3.html", "pellatro-view3d.js"}},
        {"every record",
         {"--all", "in.txt"},
         {"pellatro-run-1-solution-1.html", "pellatro-run-2-solution-1.html",
          "pellatro-run-2-solution-2.html", "pellatro-run-2-solution-3.html", "pellatro-run-2-index.html",
          "pellatro-run-2-solutions.html", "pellatro-view3d.js"}},
        {"every record, one solution",
         {"--all", "--solution", "1", "in.txt"},
         {"pellatro-run-1-solution-1.html", "pellatro-run-2-solution-1.html", "pellatro-view3d.js"}},
    };
    for (const choice_case& c : cases) {
        // Each case needs an empty directory, as the listing below is compared whole and pages of
        // the case before would count as unexpected files. The first pass merely replaces the
        // directory googletest has just set up.
        TearDown();
        SetUp();
        write_text_file(path("in.txt"), text);
        const program_result r = run_program(VIEW, c.args, dir);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_EQ(r.out, lines_of(c.written)) << c.name;
        // Standard output is checked in the order of writing, the directory in sorted order, so a
        // copy of the names is sorted and the input, which stays in place, is added to it.
        std::vector<std::string> files = c.written;
        files.push_back("in.txt");
        std::sort(files.begin(), files.end());
        EXPECT_EQ(list_dir(dir), files) << c.name;
    }
    // What the pages say: the puzzle, the box, the link back; the index links every solution.
    write_text_file(path("in.txt"), text);
    // This runs in the directory of the last case. Its pages have names with a run number, so the
    // plain names read below can come from this run alone. ASSERT ends the test here if the run
    // fails, before those files are read.
    ASSERT_EQ(run_program(VIEW, {"in.txt"}, dir).status, 0);
    const std::string page = read_text_file(path("pellatro-solution-2.html"));
    EXPECT_NE(page.find("<h1>Ring on a floor: solution 2</h1>"), std::string::npos);
    EXPECT_NE(page.find("Run 2 of 2 in in.txt"), std::string::npos);
    // The box has 3 x 3 x 2 = 18 cells and one hole, which leaves 17; the five pieces are the
    // copies a to e of the filling, counted singly although they have two shapes.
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
    // 2 where the arguments are refused in themselves, 1 where they are well formed but ask for a
    // solution that the record does not hold.
    int status;
    const char* err;
};

// A refusal must leave no trace: the message goes to standard error, standard output stays empty
// and the directory still holds the input alone. A program that wrote pages as it went and found
// the bad number later would fail here.
TEST_F(PuzzleViewProgram, RefusesABadChoiceBeforeWritingAnything) {
    // Several values sit just past a limit: 0.5 and 1000.5 around the range 1 to 1000, and a
    // clearance of 5 on a cell of 10, where twice 5 takes up the whole cell. 1e3 would be 1000 and
    // in range, so it is refused for its form. The messages quote the value as typed, not as a
    // parsed number.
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
         "pellatro-view: option --cell-mm needs millimetres from 1 to 1000, not '0' (try 'pellatro-view "
         "--help')\n"},
        {"cell size below a millimetre",
         {"--stl", "out", "--cell-mm", "0.5", "in.txt"},
         2,
         "pellatro-view: option --cell-mm needs millimetres from 1 to 1000, not '0.5' (try 'pellatro-view "
         "--help')\n"},
        {"cell size above a metre",
         {"--stl", "out", "--cell-mm", "1000.5", "in.txt"},
         2,
         "pellatro-view: option --cell-mm needs millimetres from 1 to 1000, not '1000.5' (try 'pellatro-view "
         "--help')\n"},
        {"cell size not a number",
         {"--stl", "out", "--cell-mm", "1e3", "in.txt"},
         2,
         "pellatro-view: option --cell-mm needs millimetres from 1 to 1000, not '1e3' (try 'pellatro-view "
         "--help')\n"},
        {"clearance below nothing",
         {"--stl", "out", "--clearance-mm", "-0.1", "in.txt"},
         2,
         "pellatro-view: option --clearance-mm needs millimetres from 0 to 1000, not '-0.1' (try "
         "'pellatro-view "
         "--help')\n"},
        {"clearance not a number",
         {"--stl", "out", "--clearance-mm", "nan", "in.txt"},
         2,
         "pellatro-view: option --clearance-mm needs millimetres from 0 to 1000, not 'nan' (try "
         "'pellatro-view "
         "--help')\n"},
        {"clearance of half a cell",
         {"--stl", "out", "--cell-mm", "10", "--clearance-mm", "5", "in.txt"},
         2,
         "pellatro-view: option --clearance-mm needs less than half of a cell's 10 mm, not '5' (try "
         "'pellatro-view --help')\n"},
        {"clearance without STL",
         {"--clearance-mm", "0.2", "in.txt"},
         2,
         "pellatro-view: option --clearance-mm is for --stl (try 'pellatro-view --help')\n"},
        {"a wall of nothing",
         {"--stl", "out", "--wall-mm", "0", "in.txt"},
         2,
         "pellatro-view: option --wall-mm needs millimetres above 0 and at most 1000, not '0' (try "
         "'pellatro-view "
         "--help')\n"},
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
        // Three solutions, which is the 3 that the two messages of status 1 name as the most.
        write_text_file(path("in.txt"), puzzle_record({flat_filling(), flat_filling(), flat_filling()}));
        const program_result r = run_program(VIEW, c.args, dir);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        // This also shows that the refused --stl cases leave no `out` behind.
        EXPECT_EQ(list_dir(dir), (std::vector<std::string>{"in.txt"})) << c.name;
    }
}

struct long_record_case {
    const char* name;
    std::vector<std::string> args;
    // Needs no allowance for in.txt, because the pages go to a directory of their own.
    size_t files;  // written, besides the input
};

// 20,000 solutions (1.7 MB): the index of the first 10,000 in pages of 200,
// the page of index pages and the first 100 solution pages, or two pages at
// the far end, each within a time far above
// what it takes (under 2 s here) and under an address-space limit that the
// whole file's solutions, held at once, would not fit.
TEST_F(PuzzleViewProgram, DrawsARecordOfTwentyThousandSolutionsWithinBounds) {
    constexpr int32_t SOLUTIONS = 20000;
    // Built once, before the loop, so that neither making the text nor writing it to disk counts
    // towards the measured time.
    const std::string text = puzzle_record(std::vector<fixture_filling>(SOLUTIONS, flat_filling()));
    // With 10,000 solutions in the index the first case comes to 100 + 50 + 3 = 153 files. The
    // second comes to 3: two solution pages and the script, since a choice of solutions writes no
    // index. The order of the cases matters, as the checks after the loop read the pages of the
    // last one.
    const long_record_case cases[] = {
        // The pages, the index pages and the page of them, the list of all
        // and the 3-D view's script.
        {"index and first pages", {"-o", "pages", "in.txt"}, 100 + INDEX_MOST_SOLUTIONS / 200 + 1 + 1 + 1},
        {"the last two", {"-o", "pages", "--solution", "19999-20000", "in.txt"}, 2 + 1},
    };
    for (const long_record_case& c : cases) {
        TearDown();
        SetUp();
        write_text_file(path("in.txt"), text);
        // The directory is made beforehand, so a failure here is one of the test's setup and ends
        // the test before the program runs.
        ASSERT_EQ(mkdir(path("pages").c_str(), 0755), 0);
        run_setup setup;
        setup.cwd = dir;
        // 24 MiB, or 25,165,824 bytes. The limit applies to the address space of the program being
        // run, not to this test, which holds the whole text itself.
        if (!UNDER_ASAN) setup.address_space = size_t{24} << 20;
        // A steady clock, since a change of the system's time during the run would distort a
        // difference of wall-clock times. The span includes starting the process and collecting
        // its output.
        const auto start = std::chrono::steady_clock::now();
        const program_result r = run_program(VIEW, c.args, setup);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(list_dir(path("pages")).size(), c.files) << c.name;
        EXPECT_LT(seconds, 60.0) << c.name;
    }
    // The far pages link to no index page, as the index leaves them out,
    // but to their line in the list of all.
    const std::string far_page = read_text_file(path("pages/pellatro-solution-20000.html"));
    EXPECT_EQ(far_page.find("pellatro-index"), std::string::npos);
    EXPECT_NE(far_page.find("<a href=\"pellatro-solutions.html#n20000\">All solutions</a>"),
              std::string::npos);
    // A fresh directory for a plain run, this time without a limit or a clock: what is checked
    // from here on is the text of the far index pages.
    TearDown();
    SetUp();
    write_text_file(path("in.txt"), text);
    ASSERT_EQ(run_program(VIEW, {"in.txt"}, dir).status, 0);
    // Page 50 is the last one: it starts at 49 x 200 + 1 = 9801 and ends at 50 x 200 = 10000,
    // where the index stops.
    const std::string last_index = read_text_file(path("pellatro-index-50.html"));
    EXPECT_NE(last_index.find("solutions 9801 to 10000 of 20000"), std::string::npos);
    EXPECT_NE(last_index.find("solutions 10001 to 20000 are left out of it"), std::string::npos);
    EXPECT_NE(last_index.find("<a href=\"pellatro-index-pages.html\">all index pages</a>"),
              std::string::npos);
    const std::string list = read_text_file(path("pellatro-index-pages.html"));
    EXPECT_NE(list.find("<a href=\"pellatro-index-50.html\">solutions 9801 to 10000</a>"), std::string::npos);
}

}  // namespace

namespace {

// The hrefs of a page that name a solution page.
std::vector<std::string> solution_links(const std::string& page) {
    std::vector<std::string> links;
    // The hyphen after "solution" matters: without it a link to the list, pellatro-solutions.html,
    // would be taken for a link to a solution's page.
    const std::string mark = "href=\"pellatro-solution-";
    for (size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at + 1)) {
        // Skips the six characters of href=" so that the name starts at "pellatro". From
        // href="pellatro-solution-7.html" the result is pellatro-solution-7.html, which ends
        // before the closing quote. A name linked twice is returned twice.
        const size_t start = at + 6;
        links.push_back(page.substr(start, page.find('"', start) - start));
    }
    return links;
}

// 250 solutions: the pages of the first 100 are written and linked; the
// others say how to get theirs; two index pages and the page of both; each
// entry's short text; and no index at all with --no-index.
TEST_F(PuzzleViewProgram, TheIndexLinksOnlyPagesThatExist) {
    // 250 passes both limits at once: the 100 pages written along with an index, and the 200
    // entries that one index page holds.
    write_text_file(path("in.txt"), puzzle_record(std::vector<fixture_filling>(250, flat_filling())));
    ASSERT_EQ(run_program(VIEW, {"in.txt"}, dir).status, 0);
    const std::string first = read_text_file(path("pellatro-index.html"));
    const std::string second = read_text_file(path("pellatro-index-2.html"));
    // Links are gathered from both index pages, because a link from the second one to a page
    // beyond 100 would be just as dead.
    std::vector<std::string> links = solution_links(first);
    const std::vector<std::string> more = solution_links(second);
    links.insert(links.end(), more.begin(), more.end());
    EXPECT_EQ(links.size(), 100u);
    // rfind with position 0 matches at the very start or nowhere, so this asks that each linked
    // file begins as an HTML page.
    for (const std::string& link : links)
        EXPECT_EQ(read_text_file(path(link)).rfind("<!DOCTYPE html>", 0), 0u) << link;
    // The input, the solution pages, the two index pages, the page listing them, the list of all
    // solutions and the script: 106 files.
    EXPECT_EQ(list_dir(dir).size(), 1 + 100 + 2 + 1 + 1 + 1u);
    // Solution 150 is on the first index page but past the first 100, so its entry shows the
    // option to type in place of a link. The corner cells of the 4x3x1 box are 0, 3, 8 and 11,
    // held by copies c, b, a and b, that is L, T, T, T; a box one layer deep has four corners, not
    // eight.
    EXPECT_NE(first.find("Solution 150<span class=\"about\">corners LTTT</span><code>--solution 150</code>"),
              std::string::npos);
    EXPECT_NE(second.find("<code>--solution 250</code>"), std::string::npos);
    EXPECT_NE(first.find("aria-label=\"Solution 1, corners LTTT\""), std::string::npos);
    EXPECT_NE(first.find("The pages of solutions 1 to 100 are written with this index"), std::string::npos);
    const std::string list = read_text_file(path("pellatro-index-pages.html"));
    EXPECT_NE(list.find("<a href=\"pellatro-index.html\">solutions 1 to 200</a>"), std::string::npos);
    EXPECT_NE(list.find("<a href=\"pellatro-index-2.html\">solutions 201 to 250</a>"), std::string::npos);

    TearDown();
    SetUp();
    write_text_file(path("in.txt"), puzzle_record(std::vector<fixture_filling>(3, shaped_filling())));
    const program_result r = run_program(VIEW, {"--no-index", "in.txt"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    // The exact list rules out the index and the list of all solutions, both of which a plain run
    // would name here.
    EXPECT_EQ(r.out, lines_of({"pellatro-solution-1.html", "pellatro-solution-2.html",
                               "pellatro-solution-3.html", "pellatro-view3d.js"}));
    // With no list written, a link to it would lead nowhere.
    EXPECT_EQ(read_text_file(path("pellatro-solution-1.html")).find("All solutions"), std::string::npos);
}

// A record whose run was stopped has no summary: the index and every page
// say that the run did not finish and how many solutions it had found; a
// finished record says nothing of the kind.
TEST_F(PuzzleViewProgram, SaysThatARecordCutShortIsNotFinished) {
    // The number is part of the text searched for, so each record below must hold exactly two
    // solutions.
    const std::string note = "The run did not finish: it was stopped, or its disk filled, after 2 solutions";
    // Swapping two pieces gives the second solution a picture unlike the first.
    const std::string built_in =
        run_text({example_picture(), with_pieces_swapped(example_picture(), '1', '2')});
    struct cut_case {
        const char* name;
        std::string text;
        std::vector<std::string> pages;
        // True where the note must be absent from the pages, false where it must be present.
        bool finished;
    };
    // The puzzle record is cut by leaving out its summary, the built-in one by ending the text
    // where its closing line begins. If that phrase were not found, substr would keep the whole
    // text and the cut case would fail for want of the note. The built-in cases name no index
    // page, as such a run gets none.
    const cut_case cases[] = {
        {"a puzzle run, cut",
         puzzle_record({shaped_filling(), shaped_filling()}, false),
         {"pellatro-solution-1.html", "pellatro-solution-2.html", "pellatro-index.html"},
         false},
        {"a puzzle run, finished",
         puzzle_record({shaped_filling(), shaped_filling()}),
         {"pellatro-solution-1.html", "pellatro-solution-2.html", "pellatro-index.html"},
         true},
        {"the built-in run, cut",
         built_in.substr(0, built_in.find("All permutations exhausted")),
         {"pellatro-solution-1.html", "pellatro-solution-2.html"},
         false},
        {"the built-in run, finished",
         built_in,
         {"pellatro-solution-1.html", "pellatro-solution-2.html"},
         true},
    };
    for (const cut_case& c : cases) {
        TearDown();
        SetUp();
        write_text_file(path("in.txt"), c.text);
        const program_result r = run_program(VIEW, {"in.txt"}, dir);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        for (const std::string& page : c.pages) {
            // One comparison serves both ways: the left side is true when the note is missing,
            // which must agree with `finished`. A cut record without the note fails, and so does a
            // finished one with it.
            EXPECT_EQ(read_text_file(path(page)).find(note) == std::string::npos, c.finished)
                << c.name << ", " << page;
        }
    }
}

}  // namespace
