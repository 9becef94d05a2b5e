// pellatro-view as users run it: the built program in fresh folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "view/page_render.h"
#include "view/solutions_reader.h"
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
    EXPECT_EQ(help.out.rfind("Usage: pellatro-view [--output DIR] [--all] [FILE]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("pellatro-run-R-solution-N.html"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const program_result version = run_program(VIEW, {"--version", "--bogus"}, dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("pellatro-view ") + PROJECT_VERSION_TEXT + "\n");
    EXPECT_TRUE(list_dir(dir).empty());
}

}  // namespace
