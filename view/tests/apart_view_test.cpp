// Records of runs with --disassemble: each solution's verdict, level and
// moves read back, the moves played backwards as the steps of putting the
// solution together, the level on its page and the index by level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "view/output/puzzle_index.h"
#include "view/output/puzzle_page.h"
#include "view/record/solutions_reader.h"
#include "view/steps/apart_steps.h"
#include "view/tests/puzzle_fixtures.h"
#include "view/tests/run_program.h"

namespace {

// Two solutions of two dominoes in a frame whose lid has an opening of two
// cells: the first locked, the second taken apart in three moves.
const std::string DOMINOES =
    "Pellatro Solver, puzzle Two dominoes in a frame\n"
    "Box 5x4x3, 60 cells, 52 to fill and 8 that may stay empty, 1 rotations, mirror images counted apart\n"
    "Piece F has 52 cells, 1 copy, 24 orientations, 4 placements, cells 0,0,0 1,0,0 2,0,0 3,0,0 4,0,0 0,1,0 "
    "1,1,0 2,1,0 3,1,0 4,1,0 0,2,0 1,2,0 2,2,0 3,2,0 4,2,0 0,3,0 1,3,0 2,3,0 3,3,0 4,3,0 0,0,1 1,0,1 2,0,1 "
    "3,0,1 4,0,1 0,1,1 4,1,1 0,2,1 4,2,1 0,3,1 1,3,1 2,3,1 3,3,1 4,3,1 0,0,2 1,0,2 2,0,2 3,0,2 4,0,2 0,1,2 "
    "2,1,2 3,1,2 4,1,2 0,2,2 2,2,2 3,2,2 4,2,2 0,3,2 1,3,2 2,3,2 3,3,2 4,3,2\n"
    "Piece d has 2 cells, 2 copies, 3 orientations, 133 placements, cells 0,0,0 1,0,0\n"
    "\n"
    "Disassembly analysed\n"
    "Solution 1\n"
    " F F F F F    F F F F F    F F F F F  \n"
    " F F F d F    F + + + F    F F F F F  \n"
    " F F F d F    F d d + F    F F F F F  \n"
    " F F F F F    F F F F F    F F F F F  \n"
    "Placed "
    "F:0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,29,30,34,35,36,37,38,39,40,41,42,"
    "43,44,45,46,47,49,50,51,52,54,55,56,57,58,59 d:26,27 d:48,53\n"
    "Does not come apart\n"
    "Solution 2\n"
    " F F F F F    F F F F F    F F F F F  \n"
    " F F F d F    F d + + F    F F F F F  \n"
    " F F F d F    F d + + F    F F F F F  \n"
    " F F F F F    F F F F F    F F F F F  \n"
    "Placed "
    "F:0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,29,30,34,35,36,37,38,39,40,41,42,"
    "43,44,45,46,47,49,50,51,52,54,55,56,57,58,59 d:26,31 d:48,53\n"
    "Comes apart, level 1.2\n"
    "Moves 3+z* 2+x2 2+z*\n"
    "\n"
    "All branches exhausted, 53 solutions, 53 fillings, 23 come apart\n"
    "Total nodes = 84, total run time = 00:00:00\n";

// The record with its second solution's moves line replaced by `moves`.
std::string with_moves(const std::string& moves) {
    std::string text = DOMINOES;
    const size_t at = text.find("Moves ");
    return text.replace(at, text.find('\n', at) - at, moves);
}

TEST(ApartRecord, VerdictsLevelsAndMovesReadBack) {
    solutions_file_view view;
    read_error error;
    ASSERT_TRUE(parse_solutions_text(DOMINOES, view, error)) << format_read_error("F", error);
    ASSERT_EQ(view.puzzle_solutions.size(), 2U);
    EXPECT_EQ(view.puzzle_solutions[0].apart, apart_verdict::locked);
    const puzzle_solution& s = view.puzzle_solutions[1];
    EXPECT_EQ(s.apart, apart_verdict::comes_apart);
    EXPECT_EQ(s.level, "1.2");
    ASSERT_EQ(s.moves.size(), 3U);
    EXPECT_EQ(s.moves[0].copies, std::vector<int32_t>{2});
    EXPECT_TRUE(s.moves[0].removal);
    EXPECT_EQ(s.moves[0].axis, 2);
    EXPECT_EQ(s.moves[0].sign, 1);
    EXPECT_EQ(s.moves[1].copies, std::vector<int32_t>{1});
    EXPECT_FALSE(s.moves[1].removal);
    EXPECT_EQ(s.moves[1].axis, 0);
    EXPECT_EQ(s.moves[1].distance, 2);
}

TEST(ApartRecord, MalformedMovesAreRefusedWithTheirLine) {
    const char* const bad[] = {"Moves 4+z*",   "Moves 0+z*",  "Moves 3+w*",  "Moves 3+z", "Moves 3+z0",
                               "Moves 3,3+z*", "Moves  3+z*", "Moves 3+z*x", "Movez"};
    for (const char* moves : bad) {
        solutions_file_view view;
        read_error error;
        EXPECT_FALSE(parse_solutions_text(with_moves(moves), view, error)) << moves;
        EXPECT_EQ(error.line, 21) << moves << ": " << error.what;
    }
}

TEST(ApartSteps, TheDisassemblyPlayedBackwards) {
    solutions_file_view view;
    read_error error;
    ASSERT_TRUE(parse_solutions_text(DOMINOES, view, error));
    const puzzle_header& h = view.runs[0].puzzle;
    const puzzle_solution& s = view.puzzle_solutions[1];
    std::vector<apart_step> steps;
    std::string why;
    ASSERT_TRUE(plan_apart_steps(h, s, steps, why)) << why;
    ASSERT_EQ(steps.size(), 3U);
    // The last move first: the domino that went out last comes in first,
    // drawn with the frame alone, where it stood before it went out.
    EXPECT_EQ(steps[0].move, 2);
    EXPECT_EQ(steps[0].in_subassembly, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(steps[0].offset[1], (cube_pos{2, 0, 0}));
    EXPECT_EQ(undone_move_words(s.moves[2]), "put in from above, along -z");
    EXPECT_EQ(steps[1].move, 1);
    EXPECT_EQ(steps[1].offset[1], (cube_pos{0, 0, 0}));
    EXPECT_EQ(undone_move_words(s.moves[1]), "slid 2 cells along -x");
    EXPECT_EQ(steps[2].in_subassembly, (std::vector<bool>{true, true, true}));
    // Moves that run a piece into another are not played.
    solutions_file_view other;
    ASSERT_TRUE(parse_solutions_text(with_moves("Moves 3+z* 2+x3 2+z*"), other, error));
    EXPECT_FALSE(plan_apart_steps(h, other.puzzle_solutions[1], steps, why));
    EXPECT_FALSE(why.empty());
}

// A moves line that moves a whole set of pieces, moves pieces without ever
// taking them apart, or takes them apart at another level than the record's
// (the level is 1.2) is a damaged record, refused at its line.
TEST(ApartRecord, MovesThatDisagreeWithTheLevelAreRefused) {
    struct damage {
        const char* moves;
        const char* says;
    };
    const damage cases[] = {
        {"Moves 1,2,3+x1", "moves every copy"},
        {"Moves 3+z* 1,2+x1", "moves every copy"},
        {"Moves 3+z* 3+x*", "moves every copy"},
        {"Moves 3+z* 2+x2", "without taking them apart"},
        {"Moves 2+x2 2+z*", "at level 2, not at the level 1.2"},
        {"Moves 3+z*", "at level 1, not at the level 1.2"},
        {"Moves 3+z* 2+x1 2+x1 2+z*", "at level 1.3, not"},
        {"Moves 3+z* 2+x2 2+z* 2+x*", "takes nothing apart"},
    };
    for (const damage& c : cases) {
        solutions_file_view view;
        read_error error;
        EXPECT_FALSE(parse_solutions_text(with_moves(c.moves), view, error)) << c.moves;
        EXPECT_EQ(error.line, 21) << c.moves;
        EXPECT_NE(error.what.find("damaged disassembly of Solution 2"), std::string::npos) << error.what;
        EXPECT_NE(error.what.find(c.says), std::string::npos) << c.moves << ": " << error.what;
    }
    // A line of 208,000 moves that go back and forth, read in time.
    std::string longest = "Moves";
    for (int32_t k = 0; k < 104000; ++k) longest += " 3+z1 3-z1";
    solutions_file_view view;
    read_error error;
    EXPECT_FALSE(parse_solutions_text(with_moves(longest), view, error));
    EXPECT_NE(error.what.find("without taking them apart"), std::string::npos) << error.what;
    longest += " 3+z* 2+x2 2+z*";
    EXPECT_FALSE(parse_solutions_text(with_moves(longest), view, error));
    EXPECT_NE(error.what.find("longer than the level 1.2"), std::string::npos) << error.what;

    // The viewer refuses such a record in one line, with status 1, and writes no page.
    const std::string dir = make_temp_dir("pellatro-view-apart");
    write_text_file(dir + "/in.txt", with_moves(longest));
    const program_result r = run_program(VIEW_EXECUTABLE, {"in.txt"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("damaged disassembly of Solution 2"), std::string::npos) << r.err;
    EXPECT_EQ(list_dir(dir), std::vector<std::string>{"in.txt"});
    remove_tree(dir);
}

TEST(ApartPages, TheLevelOnThePageAndTheIndexByLevel) {
    solutions_file_view view;
    read_error error;
    ASSERT_TRUE(parse_solutions_text(DOMINOES, view, error));
    const puzzle_header& h = view.runs[0].puzzle;
    const page_source source{"PellatroSolutions.txt", 1};
    const std::string apart = render_puzzle_page(view.puzzle_solutions[1], h, source, "pellatro-index.html");
    EXPECT_NE(apart.find("Comes apart, level 1.2"), std::string::npos);
    EXPECT_NE(apart.find("Putting it together, step by step"), std::string::npos);
    EXPECT_NE(apart.find("<b>Step 2 of 3: piece d1</b>, <span class=\"move\">slid 2 cells along -x</span>"),
              std::string::npos);
    const std::string locked = render_puzzle_page(view.puzzle_solutions[0], h, source, "pellatro-index.html");
    EXPECT_NE(locked.find("Does not come apart"), std::string::npos);
    EXPECT_NE(locked.find("Building it, step by step"), std::string::npos);

    index_writer index{};
    start_index(index, h, source, 1, false, 2, 2);
    add_to_index(index, view.puzzle_solutions[0]);
    add_to_index(index, view.puzzle_solutions[1]);
    EXPECT_TRUE(index.analysed);
    const std::string page = finish_index_page(index);
    EXPECT_NE(page.find("level 1.2"), std::string::npos);
    EXPECT_NE(page.find("does not come apart"), std::string::npos);
    EXPECT_NE(page.find("pellatro-levels.html"), std::string::npos);
    EXPECT_NE(
        levels_page(index).find("<li>level 1.2: <a href=\"pellatro-solution-2.html\">solution 2</a></li>"),
        std::string::npos);
}

// A move that names the frame's side is drawn as the other side moving the
// other way: the largest piece of a group stays where it is. Every page of a
// solution that comes apart takes it apart in a section of its own, each
// move with a dashed outline of where its pieces stood and an arrow.
TEST(ApartPages, TheFrameStaysStillAndEachMoveHasItsArrowAndGhost) {
    solutions_file_view view;
    read_error error;
    ASSERT_TRUE(parse_solutions_text(with_moves("Moves 3+z* 1-x2 2+z*"), view, error)) << error.what;
    const puzzle_solution& s = view.puzzle_solutions[1];
    const std::vector<recorded_move> shown = moves_with_largest_still(s);
    ASSERT_EQ(shown.size(), 3U);
    EXPECT_EQ(shown[1].copies, std::vector<int32_t>{1});
    EXPECT_EQ(shown[1].sign, 1);
    EXPECT_EQ(shown[1].distance, 2);
    EXPECT_EQ(shown[0].copies, std::vector<int32_t>{2});
    const page_source source{"PellatroSolutions.txt", 1};
    const std::string page = render_puzzle_page(s, view.runs[0].puzzle, source, "pellatro-index.html");
    const size_t together = page.find("<h2>Putting it together, step by step</h2>");
    const size_t apart = page.find("<h2>Taking it apart, step by step</h2>");
    ASSERT_NE(together, std::string::npos);
    ASSERT_NE(apart, std::string::npos);
    EXPECT_LT(together, apart);
    EXPECT_NE(page.find("<b>Step 2 of 3: piece d1</b>, <span class=\"move\">slid 2 cells along -x</span>"),
              std::string::npos);
    EXPECT_NE(page.find("<b>Move 2 of 3: piece d1</b>, <span class=\"move\">moved 2 cells along +x</span>"),
              std::string::npos);
    // Six drawn moves, each with its ghost and its arrow; the frame is never the piece that moves.
    size_t ghosts = 0;
    for (size_t at = page.find("class=\"ghost\""); at != std::string::npos;
         at = page.find("class=\"ghost\"", at + 1))
        ++ghosts;
    size_t arrows = 0;
    for (size_t at = page.find("class=\"move-arrow\""); at != std::string::npos;
         at = page.find("class=\"move-arrow\"", at + 1))
        ++arrows;
    EXPECT_EQ(ghosts, 6U);
    EXPECT_EQ(arrows, 6U);
    EXPECT_EQ(page.find("piece F</b>"), std::string::npos);
}

// A box that can be built by lowering each piece onto what is placed is
// built so with its moves too, and taken apart after.
TEST(ApartPages, ABoxThatComesApartIsBuiltByLowering) {
    std::string text = puzzle_record({flat_filling()});
    const size_t placed = text.find("Placed ");
    ASSERT_NE(placed, std::string::npos);
    text.insert(text.find('\n', placed) + 1, "Comes apart, level 1\nMoves 1+z* 2+z*\n");
    text.insert(text.find("Solution 1\n"), "Disassembly analysed\n");
    solutions_file_view view;
    read_error error;
    ASSERT_TRUE(parse_solutions_text(text, view, error)) << format_read_error("F", error);
    const page_source source{"PellatroSolutions.txt", 1};
    const std::string page =
        render_puzzle_page(view.puzzle_solutions[0], view.runs[0].puzzle, source, "pellatro-index.html");
    const size_t built = page.find("<h2>Building it, step by step</h2>");
    ASSERT_NE(built, std::string::npos);
    EXPECT_EQ(page.find("Putting it together"), std::string::npos);
    EXPECT_NE(page.find("lowered straight down"), std::string::npos);
    EXPECT_GT(page.find("<h2>Taking it apart, step by step</h2>"), built);
}

// The highest level first, number by number, and equal levels in search order.
TEST(ApartPages, LevelsSortedHighestFirst) {
    solutions_file_view view;
    read_error error;
    ASSERT_TRUE(parse_solutions_text(DOMINOES, view, error));
    index_writer index{};
    const page_source source{"PellatroSolutions.txt", 1};
    start_index(index, view.runs[0].puzzle, source, 1, false, 5, 5);
    index.levels = {{"2", 1}, {"10", 2}, {"2.3", 3}, {"2", 4}, {"9.9.9", 5}};
    const std::string page = levels_page(index);
    std::vector<size_t> at;
    for (const char* n : {"solution 2<", "solution 5<", "solution 3<", "solution 1<", "solution 4<"}) {
        at.push_back(page.find(n));
        EXPECT_NE(at.back(), std::string::npos) << n;
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
}

}  // namespace
