// The live search where cells may stay empty (`+`) or classes have ranges of
// copies: such a cell is a column that need not be covered, and a class is
// short only of the copies it needs to reach its fewest. Told by the
// search's nodes, which are exact on any machine and any number of threads,
// and by its solutions, which must be those of the plain search at every
// depth where the live search may hand over to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "app/puzzle_search.h"
#include "bench/packing_samples.h"
#include "packing/packing_plan.h"
#include "tests/packing_support.h"

namespace {

// A solution as the search hands it on: its pictures and the fillings it stands for.
using picture = std::tuple<std::vector<int32_t>, std::vector<int32_t>, int64_t>;

struct solutions_run {
    packing_result result{};
    std::vector<picture> solutions;
};

solutions_run run_plan_keeping(const packing_plan& plan, int32_t jobs) {
    solutions_run run;
    const packing_events events{&run,
                                [](void* context, const packing_solution& s) {
                                    static_cast<solutions_run*>(context)->solutions.emplace_back(
                                        s.entry_of_cell, s.copy_of_cell, s.fillings);
                                },
                                nullptr};
    run.result = run_packing_search(plan, jobs, events);
    return run;
}

std::vector<picture> sorted(std::vector<picture> solutions) {
    std::sort(solutions.begin(), solutions.end());
    return solutions;
}

// The twelve pentominoes in a drawn box.
puzzle_definition pentominoes_in(const std::string& name, const std::string& box, bool mirror) {
    puzzle_definition p = shaped_puzzle(name, box, mirror);
    p.pieces = pentominoes(1, 1).pieces;
    return p;
}

// Solid pentominoes in 2x5x6 without X and I, and 2 to 4 copies of W.
puzzle_definition pentominoes_with_a_range() {
    puzzle_definition p = pentominoes(6, 5, 2);
    p.name = "solid pentominoes but X and I, 2 to 4 W, in 2x5x6";
    p.mirror = true;
    std::erase_if(p.pieces, [](const puzzle_piece& piece) { return piece.name == 'X' || piece.name == 'I'; });
    for (puzzle_piece& piece : p.pieces) {
        if (piece.name == 'W') {
            piece.count = 2;
            piece.optional_copies = 2;
        }
    }
    return p;
}

struct branching_case {
    const char* name;
    puzzle_definition puzzle;
    int64_t solutions;  // as the independent counter counts them
    int64_t fillings;
    int64_t nodes;
};

// Both searches are estimated at tens of millions of nodes by the first
// empty cell (the plain search takes 88,526,575 and 40,411,338), and take
// live depths. In the 8x8 box a piece on a centre cell leaves more cells to
// fill than the pieces left can cover: that branch ends at once.
TEST(PackingLiveChoice, LiveDepthsWhereTheyPay) {
    const std::vector<branching_case> cases = {
        {"pentominoes in 8x8, its centre may stay empty",
         pentominoes_in("8x8, centre +",
                        "########\n########\n########\n###++###\n###++###\n########\n"
                        "########\n########",
                        false),
         65, 520, 1017575},
        {"solid pentominoes, a range of copies", pentominoes_with_a_range(), 134, 1072, 1172560},
    };
    for (const branching_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<packing_piece_facts> facts;
        const packing_plan_ptr plan = prepare_puzzle_search(c.puzzle, facts);
        ASSERT_TRUE(plan->has_choice);
        EXPECT_GT(plan->live_depth, 0);
        const solutions_run one = run_plan_keeping(*plan, 1);
        EXPECT_EQ(one.result.solutions, c.solutions);
        EXPECT_EQ(one.result.fillings, c.fillings);
        EXPECT_EQ(one.result.nodes, c.nodes);
        // The first empty cell throughout would make some 40 to 90 times as many.
        EXPECT_LT(static_cast<double>(one.result.nodes) * 20.0, estimate_search_size(*plan, SIZE_PROBES));
        const solutions_run three = run_plan_keeping(*plan, 3);
        EXPECT_EQ(three.result.nodes, one.result.nodes);
        EXPECT_EQ(three.solutions, one.solutions);
    }
}

// Small puzzles with cells that may stay empty and ranges, searched with
// live depths from none (the plain search) to every depth: the same
// solutions each time, and the counts of the independent counter.
TEST(PackingLiveChoice, EveryLiveDepthFindsThePlainSearchsSolutions) {
    std::vector<std::pair<const char*, puzzle_definition>> cases;
    // A cell that may stay empty in each corner; some fillings cover them.
    puzzle_definition corners = shaped_puzzle("flat corners", "+###+\n#####\n#####\n+###+", false);
    add_ranged_piece(corners, 'L', drawn_cells("###\n#.."), 0, 2);
    add_piece(corners, 'T', drawn_cells("###\n.#."), 1);
    add_ranged_piece(corners, 'd', cuboid_cells(2, 1, 1), 1, 3);
    add_ranged_piece(corners, 'u', cuboid_cells(1, 1, 1), 0, 2);
    cases.emplace_back("flat corners, ranges", corners);
    // The same box with at most one cell left empty, and pieces of 19
    // cells: every branch can cover just enough, and no more.
    puzzle_definition one_hole = shaped_puzzle("flat corners, one hole", "+###+\n#####\n#####\n+###+", false);
    add_piece(one_hole, 'L', drawn_cells("###\n#.."), 2);
    add_piece(one_hole, 'T', drawn_cells("###\n.#."), 1);
    add_piece(one_hole, 'd', cuboid_cells(2, 1, 1), 3);
    add_piece(one_hole, 'u', cuboid_cells(1, 1, 1), 1);
    one_hole.max_holes = 1;
    cases.emplace_back("flat corners, one hole at most", one_hole);
    // A column of cells that may stay empty through a block; mirror images as one.
    puzzle_definition column =
        shaped_puzzle("3x3x2, its centre column +", "###\n#+#\n###\n\n###\n#+#\n###", true);
    add_ranged_piece(column, 'V', drawn_cells("##\n#."), 2, 4);
    add_ranged_piece(column, 'L', drawn_cells("###\n#.."), 0, 1);
    add_ranged_piece(column, 'A', drawn_cells("##\n#.\n\n.#\n.."), 0, 1);
    add_ranged_piece(column, 'B', drawn_cells("##\n#.\n\n..\n#."), 0, 1);
    add_ranged_piece(column, 'u', cuboid_cells(1, 1, 1), 0, 3);
    cases.emplace_back("centre column, ranges, mirror", column);
    // Only ranges, every cell filled: a range's extra copies run out of room.
    puzzle_definition ranged = pentominoes(6, 5);
    ranged.name = "pentominoes in 5x6, ranges";
    ranged.pieces.resize(6);  // F I L N P T
    for (puzzle_piece& piece : ranged.pieces) piece.optional_copies = piece.name == 'P' ? 2 : 0;
    ranged.pieces[0].count = 0;
    ranged.pieces[0].optional_copies = 1;
    cases.emplace_back("pentominoes, ranges only", ranged);
    // A class of a range with few placements: the fewest live, but no
    // column, since a filling may make one, two or three of its copies.
    puzzle_definition cubes = cuboid_puzzle("2x2x7, cubes", 2, 2, 7, false);
    add_ranged_piece(cubes, 'C', cuboid_cells(2, 2, 2), 1, 3);
    add_ranged_piece(cubes, 'L', drawn_cells("###\n#.."), 0, 3);
    add_ranged_piece(cubes, 'd', cuboid_cells(1, 1, 2), 0, 4);
    cases.emplace_back("cubes of a range", cubes);
    for (const auto& [name, puzzle] : cases) {
        SCOPED_TRACE(name);
        std::vector<packing_piece_facts> facts;
        packing_options options;
        options.branching = packing_branching::most_constrained;
        const packing_plan_ptr plan = prepare_puzzle_search(puzzle, facts, options);
        ASSERT_TRUE(plan->has_choice);
        ASSERT_EQ(plan->live_depth, plan->pieces);
        plan->live_depth = 0;
        const solutions_run plain = run_plan_keeping(*plan, 1);
        EXPECT_GT(plain.result.solutions, 1);
        const auto [fillings, solutions] = oracle_counts(puzzle);
        EXPECT_EQ(plain.result.fillings, fillings);
        EXPECT_EQ(plain.result.solutions, solutions);
        const std::vector<picture> expected = sorted(plain.solutions);
        for (int32_t depth = 1; depth <= plan->pieces; ++depth) {
            SCOPED_TRACE(depth);
            plan->live_depth = depth;
            const solutions_run live = run_plan_keeping(*plan, depth % 2 == 0 ? 3 : 1);
            EXPECT_EQ(live.result.fillings, plain.result.fillings);
            EXPECT_EQ(sorted(live.solutions), expected);
        }
    }
}

}  // namespace
