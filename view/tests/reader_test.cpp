// The solutions-file reader: real and synthetic run records, selection of
// the newest run, and one message per kind of damaged input.
#include <gtest/gtest.h>

#include <cctype>

#include "view/output/builtin/page_render.h"
#include "view/record/builtin/piece_shapes.h"
#include "view/record/solutions_reader.h"
#include "view/tests/test_fixtures.h"

namespace {

// The cells are one flat array over the whole board, walls included: coordinates run from 0 to
// BOARD_SIDE - 1, and pieces lie at 1 to 5.
int32_t cell(const solution_picture& s, int32_t x, int32_t y, int32_t z) {
    return s.cells[static_cast<size_t>(cell_index(x, y, z))];
}

// GoogleTest's ASSERT macros cannot be used in a function that returns a value, so a failed parse
// is recorded with EXPECT and the view is returned all the same. Callers therefore assert the
// number of solutions before they index into it.
solutions_file_view parse_ok(const std::string& text) {
    solutions_file_view view;
    read_error error;
    EXPECT_EQ(parse_solutions_text(text, view, error), 1) << format_read_error("F", error);
    return view;
}

// `piece` counts from 0 in the order of the picture's characters, 1-9 and then A-H: '1' is 0, '9'
// is 8, 'D' is 12 and 'H' is 16.
struct cell_case {
    cube_pos at;
    int32_t piece;
};

// Cells read off the example picture by hand: the top line's first block holds
// (x = 1..5, y = 5, z = 5), its last block z = 1; lower lines are lower y.
const cell_case example_cells[] = {
    {{1, 5, 5}, 8},  {{2, 5, 5}, 3},  {{3, 5, 5}, 3}, {{4, 5, 5}, 6},  {{5, 5, 5}, 6},
    {{1, 5, 1}, 16}, {{2, 5, 1}, 9},  {{5, 5, 1}, 9}, {{5, 1, 5}, 12}, {{3, 3, 3}, 14},
    {{2, 4, 2}, 15}, {{4, 2, 4}, 13}, {{1, 1, 5}, 7}, {{5, 1, 1}, 10}, {{1, 1, 1}, 11},
    {{3, 2, 3}, 5},  {{1, 3, 3}, 1},  {{3, 3, 2}, 0}, {{4, 4, 4}, 2},  {{1, 3, 5}, 4},
};

// Checks a filling in two ways. The cells read by hand, with each of the 17 pieces among them, pin
// down where pieces lie and catch mirrored or exchanged axes; the walk over the board then shows
// that walls are marked as walls and that each piece has its full number of cells.
void expect_example_filling(const solution_picture& s) {
    for (const cell_case& c : example_cells) {
        EXPECT_EQ(cell(s, c.at.x, c.at.y, c.at.z), c.piece) << c.at.x << "," << c.at.y << "," << c.at.z;
    }
    std::array<int32_t, PIECE_COUNT> counts{};
    for (int32_t x = 0; x < BOARD_SIDE; ++x) {
        for (int32_t y = 0; y < BOARD_SIDE; ++y) {
            for (int32_t z = 0; z < BOARD_SIDE; ++z) {
                const int32_t code = cell(s, x, y, z);
                if (!is_inner({x, y, z})) {
                    EXPECT_EQ(code, CELL_WALL);
                    continue;
                }
                // These two asserts keep the code a valid index into `counts`. In a void helper
                // they end only this function; the calling test goes on.
                ASSERT_GE(code, 0);
                ASSERT_LT(code, PIECE_COUNT);
                ++counts[static_cast<size_t>(code)];
            }
        }
    }
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        // Two pieces of equal size could be exchanged and still pass here; the hand-read cells
        // above are what tells them apart.
        EXPECT_EQ(counts[static_cast<size_t>(p)], piece_box(p).cells) << "piece " << p;
    }
}

TEST(SolutionsReader, ReadsTheExampleFilling) {
    const solutions_file_view view = parse_ok(run_text({example_picture()}));
    ASSERT_EQ(view.runs.size(), 1u);
    ASSERT_EQ(view.solutions.size(), 1u);
    const solution_picture& s = view.solutions[0];
    EXPECT_EQ(s.run_number, 1);
    EXPECT_EQ(s.solution_number, 1);
    EXPECT_EQ(s.header_line, header_line_of(1, 1));
    // The picture's lines are kept as they were read, next to the decoded cells.
    EXPECT_EQ(s.lines, example_picture());
    expect_example_filling(s);
}

TEST(SolutionsReader, ReadsAFileWrittenByPellatro) {
    const solutions_file_view view = parse_ok(read_test_file("one-run.txt"));
    ASSERT_EQ(view.runs.size(), 1u);
    EXPECT_EQ(view.runs[0].banner_line, 1);
    ASSERT_EQ(view.solutions.size(), 1u);
    // A real record has 39 lines before its first header, the same as the made-up prelude, so line
    // numbers expected for made-up records below follow the real layout.
    EXPECT_EQ(view.solutions[0].header_line, 40);
    expect_example_filling(view.solutions[0]);
}

TEST(SolutionsReader, AcceptsWindowsLineEnds) {
    std::string text;
    for (const char c : run_text({example_picture()})) {
        // With the '\r' a picture line has 65 characters before its '\n'. The reader demands
        // exactly 64, so it has to drop the '\r' before it measures the line.
        if (c == '\n') text += '\r';
        text += c;
    }
    const solutions_file_view view = parse_ok(text);
    ASSERT_EQ(view.solutions.size(), 1u);
    expect_example_filling(view.solutions[0]);
}

TEST(SolutionsReader, ReadsAPictureWhoseLastLineHasNoNewline) {
    std::string text = run_prelude_text();
    text += "Solution 1\n";
    const picture_lines p = example_picture();
    // The last picture line gets no newline and no summary follows; the solution is still
    // complete.
    for (size_t i = 0; i < p.size(); ++i) text += p[i] + (i + 1 < p.size() ? "\n" : "");
    const solutions_file_view view = parse_ok(text);
    ASSERT_EQ(view.solutions.size(), 1u);
    expect_example_filling(view.solutions[0]);
}

// Three run records: one solution, two solutions, none (a run still going).
struct selection_case {
    const char* name;
    // Element r belongs to run r + 1. A 0 gives a record without any solution, which is still an
    // intact record.
    std::vector<int32_t> solutions_per_run;
    // When false, only the newest record counts: if it is empty, the result is an error, even
    // though an older run has solutions.
    bool all_runs;
    std::vector<std::pair<int32_t, int32_t>> expected;  // (run, solution) in order
    const char* expected_error;                         // nullptr when pages are expected
};

const selection_case selection_cases[] = {
    {"newest run only", {1, 2}, 0, {{2, 1}, {2, 2}}, nullptr},
    {"every run", {1, 2}, 1, {{1, 1}, {2, 1}, {2, 2}}, nullptr},
    {"newest run without solution",
     {1, 2, 0},
     0,
     {},
     "F:107: the newest run record (run 3) has no solution; --all shows older runs"},
    {"every run, newest empty", {1, 2, 0}, 1, {{1, 1}, {2, 1}, {2, 2}}, nullptr},
    {"no solution anywhere", {0, 0}, 1, {}, "F: no run record has a solution"},
    {"single run", {3}, 0, {{1, 1}, {1, 2}, {1, 3}}, nullptr},
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// `selection_case`. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const selection_case& c, std::ostream* os) { *os << c.name; }

class Selection : public ::testing::TestWithParam<selection_case> {};

// Takes one case along the whole path: build the text, scan it into run records, plan what to do
// with each record, then read the chosen ones back. The steps depend on each other: the plan is
// made from the scanned records, and reading needs the same text that was scanned.
TEST_P(Selection, PicksTheSolutionsOfTheRightRuns) {
    const selection_case& c = GetParam();
    std::string text;
    std::vector<int32_t> banner_lines;
    // The line on which the next record's banner is expected. It moves on by `run_line_count`,
    // which has to agree with the text `run_text` writes.
    int32_t line = 1;
    // Solution k of run r is the example with two blocks exchanged k-1 times
    // and two slabs exchanged r-1 times, so every picture is told apart.
    for (size_t r = 0; r < c.solutions_per_run.size(); ++r) {
        std::vector<picture_lines> pictures;
        for (int32_t k = 0; k < c.solutions_per_run[r]; ++k) {
            picture_lines p = example_picture();
            // The exchanges form a chain: a cell showing '1' in the example shows '2' after the
            // first and '3' after the second. Solution 3 therefore has piece 2 there. Blocks are
            // exchanged only with blocks, so the picture stays a valid filling.
            for (int32_t i = 0; i < k; ++i)
                p = with_pieces_swapped(p, static_cast<char>('1' + i), static_cast<char>('2' + i));
            // The same chain for the slabs, starting at '7': pictures of run 1 have no exchange,
            // those of run 2 have '7' and '8' exchanged.
            for (size_t i = 0; i < r; ++i)
                p = with_pieces_swapped(p, static_cast<char>('7' + i), static_cast<char>('8' + i));
            pictures.push_back(p);
        }
        banner_lines.push_back(line);
        text += run_text(pictures);
        line += run_line_count(c.solutions_per_run[r]);
    }
    std::vector<run_record> runs;
    read_error error;
    ASSERT_EQ(scan_run_records(text, runs, error), 1) << format_read_error("F", error);
    ASSERT_EQ(runs.size(), c.solutions_per_run.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        EXPECT_EQ(runs[r].banner_line, banner_lines[r]);
        EXPECT_EQ(runs[r].solution_count, c.solutions_per_run[r]);
        EXPECT_TRUE(runs[r].intact);
    }
    std::vector<record_action> plan;
    const int32_t ok = plan_run_records(runs, c.all_runs, plan, error);
    if (c.expected_error != nullptr) {
        // When planning fails the plan is not looked at; the message is the whole result.
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(format_read_error("F", error), c.expected_error);
        return;
    }
    // The pages the plan gives, read back one solution at a time.
    std::vector<solution_picture> chosen;
    // The plan holds one action per record in the records' order, and the loop below indexes both
    // with the same r.
    ASSERT_EQ(plan.size(), runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        // All records of these cases are intact, so none may be planned as damaged; a record
        // without solutions is skipped instead.
        ASSERT_NE(plan[r], record_action::report);
        if (plan[r] != record_action::draw) continue;
        solution_reader reader{};
        solution_picture s{};
        start_run_solutions(text, runs[r], static_cast<int32_t>(r + 1), reader);
        while (next_run_solution(reader, s, error) == 1) chosen.push_back(s);
        // The loop above stops at the end of a record and at a fault alike. An empty message shows
        // that it was the end.
        EXPECT_EQ(error.what, "");
    }
    ASSERT_EQ(ok, 1) << format_read_error("F", error);
    ASSERT_EQ(chosen.size(), c.expected.size());
    for (size_t i = 0; i < chosen.size(); ++i) {
        // Chosen and expected solutions are compared position by position, so their order is
        // checked as well: older runs first, then by solution number.
        const auto [run, k] = c.expected[i];
        const solution_picture& s = chosen[i];
        EXPECT_EQ(s.run_number, run);
        EXPECT_EQ(s.solution_number, k);
        EXPECT_EQ(s.header_line, header_line_of(banner_lines[static_cast<size_t>(run - 1)], k));
        // The example's cell of slab '7' tells the runs apart, its cell of block '1' the solutions.
        const int32_t slab_piece = cell(s, 4, 5, 5);
        // In run 1 this cell shows '7', which is piece 6; in run 2, after the exchange, it shows
        // '8', which is piece 7.
        EXPECT_EQ(slab_piece, 6 + (run - 1)) << "run " << run;
        const int32_t block_piece = cell(s, 3, 3, 2);  // '1' in the example
        EXPECT_EQ(block_piece, k - 1) << "solution " << k;
    }
}

// GoogleTest wants parameter names made of letters, digits and underscores, and wants them unique.
// "every run, newest empty" becomes "every_run__newest_empty", so two names that differ only in
// punctuation would collide.
std::string selection_case_name(const ::testing::TestParamInfo<selection_case>& case_info) {
    std::string n = case_info.param.name;
    for (char& ch : n) {
        // std::isalnum is undefined for negative values other than EOF, which a plain char can
        // hold; hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return n;
}

INSTANTIATE_TEST_SUITE_P(SolutionsReader, Selection, ::testing::ValuesIn(selection_cases),
                         selection_case_name);

// Damaged inputs: each gives exactly this message. The example run record has
// its "Solution 1" line at 40 and picture lines 41 (y = 5) to 45 (y = 1).
struct malformed_case {
    const char* name;
    std::string text;
    const char* expected;
};

std::string example_with_line(size_t index, const std::string& replacement) {
    picture_lines p = example_picture();
    p[index] = replacement;
    return run_text({p});
}

// The text ends in a newline after the last line kept, with no summary behind it. What is missing
// has no line to point at, so the expected messages name the header's line, 40.
std::string truncated_after(int32_t lines_kept) {
    std::string text = run_prelude_text();
    text += "Solution 1\n";
    for (int32_t i = 0; i < lines_kept; ++i) text += example_picture()[static_cast<size_t>(i)] + "\n";
    return text;
}

// The five picture lines are whole, so the header is the one thing wrong with the text.
std::string with_header(const std::string& header) {
    std::string text = run_prelude_text();
    text += header + "\n";
    for (const std::string& line : example_picture()) text += line + "\n";
    return text;
}

std::vector<malformed_case> malformed_cases() {
    const picture_lines ex = example_picture();
    std::string two_ones = run_prelude_text();
    for (int32_t k = 0; k < 2; ++k) {
        two_ones += "Solution 1\n";
        for (const std::string& line : ex) two_ones += line + "\n";
    }
    std::string separator_filled = ex[0];
    // Offset 12 is column 13, in the gap between the first block and the second. The first block's
    // letters stand in columns 2 to 10.
    separator_filled[12] = '9';
    std::string wall_filled = ex[1];
    std::string blank_first = "\n";
    blank_first += run_text({ex});
    // Offset 10 is column 11, right after the last letter of the first block.
    wall_filled[10] = '1';
    // One changed cell can harm two pieces, but one message is given. Drawing D's cell as '8'
    // leaves D with no cell and gives slab 8 nine; giving a cell of block 4 to slab 7 makes one
    // too small and the other too large. In both cases the expected message names the piece that
    // comes first in the order 1-9, A-H. A piece with no cell at all has no picture line, so its
    // message names the header's line.
    return {
        {"empty file", "", "F:1: not a solutions file: the file is empty"},
        {"other text", "hello\nworld\n",
         "F:1: not a solutions file: the first line is not a \"Pellatro Solver, \" banner"},
        {"banner not first", blank_first,
         "F:1: not a solutions file: the first line is not a \"Pellatro Solver, \" banner"},
        {"truncated, no picture line", truncated_after(0),
         "F:40: Solution 1 is truncated: the file ends after 0 of its 5 picture lines"},
        {"truncated after three lines", truncated_after(3),
         "F:40: Solution 1 is truncated: the file ends after 3 of its 5 picture lines"},
        {"line one short", example_with_line(2, ex[2].substr(0, 63)),
         "F:43: picture line 3 of Solution 1 has 63 characters, expected 64"},
        {"line one long", example_with_line(4, ex[4] + " "),
         "F:45: picture line 5 of Solution 1 has 65 characters, expected 64"},
        {"empty picture line", example_with_line(0, ""),
         "F:41: picture line 1 of Solution 1 has 0 characters, expected 64"},
        {"letter outside the charset", run_text({with_cell(ex, 3, 3, 3, 'Z')}),
         "F:43: 'Z' at column 32 is not a piece character (1-9, A-H)"},
        {"unused charset letter", run_text({with_cell(ex, 1, 5, 5, 'I')}),
         "F:41: 'I' at column 2 is not a piece character (1-9, A-H)"},
        {"lower-case letter", run_text({with_cell(ex, 5, 1, 1, 'b')}),
         "F:45: 'b' at column 62 is not a piece character (1-9, A-H)"},
        {"control byte", run_text({with_cell(ex, 2, 4, 4, '\x01')}),
         "F:42: byte 0x01 at column 17 is not a piece character (1-9, A-H)"},
        {"zero digit", run_text({with_cell(ex, 2, 2, 2, '0')}),
         "F:44: '0' at column 43 is not a piece character (1-9, A-H)"},
        {"blank cell", run_text({with_cell(ex, 4, 2, 3, ' ')}),
         "F:44: cell (4,2,3) at column 34 is blank: a solution fills every cell"},
        {"separator column filled", example_with_line(0, separator_filled),
         "F:41: column 13 must be blank, found '9'"},
        {"wall column filled", example_with_line(1, wall_filled), "F:42: column 11 must be blank, found '1'"},
        // Unit cube D at (5,1,5) drawn as slab 8: slab 8 has 9 cells over x 1-5, z 4-5.
        {"slab grown by a cell", run_text({with_cell(ex, 5, 1, 5, '8')}),
         "F:45: the cells of piece '8' do not form a 2x1x4 slab: 9 cells spanning 5x1x2 (x by y by z)"},
        // Slab 8 and unit cube D exchange one cell: the slab keeps 8 cells, no longer a box.
        {"slab with a cell moved", run_text({with_cell(with_cell(ex, 1, 1, 5, 'D'), 5, 1, 5, '8')}),
         "F:45: the cells of piece '8' do not form a 2x1x4 slab: 8 cells spanning 5x1x2 (x by y by z)"},
        // Block 4 fills x 2-3, y 4-5, z 3-5; its cell (3,5,5) drawn as slab 7 leaves it 11 cells.
        {"block split", run_text({with_cell(ex, 3, 5, 5, '7')}),
         "F:41: the cells of piece '4' do not form a 2x2x3 block: 11 cells spanning 2x2x3 (x by y by z)"},
        {"unit cube missing", run_text({with_cell(ex, 5, 1, 5, 'H')}),
         "F:40: Solution 1 has no cell of piece 'D' (a unit cube)"},
        {"solution number twice", two_ones,
         "F:46: Solution 1 appears twice in this run record (first at line 40)"},
        {"solution number skipped", with_header("Solution 2"),
         "F:40: Solution 2 out of order: expected Solution 1"},
        {"header with letters", with_header("Solution x"),
         "F:40: malformed solution header \"Solution x\": expected \"Solution N\""},
        {"header with leading zero", with_header("Solution 01"),
         "F:40: malformed solution header \"Solution 01\": expected \"Solution N\""},
        {"header with trailing text", with_header("Solution 1 of 8"),
         "F:40: malformed solution header \"Solution 1 of 8\": expected \"Solution N\""},
        {"header number too long", with_header("Solution 12345678901"),
         "F:40: malformed solution header \"Solution 12345678901\": expected \"Solution N\""},
    };
}

TEST(SolutionsReader, RejectsEachDamagedInputWithItsMessage) {
    for (const malformed_case& c : malformed_cases()) {
        solutions_file_view view;
        read_error error;
        EXPECT_EQ(parse_solutions_text(c.text, view, error), 0) << c.name;
        EXPECT_EQ(format_read_error("F", error), c.expected) << c.name;
    }
}

TEST(SolutionsReader, NumbersSolutionsAfreshInEveryRun) {
    // "Solution 1" stands twice in this text, once per record. The number may repeat across
    // records, though a repeat within one record is refused.
    const solutions_file_view view = parse_ok(run_text({example_picture()}) + run_text({example_picture()}));
    ASSERT_EQ(view.solutions.size(), 2u);
    EXPECT_EQ(view.solutions[1].run_number, 2);
    EXPECT_EQ(view.solutions[1].solution_number, 1);
}

struct file_error_case {
    const char* name;
    std::string path;
    const char* expected;
};

// A missing file fails when it is opened, but a directory fails only when it is read, so the two
// messages differ in their first words. Neither has a line number, because the error concerns the
// file as a whole.
TEST(SolutionsReader, ReportsFilesThatCannotBeRead) {
    const file_error_case cases[] = {
        {"missing", test_data_path("no-such-file.txt"), ": cannot open: No such file or directory"},
        {"directory", test_data_path(""), ": cannot read: Is a directory"},
    };
    for (const file_error_case& c : cases) {
        std::string text;
        read_error error;
        EXPECT_EQ(read_file_text(c.path, text, error), 0) << c.name;
        EXPECT_EQ(format_read_error(c.path, error), c.path + c.expected) << c.name;
    }
}

// A record cut off by a killed run or a full disk, then the next run's
// record: older files have its banner on the cut line, newer ones on a line
// of its own. Every record is judged alone; its solutions before the cut count.
struct record_expected {
    int64_t banner_line;
    // Counts the solutions that were complete before any damage, so a damaged record can still
    // have 1 here.
    int32_t solution_count;
    std::string damage;      // empty for an intact record
    bool cut_short = false;  // the damage ends the record: what comes before it is drawn
};

struct cut_case {
    const char* name;
    std::string text;
    std::vector<record_expected> records;
};

std::vector<cut_case> cut_cases() {
    const picture_lines ex = example_picture();
    const std::string whole = run_text({ex});
    // A whole record takes `w` lines, the last one ended by a newline, so a record that follows it
    // has its banner on line w + 1.
    const int64_t w = run_line_count(1);
    const std::string head = run_prelude_text() + "Solution 1\n";
    const std::string first_solution =
        head + ex[0] + "\n" + ex[1] + "\n" + ex[2] + "\n" + ex[3] + "\n" + ex[4] + "\n";
    const std::string short_line = "F:41: picture line 1 of Solution 1 has 36 characters, expected 64";
    const std::string two_lines =
        "F:40: Solution 1 is truncated: the next run record starts after 2 of its 5 picture lines";
    const std::string middle_cut =
        "F:" + std::to_string(41 + w) + ": picture line 1 of Solution 1 has 36 characters, expected 64";
    return {
        {"banner on the cut picture line",
         head + ex[0].substr(0, 36) + whole,
         {{1, 0, short_line, true}, {41, 1, ""}}},
        {"banner on the line after the cut",
         head + ex[0].substr(0, 36) + "\n" + whole,
         {{1, 0, short_line, true}, {42, 1, ""}}},
        {"cut between picture lines",
         head + ex[0] + "\n" + ex[1] + "\n" + whole,
         {{1, 0, two_lines, true}, {43, 1, ""}}},
        {"cut at the end of a picture line",
         head + ex[0] + "\n" + ex[1] + whole,
         {{1, 0, two_lines, true}, {42, 1, ""}}},
        {"cut in a solution header",
         run_prelude_text() + "Solution" + whole,
         {{1, 0, "F:40: malformed solution header \"Solution\": expected \"Solution N\"", true},
          {40, 1, ""}}},
        {"second solution cut",
         first_solution + "Solution 2\n" + ex[0].substr(0, 10) + whole,
         {{1, 1, "F:47: picture line 1 of Solution 2 has 10 characters, expected 64", true}, {47, 1, ""}}},
        // A fault with more of the record after it is damage, not a cut.
        {"second solution short in its first line",
         first_solution + "Solution 2\n" + ex[0].substr(0, 10) + "\n" + ex[1] + "\n" + whole,
         {{1, 1, "F:47: picture line 1 of Solution 2 has 10 characters, expected 64"}, {49, 1, ""}}},
        // Nothing drawn is lost when the cut falls in the summary.
        {"cut in the summary", whole.substr(0, whole.size() - 10) + whole, {{1, 1, ""}, {w, 1, ""}}},
        {"cut in the piece list",
         whole.substr(0, 100) + whole + whole,
         {{1, 0, ""}, {4, 1, ""}, {4 + w, 1, ""}}},
        {"damaged between intact records",
         whole + head + ex[0].substr(0, 36) + whole,
         {{1, 1, ""}, {1 + w, 0, middle_cut, true}, {41 + w, 1, ""}}},
    };
}

TEST(SolutionsReader, JudgesEveryRunRecordOnItsOwn) {
    for (const cut_case& c : cut_cases()) {
        std::vector<run_record> runs;
        read_error error;
        // Scanning returns 1 even when single records are damaged; their faults are looked up in
        // `runs[r].damage` below.
        ASSERT_EQ(scan_run_records(c.text, runs, error), 1)
            << c.name << ": " << format_read_error("F", error);
        ASSERT_EQ(runs.size(), c.records.size()) << c.name;
        for (size_t r = 0; r < runs.size(); ++r) {
            const record_expected& e = c.records[r];
            EXPECT_EQ(runs[r].banner_line, e.banner_line) << c.name << ", run " << r + 1;
            EXPECT_EQ(runs[r].solution_count, e.solution_count) << c.name << ", run " << r + 1;
            EXPECT_EQ(runs[r].intact, e.damage.empty()) << c.name << ", run " << r + 1;
            // `cut_short` says more than "not intact": a short picture line followed by further
            // lines of the same record is damage, but the record was not cut there.
            EXPECT_EQ(runs[r].cut_short, e.cut_short) << c.name << ", run " << r + 1;
            if (!e.damage.empty()) {
                EXPECT_EQ(format_read_error("F", runs[r].damage), e.damage) << c.name;
            }
            // Read again, an intact record gives the same solutions, one at a time.
            if (!runs[r].intact) continue;
            solution_reader reader{};
            solution_picture s{};
            start_run_solutions(c.text, runs[r], static_cast<int32_t>(r + 1), reader);
            int32_t read = 0;
            while (next_run_solution(reader, s, error) == 1) {
                ++read;
                EXPECT_EQ(s.run_number, static_cast<int32_t>(r + 1));
                EXPECT_EQ(s.solution_number, read);
                // Every complete picture in these texts is the example, so the same check fits
                // whichever record is read.
                expect_example_filling(s);
            }
            EXPECT_EQ(error.what, "") << c.name;
            // Reading one solution at a time must find as many as the scan counted.
            EXPECT_EQ(read, e.solution_count) << c.name << ", run " << r + 1;
        }
    }
}

// Planning works on run records and never sees the text, so a case needs no more than a number of
// solutions or a mark for damage per record.
struct plan_case {
    const char* name;
    std::vector<int32_t> solutions;  // per record; -1 for a damaged record
    bool all_runs;
    std::vector<record_action> plan;  // empty: nothing may be drawn
    const char* error;
};

TEST(SolutionsReader, PlansAroundDamagedRecords) {
    const plan_case cases[] = {
        {"older damaged", {-1, 2}, 0, {record_action::report, record_action::draw}, nullptr},
        {"older damaged, every run", {-1, 2}, 1, {record_action::report, record_action::draw}, nullptr},
        {"one of two older damaged",
         {1, -1, 1},
         0,
         {record_action::skip, record_action::report, record_action::draw},
         nullptr},
        {"newest damaged", {-1, 1, -1}, 0, {}, "F:3: damage of run 3"},
        {"newest damaged, every run",
         {1, 0, -1},
         1,
         {record_action::draw, record_action::skip, record_action::report},
         nullptr},
        {"only damage, every run", {0, -1}, 1, {record_action::skip, record_action::report}, nullptr},
        {"nothing at all, every run", {0, 0}, 1, {}, "F: no run record has a solution"},
    };
    for (const plan_case& c : cases) {
        std::vector<run_record> runs;
        for (const int32_t n : c.solutions) {
            run_record run{};
            // The banner lines are 1, 2, 3 and so double as run numbers: "F:3: damage of run 3"
            // shows which record was blamed.
            run.banner_line = static_cast<int64_t>(runs.size()) + 1;
            run.solution_count = n < 0 ? 0 : n;
            // A 0 is an intact record with nothing to draw, planned as `skip`; a negative number
            // is a damaged one, planned as `report`.
            run.intact = n >= 0;
            if (n < 0) run.damage = {run.banner_line, "damage of run " + std::to_string(run.banner_line)};
            runs.push_back(run);
        }
        std::vector<record_action> plan;
        read_error error;
        const int32_t ok = plan_run_records(runs, c.all_runs, plan, error);
        // If the newest record is damaged and older runs were not asked for, planning fails with
        // that record's own fault, although run 2 could be drawn. With every run asked for, the
        // same damage becomes a `report` entry and the other records keep their actions.
        if (c.error != nullptr) {
            EXPECT_EQ(ok, 0) << c.name;
            EXPECT_EQ(format_read_error("F", error), c.error) << c.name;
            continue;
        }
        EXPECT_EQ(ok, 1) << c.name;
        EXPECT_EQ(plan, c.plan) << c.name;
    }
}

// Line numbers past 2^31, without a file of that many lines: a record said
// to start there, the messages and the page.
TEST(SolutionsReader, CountsLinesPast32Bits) {
    // 4294967296 + 7 = 4294967303. A line number squeezed into 32 bits anywhere on the way would
    // come out as 7, so the messages below would not match.
    constexpr int64_t FAR = (int64_t{1} << 32) + 7;
    EXPECT_EQ(format_read_error("F", {FAR, "what"}), "F:4294967303: what");
    run_record run{};
    run.banner_line = FAR;
    run.intact = false;
    run.damage = {FAR + 45, "what"};
    // The message names the line of the damage, FAR + 45, and not the banner's line. The run's
    // number is passed in separately.
    EXPECT_EQ(format_damaged_record("F", run, 3), "F:4294967348: what; run 3 is not drawn");

    std::string two_ones = run_prelude_text();
    for (int32_t k = 0; k < 2; ++k) {
        two_ones += "Solution 1\n";
        for (const std::string& line : example_picture()) two_ones += line + "\n";
    }
    solution_reader reader{};
    solution_picture s{};
    read_error error;
    start_run_solutions(two_ones, run, 1, reader);
    ASSERT_EQ(next_run_solution(reader, s, error), 1) << format_read_error("F", error);
    EXPECT_EQ(s.header_line, FAR + 39);
    // The colon belongs to the search, so the number on the page has to end exactly there.
    EXPECT_NE(render_solution_page(s, {"F", 1}).find("line 4294967342:"), std::string::npos);
    // The repeated header comes to light only when the next solution is asked for; Solution 1 was
    // already handed out whole.
    EXPECT_EQ(next_run_solution(reader, s, error), 0);
    EXPECT_EQ(format_read_error("F", error),
              "F:4294967348: Solution 1 appears twice in this run record (first at line 4294967342)");
}

}  // namespace
