// Records of puzzle runs: read back as the fillings they were written from,
// and each kind of damage refused with its line and what is wrong.
#include <gtest/gtest.h>

#include <algorithm>

#include "view/record/solutions_reader.h"
#include "view/tests/puzzle_fixtures.h"
#include "view/tests/test_fixtures.h"

namespace {

// The two counts are written out by hand, not taken from the fixture, so the reader's numbers are
// held against something independent. `entries` counts kinds of piece, not copies: the flat box
// places one L and two T, which makes 2 entries for 3 copies.
struct filling_case {
    const char* name;
    fixture_filling filling;
    int32_t box_cells;
    int32_t entries;
};

TEST(PuzzleReader, ReadsEachFillingAsItWasWritten) {
    const filling_case cases[] = {
        {"flat box", flat_filling(), 12, 2},
        {"cube of rods", cube_filling(), 64, 2},
        {"shaped box", shaped_filling(), 17, 2},
        {"interlocked", interlocked_filling(), 8, 2},
    };
    for (const filling_case& c : cases) {
        solutions_file_view view;
        read_error error;
        // The filling is written twice, so the record holds Solutions 1 and 2. The checks below
        // look at the second one, which comes out right only if reading the first ended exactly
        // where the next begins.
        ASSERT_TRUE(parse_solutions_text(puzzle_record({c.filling, c.filling}), view, error))
            << c.name << ": " << format_read_error("F", error);
        ASSERT_EQ(view.runs.size(), 1u) << c.name;
        const run_record& run = view.runs[0];
        EXPECT_EQ(run.kind, record_kind::puzzle) << c.name;
        EXPECT_EQ(run.puzzle.name, c.filling.name) << c.name;
        EXPECT_EQ(run.puzzle.size, c.filling.size) << c.name;
        EXPECT_EQ(run.puzzle.box_cells, c.box_cells) << c.name;
        EXPECT_EQ(run.puzzle.entries.size(), static_cast<size_t>(c.entries)) << c.name;
        EXPECT_EQ(run.solution_count, 2) << c.name;
        ASSERT_EQ(view.puzzle_solutions.size(), 2u) << c.name;
        const puzzle_solution& s = view.puzzle_solutions[1];
        EXPECT_EQ(s.solution_number, 2) << c.name;
        // The loop below walks over the fixture's copies and would not visit a surplus copy in the
        // solution, so the numbers are compared first.
        ASSERT_EQ(s.copies.size(), c.filling.copies.size()) << c.name;
        // Every copy of the fixture is one of the solution's, cell for cell,
        // and the cells it covers say so.
        for (const fixture_copy& fc : c.filling.copies) {
            const std::vector<int32_t> cells = fixture_cells(c.filling, fc.copy);
            // `copy_at` maps a cell's index to a position in `copies`, so the copy's first cell is
            // enough to find its match, whatever order the reader numbered the copies in.
            const int32_t copy = s.copy_at.at(static_cast<size_t>(cells[0]));
            // Ends the test before a -1 is cast to size_t and used as an index on the next line.
            ASSERT_GE(copy, 0) << c.name << ", copy " << fc.copy;
            // Vectors compare element by element, so the cells must also come in the same order,
            // not just be the same set.
            EXPECT_EQ(s.copies[static_cast<size_t>(copy)].cells, cells) << c.name << ", copy " << fc.copy;
            // The name is reached in two steps: the copy's `entry` is an index into the header's
            // entries, and the entry holds the letter.
            EXPECT_EQ(run.puzzle.entries[static_cast<size_t>(s.copies[static_cast<size_t>(copy)].entry)].name,
                      fc.piece)
                << c.name;
            for (const int32_t i : cells) EXPECT_EQ(s.copy_at.at(static_cast<size_t>(i)), copy) << c.name;
        }
        const std::vector<int32_t> holes = fixture_cells(c.filling, '.');
        for (const int32_t i : holes) EXPECT_EQ(s.copy_at.at(static_cast<size_t>(i)), -1) << c.name;
    }
}

// One line of the flat box's record replaced: the record is refused at that
// line. Its lines: 1 banner, 2 box, 3-4 pieces, 5 empty, 6 "Solution 1",
// 7-9 picture, 10 placements.
struct line_change {
    size_t line;  // from 1
    std::string replacement;
};

// `changes` is a list because some faults need several lines altered together: if picture and
// placements disagreed, a different fault would be reported. `expected` is the whole message, with
// "F" as the file's name.
struct damage_case {
    const char* name;
    std::vector<line_change> changes;
    const char* expected;
};

// Applies the changes one after another to a record that is otherwise whole. A changed line keeps
// its newline, so the number of lines stays the same and later changes and expected messages still
// mean the same lines. The replacement must bring no newline of its own, and the line must exist:
// npos + 1 would wrap `start` round to 0.
std::string flat_record_with(const std::vector<line_change>& changes) {
    std::string text = puzzle_record({flat_filling()});
    for (const line_change& c : changes) {
        size_t start = 0;
        for (size_t k = 1; k < c.line; ++k) start = text.find('\n', start) + 1;
        const size_t end = text.find('\n', start);
        text.replace(start, end - start, c.replacement);
    }
    return text;
}

TEST(PuzzleReader, RefusesEachDamagedRecordAtItsLine) {
    const damage_case cases[] = {
        {"box line garbled",
         {{2, "Box 4 by 3"}},
         "F:2: malformed box line: expected \"Box XxYxZ, N cells, [M to fill and K that may stay empty, ]R "
         "rotations, mirror images counted ...\", at most 4096 cells"},
        {"box past the largest",
         {{2, "Box 17x16x16, 12 cells, 4 rotations, mirror images counted as one"}},
         "F:2: malformed box line: expected \"Box XxYxZ, N cells, [M to fill and K that may stay empty, ]R "
         "rotations, mirror images counted ...\", at most 4096 cells"},
        {"limit on the empty cells not below them",
         {{2,
           "Box 4x3x1, 12 cells, 10 to fill and 2 that may stay empty, at most 2 left empty, 4 rotations, "
           "mirror images counted as one"}},
         "F:2: malformed box line: expected \"Box XxYxZ, N cells, [M to fill and K that may stay empty, ]R "
         "rotations, mirror images counted ...\", at most 4096 cells"},
        {"piece line garbled",
         {{3, "Piece T with 4 cells"}},
         "F:3: malformed piece line: expected \"Piece C has N cells, K copies, ...\""},
        {"piece named twice",
         {{4, "Piece T has 4 cells, 1 copy, 12 orientations, 30 placements, cells 0,0,0 1,0,0 2,0,0 0,1,0"}},
         "F:4: piece name 'T' is not a new name of 1-9, A-Z or a-z"},
        {"piece cells fewer than said",
         {{4, "Piece L has 4 cells, 1 copy, 12 orientations, 30 placements, cells 0,0,0"}},
         "F:4: piece L: 1 cells listed, from 0,0,0; expected 4 from 0,0,0"},
        {"piece cell twice",
         {{4, "Piece L has 4 cells, 1 copy, 12 orientations, 30 placements, cells 0,0,0 0,0,0 1,0,0 2,0,0"}},
         "F:4: piece L lists cell 0,0,0 twice"},
        {"picture line short",
         {{8, " c a b"}},
         "F:8: picture line 2 of Solution 1 has 6 characters, expected 10"},
        {"letter of no piece", {{8, " L T Q T  "}}, "F:8: column 6: 'Q' is no piece of this puzzle"},
        // Control characters of the record stay out of the one line that reports them.
        {"piece named with a control character",
         {{3,
           "Piece \x1b has 4 cells, 1 copy, 12 orientations, 30 placements, cells 0,0,0 1,0,0 2,0,0 0,1,0"}},
         "F:3: piece name byte 0x1B is not a new name of 1-9, A-Z or a-z"},
        {"control character in the picture",
         {{8, " L T \a T  "}},
         "F:8: column 6: byte 0x07 is no piece of this puzzle"},
        {"control character placed",
         {{10, "Placed \x1b:0,1,2,4"}},
         "F:10: placement of a piece this puzzle has not: byte 0x1B"},
        {"separator filled", {{8, " L T T TT "}}, "F:8: column 9 must be blank"},
        // Cells 3 and 4 exchanged: L becomes a straight rod, the picture agreeing.
        {"copy not its piece's shape",
         {{8, " T T T T  "}, {9, " L L L L  "}, {10, "Placed L:0,1,2,3 T:4,6,7,11 T:5,8,9,10"}},
         "F:10: a copy of piece L at cell 0 is not the piece's shape, turned"},
        {"cell placed but drawn as another piece",
         {{10, "Placed L:0,1,2,3 T:4,6,7,11 T:5,8,9,10"}},
         "F:10: placement of L: cell 3 is not L's in the picture, or is placed twice"},
        {"placements out of order",
         {{10, "Placed T:3,6,7,11 L:0,1,2,4 T:5,8,9,10"}},
         "F:10: placements out of order: each copy's first cell must follow the one before"},
        {"a cell placed twice",
         {{10, "Placed L:0,1,2,4 T:3,6,7,11 T:3,8,9,10"}},
         "F:10: placement of T: cell 3 is not T's in the picture, or is placed twice"},
        {"a cell outside the box",
         {{10, "Placed L:0,1,2,4 T:3,6,7,11 T:5,8,9,12"}},
         "F:10: placement of T: cell 12 is outside the box or out of order"},
        {"a copy missing",
         {{10, "Placed L:0,1,2,4"}},
         "F:10: Solution 1 places 0 copies of piece T, the puzzle has 2"},
        {"a hole the box line does not count",
         {{7, " T T . T  "}, {10, "Placed L:0,1,2,4 T:3,6,7,11 T:5,8,10"}},
         "F:6: Solution 1 fills 11 cells, the box has 12"},
        {"an empty cell where none may stay empty",
         {{8, " L T + T  "}},
         "F:8: column 6: '+' is no piece of this puzzle"},
        {"no placements",
         {{10, "All branches exhausted, 1 solutions, 4 fillings"}},
         "F:10: expected the \"Placed\" line of Solution 1"},
    };
    for (const damage_case& c : cases) {
        solutions_file_view view;
        read_error error;
        EXPECT_FALSE(parse_solutions_text(flat_record_with(c.changes), view, error)) << c.name;
        // The message is compared as a whole, so a change to the reader's wording, line number or
        // way of quoting a byte has to be made in the table too.
        EXPECT_EQ(format_read_error("F", error), c.expected) << c.name;
    }
}

}  // namespace

namespace {

// A puzzle record cut in its second solution, then a whole puzzle record and
// a built-in run's record: each judged alone, the intact ones read again the
// same, one solution at a time.
TEST(PuzzleReader, JudgesACutRecordOnItsOwnAmongOthers) {
    const std::string cut = puzzle_record({flat_filling(), flat_filling()});
    // "Solution 2\n" is 11 characters long, so keeping `second` + 16 characters leaves 5 of the
    // line after it.
    const size_t second = cut.find("Solution 2\n");
    // Cut five characters into its first picture line, the next banner on that line.
    const std::string text =
        cut.substr(0, second + 16) + puzzle_record({shaped_filling()}) + run_text({example_picture()});
    std::vector<run_record> runs;
    read_error error;
    // Scanning succeeds although the first record is cut: the fault is kept in that run's own
    // `damage`, and the records after it are still found.
    ASSERT_TRUE(scan_run_records(text, runs, error)) << format_read_error("F", error);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(runs[0].intact);
    // Solution 1 was complete before the cut, so it still counts.
    EXPECT_EQ(runs[0].solution_count, 1);
    EXPECT_EQ(format_read_error("F", runs[0].damage),
              "F:12: picture line 1 of Solution 2 has 5 characters, expected 10");
    EXPECT_EQ(runs[1].banner_line, 12);
    EXPECT_TRUE(runs[1].intact);
    EXPECT_EQ(runs[1].kind, record_kind::puzzle);
    EXPECT_EQ(runs[1].puzzle.name, "Ring on a floor");
    EXPECT_TRUE(runs[2].intact);
    EXPECT_EQ(runs[2].kind, record_kind::built_in);
    solution_reader reader;
    puzzle_solution s;
    // The 2 is the run's number. The caller supplies it, and it comes back in `run_number`.
    start_run_solutions(text, runs[1], 2, reader);
    ASSERT_TRUE(next_puzzle_solution(reader, runs[1].puzzle, s, error)) << format_read_error("F", error);
    EXPECT_EQ(s.run_number, 2);
    EXPECT_EQ(s.header_line, 12 + 5);  // banner, box line, two pieces, empty line
    EXPECT_EQ(s.copies.size(), shaped_filling().copies.size());
    // False can mean the end of the record or a fault; the empty message checked next shows that
    // it was the end.
    EXPECT_FALSE(next_puzzle_solution(reader, runs[1].puzzle, s, error));
    EXPECT_EQ(error.what, "");
    solution_picture built_in{};
    // The same reader is started again on a record of the other kind, so starting must replace
    // whatever state the puzzle record left in it. A built-in record is then read with
    // `next_run_solution` into a `solution_picture`.
    start_run_solutions(text, runs[2], 3, reader);
    EXPECT_TRUE(next_run_solution(reader, built_in, error)) << format_read_error("F", error);
}

}  // namespace

namespace {

struct written_case {
    const char* file;
    const char* puzzle;
    int32_t solutions;
    size_t copies;
};

// Records as pellatro --puzzle wrote them (the Soma cube's cut to its first
// two solutions, its summary kept).
TEST(PuzzleReader, ReadsRecordsAPuzzleRunWrote) {
    // Both boxes have 3 * 3 * 3 = 27 cells. Slothouber-Graatsma fills them with six 1x2x2 blocks
    // and three unit cubes, 6 * 4 + 3 = 27 in 9 copies; the Soma cube with six pieces of four
    // cells and one of three, again 27, in 7 copies. That is why no cell may be left at -1 below.
    const written_case cases[] = {
        {"slothouber-graatsma.txt", "Slothouber-Graatsma", 1, 9},
        {"soma-two-solutions.txt", "Soma cube", 2, 7},
    };
    for (const written_case& c : cases) {
        solutions_file_view view;
        read_error error;
        ASSERT_TRUE(parse_solutions_text(read_test_file(c.file), view, error))
            << c.file << ": " << format_read_error(c.file, error);
        ASSERT_EQ(view.runs.size(), 1u) << c.file;
        EXPECT_EQ(view.runs[0].puzzle.name, c.puzzle) << c.file;
        EXPECT_EQ(view.runs[0].puzzle.size, (cube_pos{3, 3, 3})) << c.file;
        ASSERT_EQ(view.puzzle_solutions.size(), static_cast<size_t>(c.solutions)) << c.file;
        for (const puzzle_solution& s : view.puzzle_solutions) {
            EXPECT_EQ(s.copies.size(), c.copies) << c.file;
            EXPECT_EQ(std::count(s.copy_at.begin(), s.copy_at.end(), -1), 0)
                << c.file << ": a cell in no copy";
        }
    }
}

}  // namespace

namespace {

// Two cells to fill and two that may stay empty; 0 to 2 bars, 0 to 2 cubes.
constexpr const char* ROOM_RECORD =
    "Pellatro Solver, puzzle room\n"
    "Box 2x2x1, 4 cells, 2 to fill and 2 that may stay empty, 2 rotations, mirror images counted apart\n"
    "Piece I has 2 cells, 0 to 2 copies, 3 orientations, 4 placements, cells 0,0,0 0,1,0\n"
    "Piece u has 1 cells, 1 to 2 copies, 1 orientations, 4 placements, cells 0,0,0\n"
    "\n"
    "Solution 1\n"
    " u +  \n"
    " I I  \n"
    "Placed I:0,1 u:2\n"
    "Solution 2\n"
    " u u  \n"
    " u +  \n"
    "Placed u:0 u:2 u:3\n"
    "\n"
    "All branches exhausted, 2 solutions, 3 fillings\n"
    "Total nodes = 5, total run time = 00:00:00\n";

// The same record serves first as a refused input and then, with one number raised, as an accepted
// one, so the range of copies alone decides between the two outcomes.
TEST(PuzzleReader, CellsThatMayStayEmptyAndRangesOfCopies) {
    solutions_file_view view;
    read_error error;
    std::string text = ROOM_RECORD;
    // Solution 2 places three cubes, one more than the range allows.
    ASSERT_FALSE(parse_solutions_text(text, view, error));
    EXPECT_EQ(format_read_error("F", error),
              "F:13: Solution 2 places 3 copies of piece u, the puzzle has 1 to 2");
    text.replace(text.find("1 to 2 copies"), 13, "1 to 3 copies");
    // The view and error of the refused parse are used again; the sizes checked below hold only if
    // nothing of that first attempt is left in the view.
    ASSERT_TRUE(parse_solutions_text(text, view, error)) << format_read_error("F", error);
    const puzzle_header& h = view.runs.at(0).puzzle;
    // `box_cells` includes the cells that may stay empty: 2 to fill and 2 optional make 4.
    EXPECT_EQ(h.box_cells, 4);
    EXPECT_EQ(h.optional_cells, 2);
    // A range is split in two: `fewest_copies` is its lower end and `copies` its upper end.
    EXPECT_EQ(h.entries.at(0).fewest_copies, 0);
    EXPECT_EQ(h.entries.at(0).copies, 2);
    EXPECT_EQ(h.entries.at(1).fewest_copies, 1);
    EXPECT_EQ(h.entries.at(1).copies, 3);
    ASSERT_EQ(view.puzzle_solutions.size(), 2U);
    // '+' marks a cell left empty. In Solution 1 it stands at x = 1 on the upper line, y = 1,
    // which is cell 1 + 2 * 1 = 3. Such a cell is listed here and also has -1 in `copy_at`.
    EXPECT_EQ(view.puzzle_solutions[0].empty_cells, std::vector<int32_t>{3});
    EXPECT_EQ(view.puzzle_solutions[0].copy_at.at(3), -1);
    // Here the '+' is at x = 1 on the lower line, y = 0, which is cell 1.
    EXPECT_EQ(view.puzzle_solutions[1].empty_cells, std::vector<int32_t>{1});
    EXPECT_EQ(view.puzzle_solutions[1].copies.size(), 3U);
}

}  // namespace
