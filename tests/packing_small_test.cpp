// The shortcuts that keep a small run small give the search it replaces:
// the fewest-placements choice counted on bits of the placements that fit
// (kept from a node to its children) makes the tree of the cover lists
// tested one by one; the spare placements added as bits of those that fit
// make the sets of them tested one by one; a small search on one thread
// searched as one unit
// makes the walk's nodes and solutions; a shape's symmetries found on marks
// are those of its sorted cells; a form's orientations composed from the
// shape's turns are those of the form turned.
#include <gtest/gtest.h>

#include <vector>

#include "app/puzzle_search.h"
#include "bench/packing_samples.h"
#include "formats/puzzle_file.h"
#include "grid/grid_shapes.h"
#include "packing/packing_plan.h"
#include "pieces/coloured_shape.h"

namespace {

struct kept_run {
    std::vector<packing_solution> solutions;
    packing_result result{};
};

void keep_solution(void* context, const packing_solution& solution) {
    static_cast<kept_run*>(context)->solutions.push_back(solution);
}

kept_run search(const packing_plan& plan, int32_t jobs) {
    kept_run run;
    run.result = run_packing_search(plan, jobs, {&run, keep_solution, nullptr});
    return run;
}

void expect_same_run(const kept_run& a, const kept_run& b) {
    EXPECT_EQ(a.result.nodes, b.result.nodes);
    EXPECT_EQ(a.result.solutions, b.result.solutions);
    EXPECT_EQ(a.result.fillings, b.result.fillings);
    ASSERT_EQ(a.solutions.size(), b.solutions.size());
    for (size_t i = 0; i < a.solutions.size(); ++i) {
        EXPECT_EQ(a.solutions[i].entry_of_cell, b.solutions[i].entry_of_cell) << "solution " << i + 1;
        EXPECT_EQ(a.solutions[i].copy_of_cell, b.solutions[i].copy_of_cell) << "solution " << i + 1;
        EXPECT_EQ(a.solutions[i].fillings, b.solutions[i].fillings) << "solution " << i + 1;
    }
}

// The 5x5x5 puzzle of bricks chooses the cell of fewest placements near the
// root; with classes of several copies, a child there may place a class's
// last copy. On three threads each unit's first choice makes its bits afresh.
TEST(SmallRuns, FewestPlacementsOnBitsMakeTheTreeOfTheCoverLists) {
    std::vector<packing_piece_facts> facts;
    const packing_plan_ptr plan = prepare_puzzle_search(built_in_puzzle(), facts);
    ASSERT_GT(plan->choice_depth, 0);
    ASSERT_GT(plan->cover_words, 0);
    const kept_run on_bits = search(*plan, 1);
    const kept_run on_bits_three = search(*plan, 3);
    plan->cover_words = 0;  // the cover lists, one placement at a time
    const kept_run on_lists = search(*plan, 1);
    EXPECT_EQ(on_lists.result.solutions, 1);
    expect_same_run(on_bits, on_lists);
    expect_same_run(on_bits_three, on_lists);
}

puzzle_definition read_toml(const std::string& text) {
    puzzle_file_error error;
    const std::optional<puzzle_definition> puzzle = parse_puzzle_text(text, "small", error);
    EXPECT_TRUE(puzzle.has_value()) << error.line << ":" << error.column << ": " << error.what;
    return puzzle.value_or(puzzle_definition{});
}

// Cells that may stay empty, with copies in ranges and a limit on the holes,
// or with pieces of one copy each that must all be placed: once the cells
// to fill are covered, the sets of spare placements added, on one thread
// and on three.
TEST(SmallRuns, SparePlacementsOnBitsMakeTheSetsTestedOneByOne) {
    const char* const trays[] = {
        R"(name = "A tray of L and domino pieces, at most two cells empty"
box = """
###
#+#
###

+++
+++
+++
"""
max_holes = 2
[[piece]]
name = "L"
shape = "##\n#."
count = [0, 6]
[[piece]]
name = "d"
shape = "##"
count = [0, 9]
)",
        R"(name = "A frame and four pieces in the cells above it"
box = """
####
#++#
#++#
####

++++
++++
++++
++++
"""
[[piece]]
name = "F"
shape = "####\n#..#\n#..#\n####"
[[piece]]
name = "L"
shape = "###\n#.."
[[piece]]
name = "O"
shape = "##\n##"
[[piece]]
name = "T"
shape = "###\n.#."
count = 2
)",
    };
    for (const char* text : trays) {
        SCOPED_TRACE(text);
        std::vector<packing_piece_facts> facts;
        const packing_plan_ptr plan = prepare_puzzle_search(read_toml(text), facts);
        ASSERT_GT(plan->spare_words, 0);
        const kept_run on_bits = search(*plan, 1);
        const kept_run on_bits_three = search(*plan, 3);
        plan->spare_words = 0;  // each later spare placement tested against the board
        const kept_run one_by_one = search(*plan, 1);
        EXPECT_GT(one_by_one.result.solutions, 0);
        expect_same_run(on_bits, one_by_one);
        expect_same_run(on_bits_three, one_by_one);
    }
}

// Soma's search is estimated far below a progress report: one thread
// searches it as the root alone, which must be the walk's units searched in
// turn, nodes and solutions in order.
TEST(SmallRuns, OneUnitOnOneThreadIsTheWalkedSearch) {
    std::vector<packing_piece_facts> facts;
    const packing_plan_ptr plan = prepare_puzzle_search(soma_cube(false), facts);
    ASSERT_LT(plan->estimated_nodes, 1e6);
    const kept_run whole = search(*plan, 1);
    const packing_units units = walk_packing_units(*plan, 64);
    ASSERT_GT(units.count(), 1U);
    std::vector<size_t> all(units.count());
    for (size_t u = 0; u < all.size(); ++u) all[u] = u;
    kept_run walked;
    walked.result = run_packing_units(*plan, units, all, 1, {&walked, keep_solution, nullptr});
    walked.result.nodes += units.walk_nodes;
    EXPECT_EQ(whole.result.solutions, 480);
    expect_same_run(whole, walked);
}

// A shape whose bounding cuboid is too large for marks is tested on its
// sorted cells: the same symmetries as a small copy of it. Two cubes on a
// diagonal: the 6 rotations about it and across it, and 6 reflections.
TEST(SmallRuns, ShapeSymmetriesOnMarksAndOnSortedCells) {
    const std::vector<cube_pos> near{{0, 0, 0}, {3, 3, 3}};
    const std::vector<cube_pos> far{{0, 0, 0}, {300, 300, 300}};
    for (const std::vector<cube_pos>* cells : {&near, &far}) {
        const std::vector<grid_symmetry> proper = grid_shape_symmetries(grid_kind::cubes, *cells, {}, false);
        const std::vector<grid_symmetry> all = grid_shape_symmetries(grid_kind::cubes, *cells, {}, true);
        EXPECT_EQ(proper.size(), 6U);
        EXPECT_EQ(all.size(), 12U);
        // One end that may stay empty must stay where it is.
        EXPECT_EQ(grid_shape_symmetries(grid_kind::cubes, *cells, {cells->front()}, true).size(), 6U);
    }
}

// Shapes of few and many orientations, coloured and not, on cubes (one
// pass) and prisms (two).
TEST(SmallRuns, TheFormsOrientationsFromOnePass) {
    const std::vector<cube_pos> l_tetromino{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}};
    const std::vector<cube_pos> screw{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
    const std::vector<cube_pos> bar{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    struct forms_case {
        grid_kind grid;
        std::vector<cube_pos> cells;
        std::vector<uint8_t> colours;
    };
    const std::vector<forms_case> cases = {
        {grid_kind::cubes, l_tetromino, {}},
        {grid_kind::cubes, screw, {}},
        {grid_kind::cubes, bar, {}},
        {grid_kind::cubes, bar, {1, 0, 2}},
        {grid_kind::cubes, screw, {0, 3, 3, 0}},
        {grid_kind::prisms, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {}},
    };
    for (const forms_case& c : cases) {
        const coloured_cells shape = coloured_home(c.grid, c.cells, c.colours);
        const coloured_forms forms = canonical_forms(c.grid, shape);
        const coloured_cells canonical = canonical_coloured(c.grid, shape);
        EXPECT_EQ(forms.canonical, canonical);
        EXPECT_EQ(forms.orientations, coloured_orientations(c.grid, canonical));
    }
}

}  // namespace
