// Which branching the plan chooses, told by the search's nodes, which are
// exact on any machine and any number of threads: where the most
// constrained column pays (3-D puzzles of many placements, a shaped box,
// the 5x5x5 puzzle of bricks that chose the cell of fewest placements near
// the root) the plan takes live depths, and the search makes a small share
// of the plain search's estimated nodes; searches estimated small keep the
// plain branching. A change of the rule, of its estimates or of the live
// search's tree shows here as a change of nodes.
#include <gtest/gtest.h>

#include "app/puzzle_search.h"
#include "bench/packing_samples.h"
#include "packing/packing_plan.h"
#include "tests/packing_support.h"

namespace {

struct branching_case {
    const char* name;
    puzzle_definition puzzle;
    int64_t solutions;
    int64_t fillings;
    int64_t nodes;
};

puzzle_definition mirrored(puzzle_definition p) {
    p.mirror = true;
    return p;
}

puzzle_definition drawn_as_a_shape(puzzle_definition p) {
    p.box_is_shape = true;
    return p;
}

TEST(PackingBranching, LiveDepthsWhereTheyPay) {
    const std::vector<branching_case> cases = {
        {"solid pentominoes 2x5x6, mirror", mirrored(pentominoes(2, 5, 6)), 264, 2112, 714037},
        {"the same box drawn as a shape", drawn_as_a_shape(mirrored(pentominoes(2, 5, 6))), 264, 2112,
         997586},
        {"Conway's puzzle", conway_puzzle(), 1144, 27456, 1176464},
    };
    for (const branching_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<packing_piece_facts> facts;
        const packing_plan_ptr plan = prepare_puzzle_search(c.puzzle, facts);
        EXPECT_GT(plan->live_depth, 0);
        EXPECT_EQ(plan->choice_depth, 0);
        const packing_result one = run_packing_search(*plan, 1, {});
        EXPECT_EQ(one.solutions, c.solutions);
        EXPECT_EQ(one.fillings, c.fillings);
        EXPECT_EQ(one.nodes, c.nodes);
        // The first empty cell throughout would make some 100 times as many.
        EXPECT_LT(static_cast<double>(one.nodes) * 20.0, estimate_search_size(*plan, SIZE_PROBES));
        const packing_run three = run_solver(c.puzzle, 3);
        EXPECT_EQ(three.result.nodes, one.nodes);
        EXPECT_EQ(three.result.solutions, one.solutions);
    }
}

TEST(PackingBranching, SmallSearchesKeepThePlainBranching) {
    const std::vector<std::pair<const char*, puzzle_definition>> cases = {
        {"Soma cube", soma_cube(false)},
        {"pentominoes 6x10", pentominoes(6, 10)},
        {"the built-in puzzle", built_in_puzzle()},
    };
    for (const auto& [name, puzzle] : cases) {
        SCOPED_TRACE(name);
        std::vector<packing_piece_facts> facts;
        const packing_plan_ptr plan = prepare_puzzle_search(puzzle, facts);
        EXPECT_EQ(plan->live_depth, 0);
        EXPECT_LT(estimate_search_size(*plan, SIZE_PROBES), SMALL_SEARCH);
    }
}

}  // namespace
