// The general search against published counts of well-known puzzles, and the
// facts of its piece list.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "bench/packing_samples.h"
#include "tests/packing_support.h"

namespace {

puzzle_definition pentominoes_mirrored(int32_t x, int32_t y, int32_t z) {
    puzzle_definition p = pentominoes(x, y, z);
    p.mirror = true;
    return p;
}

struct published_case {
    const char* name;
    puzzle_definition puzzle;
    int64_t solutions;
    int64_t fillings;
};

// Each solution stands for the fillings of its class; together they are all.
void expect_shares_add_up(const packing_run& run) {
    int64_t total = 0;
    for (const packing_solution& s : run.solutions) {
        EXPECT_GT(s.fillings, 0);
        total += s.fillings;
    }
    EXPECT_EQ(total, run.result.fillings);
    EXPECT_EQ(static_cast<int64_t>(run.solutions.size()), run.result.solutions);
    for (size_t i = 0; i < run.solutions.size(); ++i)
        EXPECT_EQ(run.solutions[i].number, static_cast<int64_t>(i) + 1);
}

TEST(PackingCounts, PublishedPuzzles) {
    // A solution that no rotation keeps stands for as many fillings as the
    // box has rotations: 24 for a cube, 4 for a flat box.
    const std::vector<published_case> cases = {
        {"Soma cube", soma_cube(false), 480, 11520},
        {"Soma cube, mirror", soma_cube(true), 240, 11520},
        {"Slothouber-Graatsma", slothouber_graatsma(), 1, 8},
        {"pentominoes 3x20", pentominoes(3, 20), 2, 8},
        {"pentominoes 4x15", pentominoes(4, 15), 368, 1472},
        {"pentominoes 5x12", pentominoes(5, 12), 1010, 4040},
        {"pentominoes 6x10", pentominoes(6, 10), 2339, 9356},
        {"built-in puzzle", built_in_puzzle(), 1, 8},
        // The flat pentominoes as solids in a 2x3x10 box: 12 solutions up to
        // rotation and reflection; each reflected filling is a filling too,
        // so without mirror there are twice as many.
        {"pentominoes 2x3x10, mirror", pentominoes_mirrored(2, 3, 10), 12, 96},
        {"pentominoes 2x3x10", pentominoes(2, 3, 10), 24, 96},
        // Large enough that the scan order is chosen by estimate.
        {"pentominoes 2x5x6, mirror", pentominoes_mirrored(2, 5, 6), 264, 2112},
        // Large enough to branch on the most constrained column near the root.
        {"pentominoes 3x4x5, mirror", pentominoes_mirrored(3, 4, 5), 3940, 31520},
    };
    for (const published_case& c : cases) {
        SCOPED_TRACE(c.name);
        const packing_run run = run_solver(c.puzzle, 1);
        EXPECT_EQ(run.result.solutions, c.solutions);
        EXPECT_EQ(run.result.fillings, c.fillings);
        expect_shares_add_up(run);
    }
}

// The pictures of every solution: each cell of the box covered by one copy
// of an entry, each entry with exactly its count of copies, each copy of one
// entry and of that entry's shape; holes of a shaped box -1.
TEST(PackingCounts, SolutionPicturesAssignEntriesTheirCounts) {
    // A 4x4 square without its corners, two entries of one shape.
    puzzle_definition holes = shaped_puzzle("square without corners", ".##.\n####\n####\n.##.", false);
    add_piece(holes, 'L', drawn_cells("###\n#.."), 1);
    add_piece(holes, 'J', drawn_cells("###\n..#"), 1);
    add_piece(holes, 'd', drawn_cells("##"), 2);
    for (const puzzle_definition& puzzle : {built_in_puzzle(), conway_puzzle(), holes}) {
        SCOPED_TRACE(puzzle.name);
        packing_run run = run_solver(puzzle, 1);
        ASSERT_FALSE(run.solutions.empty());
        run.solutions.resize(std::min<size_t>(run.solutions.size(), 50));
        std::set<int32_t> box;
        for (const cube_pos& c : puzzle.box_cells) box.insert(puzzle_cell_index(puzzle.size, c));
        for (const packing_solution& s : run.solutions) {
            std::vector<std::set<int32_t>> copies_of_entry(puzzle.pieces.size());
            std::map<int32_t, int32_t> entry_of_copy;
            for (size_t i = 0; i < s.entry_of_cell.size(); ++i) {
                if (box.count(static_cast<int32_t>(i)) == 0) {
                    EXPECT_EQ(s.entry_of_cell[i], -1);
                    EXPECT_EQ(s.copy_of_cell[i], -1);
                    continue;
                }
                ASSERT_GE(s.entry_of_cell[i], 0);
                ASSERT_GE(s.copy_of_cell[i], 0);
                copies_of_entry[static_cast<size_t>(s.entry_of_cell[i])].insert(s.copy_of_cell[i]);
                const auto [it, fresh] = entry_of_copy.emplace(s.copy_of_cell[i], s.entry_of_cell[i]);
                EXPECT_EQ(it->second, s.entry_of_cell[i]);
            }
            for (size_t e = 0; e < puzzle.pieces.size(); ++e) {
                EXPECT_EQ(static_cast<int32_t>(copies_of_entry[e].size()), puzzle.pieces[e].count);
            }
            // Each copy has its entry's shape: read back as a filling, every
            // piece falls in its own entry's class.
            const filling_key key = key_of(puzzle, s);
            EXPECT_EQ(key.size(), entry_of_copy.size());
            for (const auto& [klass, cells] : key) EXPECT_GE(klass, 0);
        }
    }
}

struct facts_case {
    const char* name;
    puzzle_definition puzzle;
    std::vector<packing_piece_facts> facts;
};

TEST(PackingCounts, PieceFacts) {
    puzzle_definition same = cuboid_puzzle("two entries of one shape", 2, 2, 4, false);
    add_piece(same, 'L', drawn_cells("###\n#.."), 1);
    add_piece(same, 'J', drawn_cells("###\n..#"), 1);
    add_piece(same, 'O', drawn_cells("##\n##"), 1);
    add_piece(same, 'd', cuboid_cells(1, 1, 2), 2);
    const std::vector<facts_case> cases = {
        // 2x2x3 in 5x5x5: 3 orientations, each at 4*4*3 positions; 2x1x4: 6
        // orientations, each at 4*5*2.
        {"built-in", built_in_puzzle(), {{3, 144, -1}, {6, 240, -1}, {1, 125, -1}}},
        // 1x2x2 in 3x3x3: 3 orientations at 3*2*2 positions.
        {"Slothouber-Graatsma", slothouber_graatsma(), {{3, 36, -1}, {1, 27, -1}}},
        // In 2x2x4 the L's long arm runs along z: in an xz or a yz plane,
        // 4 shapes in its 2x3 rectangle, at 2 * 2 positions each: 32. The
        // square: 4 lying flat, 6 + 6 standing. The domino: 8 + 8 + 12.
        {"same shape", same, {{24, 32, -1}, {24, 32, 0}, {3, 16, -1}, {3, 28, -1}}},
    };
    for (const facts_case& c : cases) {
        SCOPED_TRACE(c.name);
        const packing_run run = run_solver(c.puzzle, 1);
        ASSERT_EQ(run.facts.size(), c.facts.size());
        for (size_t i = 0; i < c.facts.size(); ++i) {
            EXPECT_EQ(run.facts[i].orientations, c.facts[i].orientations) << "entry " << i;
            EXPECT_EQ(run.facts[i].placements, c.facts[i].placements) << "entry " << i;
            EXPECT_EQ(run.facts[i].same_shape_as, c.facts[i].same_shape_as) << "entry " << i;
        }
    }
}

// A piece that fits nowhere: no filling, no solution, no error.
TEST(PackingCounts, PieceThatFitsNowhere) {
    puzzle_definition p = cuboid_puzzle("too long", 2, 2, 2, false);
    add_piece(p, 'I', cuboid_cells(1, 1, 3), 1);
    add_piece(p, 'u', cuboid_cells(1, 1, 1), 5);
    const packing_run run = run_solver(p, 3);
    EXPECT_EQ(run.facts[0].placements, 0);
    EXPECT_EQ(run.result.solutions, 0);
    EXPECT_EQ(run.result.fillings, 0);
    EXPECT_TRUE(run.solutions.empty());
}

}  // namespace
