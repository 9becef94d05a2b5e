// Which branching the plan chooses, told by the search's nodes, which are
// exact on any machine and any number of threads: where the most
// constrained column pays (3-D puzzles of many placements, a shaped box,
// the 5x5x5 puzzle of bricks that chose the cell of fewest placements near
// the root) the plan takes live depths, and the search makes a small share
// of the plain search's estimated nodes; searches estimated small keep the
// plain branching. A change of the rule, of its estimates or of the live
// search's tree shows here as a change of nodes.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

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

// A tray of 5x5x3 given as a piece (its floor and two walls, 43 cells)
// and the eight tetracubes in the 32 cells it leaves.
puzzle_definition tray_as_a_piece() {
    puzzle_definition p = cuboid_puzzle("tray", 5, 5, 3, false);
    add_piece(p, 'T',
              drawn_cells("#####\n#####\n#####\n#####\n#####\n\n#####\n#....\n#....\n#....\n#....\n\n"
                          "#####\n#....\n#....\n#....\n#...."),
              1);
    add_piece(p, 'a', drawn_cells("#\n\n#\n\n#\n\n#"), 1);
    add_piece(p, 'b', drawn_cells("#\n#\n\n#\n.\n\n#\n."), 1);
    add_piece(p, 'c', drawn_cells("#\n.\n\n#\n#\n\n#\n."), 1);
    add_piece(p, 'd', drawn_cells("#\n#\n\n#\n#"), 1);
    add_piece(p, 'e', drawn_cells("##\n#.\n\n#.\n.."), 1);
    add_piece(p, 'f', drawn_cells("#.\n#.\n\n##\n.."), 1);
    add_piece(p, 'g', drawn_cells("#.\n##\n\n#.\n.."), 1);
    add_piece(p, 'h', drawn_cells("#\n.\n\n#\n#\n\n.\n#"), 1);
    return p;
}

// Solutions as drawn, in order, and the fillings each stands for.
std::vector<std::pair<std::vector<int32_t>, int64_t>> drawn(const std::vector<packing_solution>& found) {
    std::vector<std::pair<std::vector<int32_t>, int64_t>> out;
    for (const packing_solution& s : found) out.push_back({s.entry_of_cell, s.fillings});
    return out;
}

// The tray is placed first, at its placements in turn, and the rest is
// searched on the 32 cells each leaves: a search far smaller than the
// plain one of the whole box. With the symmetry broken on the tray there
// is one such plan; the plain enumeration (nothing broken) has one for each
// of its 8 placements. Nodes exact; the same solutions, in the same order,
// on 3 threads and from the units a split run deals out.
TEST(PackingBranching, TheBigPieceFirstWithThePlanOfTheCellsItLeaves) {
    const puzzle_definition tray = tray_as_a_piece();
    struct tray_case {
        const char* name;
        bool solver;  // the program's search, or the plain enumeration
        size_t plans;
        int64_t solutions;
        int64_t fillings;
        int64_t nodes;
    };
    for (const tray_case& c : {tray_case{"the program's search", true, 1, 11120, 88960, 544866},
                               tray_case{"the plain enumeration", false, 8, 88960, 88960, 4358928}}) {
        SCOPED_TRACE(c.name);
        std::vector<packing_piece_facts> facts;
        const packing_plan_ptr plan =
            c.solver ? prepare_puzzle_search(tray, facts) : prepare_packing(tray, facts);
        EXPECT_EQ(plan->big_class, 0);
        EXPECT_EQ(plan->big_plans.size(), c.plans);
        for (const packing_plan_ptr& inner : plan->big_plans) EXPECT_EQ(inner->cells, 32);
        const packing_run one = c.solver ? run_solver(tray, 1) : run_enumeration(tray, 1);
        EXPECT_EQ(one.result.solutions, c.solutions);
        EXPECT_EQ(one.result.fillings, c.fillings);
        EXPECT_EQ(one.result.nodes, c.nodes);
        EXPECT_LT(static_cast<double>(one.result.nodes) * 20.0, estimate_search_size(*plan, SIZE_PROBES));
        const packing_run three = c.solver ? run_solver(tray, 3) : run_enumeration(tray, 3);
        EXPECT_EQ(three.result.nodes, one.result.nodes);
        EXPECT_EQ(drawn(three.solutions), drawn(one.solutions));
        if (c.solver) {
            // Every depth of the plan of the cells left live: the same solutions.
            const packing_run live = run_solver(tray, 1, packing_branching::most_constrained);
            EXPECT_EQ(live.result.solutions, c.solutions);
            EXPECT_EQ(live.result.fillings, c.fillings);
            EXPECT_LT(live.result.nodes, one.result.nodes);
        }
        // The units as a split run deals them out, some deep in the plans of
        // the cells left: in two halves, they give the whole search.
        const packing_units units = walk_packing_units(*plan, 200);
        EXPECT_GE(units.count(), 200u);
        const std::vector<double> sizes = estimate_unit_sizes(*plan, units, 16);
        double estimated = 0.0;
        for (const double size : sizes) estimated += size;
        std::vector<size_t> first_half;
        std::vector<size_t> second_half;
        for (size_t u = 0; u < units.count(); ++u)
            (u < units.count() / 2 ? first_half : second_half).push_back(u);
        std::vector<packing_solution> found;
        packing_events events;
        events.context = &found;
        events.on_solution = [](void* context, const packing_solution& s) {
            static_cast<std::vector<packing_solution>*>(context)->push_back(s);
        };
        const packing_result a = run_packing_units(*plan, units, first_half, 2, events);
        const packing_result b = run_packing_units(*plan, units, second_half, 1, events);
        EXPECT_EQ(a.nodes + b.nodes + units.walk_nodes, one.result.nodes);
        // The units' paths branch as the search does, in the plans of the cells left.
        const double below = static_cast<double>(a.nodes + b.nodes);
        EXPECT_GT(estimated, below / 2.0);
        EXPECT_LT(estimated, below * 2.0);
        EXPECT_EQ(a.fillings + b.fillings, c.fillings);
        EXPECT_EQ(drawn(found), drawn(one.solutions));
    }
}

}  // namespace
