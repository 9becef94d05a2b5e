// The order of building a puzzle's filling: every copy once, each step's move
// free of the copies placed before it, checked here by walking the copy along
// its path cell by cell until it is out of the box.
#include <gtest/gtest.h>

#include <array>

#include "view/puzzle_assembly.h"
#include "view/solutions_reader.h"
#include "view/tests/puzzle_fixtures.h"

namespace {

struct read_filling {
    puzzle_header header;
    puzzle_solution solution;
};

read_filling read_one(const fixture_filling& f) {
    solutions_file_view view;
    read_error error;
    EXPECT_TRUE(parse_solutions_text(puzzle_record({f}), view, error)) << error.what;
    if (view.puzzle_solutions.empty()) return {};
    return {view.runs.at(0).puzzle, view.puzzle_solutions.at(0)};
}

cube_pos direction_of(step_move move) {
    switch (move) {
        case step_move::lower: return {0, 0, -1};  // it comes down: it starts above
        case step_move::from_plus_x: return {-1, 0, 0};
        case step_move::from_minus_x: return {1, 0, 0};
        case step_move::from_plus_y: return {0, -1, 0};
        case step_move::from_minus_y: return {0, 1, 0};
        case step_move::together: break;
    }
    return {0, 0, 0};
}

// Whether `copy` can travel along `move` into its place: at every position
// from outside the box to its place, no cell of it meets a placed cell.
bool path_clear(const read_filling& r, int32_t copy, step_move move, const std::vector<bool>& placed) {
    const cube_pos d = direction_of(move);
    const cube_pos size = r.header.size;
    const int32_t reach = std::max({size.x, size.y, size.z}) + 1;
    for (int32_t back = 1; back <= reach; ++back) {
        for (const int32_t index : r.solution.copies.at(static_cast<size_t>(copy)).cells) {
            const cube_pos c = {index % size.x - back * d.x, (index / size.x) % size.y - back * d.y,
                                index / (size.x * size.y) - back * d.z};
            if (c.x < 0 || c.y < 0 || c.z < 0 || c.x >= size.x || c.y >= size.y || c.z >= size.z) continue;
            const int32_t other =
                r.solution.copy_at.at(static_cast<size_t>(c.x + size.x * (c.y + size.y * c.z)));
            if (other >= 0 && placed.at(static_cast<size_t>(other))) return false;
        }
    }
    return true;
}

constexpr std::array<step_move, 5> MOVES = {step_move::lower, step_move::from_plus_x, step_move::from_minus_x,
                                            step_move::from_plus_y, step_move::from_minus_y};

struct assembly_case {
    const char* name;
    fixture_filling filling;
    bool all_lowered;  // no piece hooks under another
};

TEST(PuzzleAssembly, EveryStepsMoveIsFreeAndEveryCopyComesOnce) {
    const assembly_case cases[] = {
        {"flat box", flat_filling(), true},
        {"cube of rods", cube_filling(), true},
        {"shaped box", shaped_filling(), true},
        {"interlocked", interlocked_filling(), false},
    };
    for (const assembly_case& c : cases) {
        const read_filling r = read_one(c.filling);
        const std::vector<assembly_step> steps = plan_puzzle_assembly(r.header, r.solution);
        ASSERT_EQ(steps.size(), r.solution.copies.size()) << c.name;
        std::vector<bool> placed(r.solution.copies.size(), false);
        bool lowered = true;
        for (size_t k = 0; k < steps.size(); ++k) {
            const assembly_step& step = steps[k];
            ASSERT_GE(step.copy, 0) << c.name;
            ASSERT_FALSE(placed.at(static_cast<size_t>(step.copy)))
                << c.name << ": a copy twice, step " << k + 1;
            if (step.move == step_move::together) {
                // Only when no copy left has any free straight move.
                for (size_t other = 0; other < placed.size(); ++other) {
                    if (placed[other]) continue;
                    for (const step_move m : MOVES) {
                        EXPECT_FALSE(path_clear(r, static_cast<int32_t>(other), m, placed))
                            << c.name << ", step " << k + 1;
                    }
                }
            } else {
                EXPECT_TRUE(path_clear(r, step.copy, step.move, placed)) << c.name << ", step " << k + 1;
            }
            if (step.move != step_move::lower) lowered = false;
            placed.at(static_cast<size_t>(step.copy)) = true;
        }
        EXPECT_EQ(lowered, c.all_lowered) << c.name;
    }
}

// The hooks: after the first, neither copy can come down, yet the second
// slides in from a side, and the step says from which.
TEST(PuzzleAssembly, SlidesInAPieceThatCannotBeLowered) {
    const read_filling r = read_one(interlocked_filling());
    const std::vector<assembly_step> steps = plan_puzzle_assembly(r.header, r.solution);
    ASSERT_EQ(steps.size(), 2u);
    std::vector<bool> placed(2, false);
    placed.at(static_cast<size_t>(steps[0].copy)) = true;
    EXPECT_FALSE(path_clear(r, steps[1].copy, step_move::lower, placed));
    EXPECT_NE(steps[1].move, step_move::lower);
    EXPECT_NE(steps[1].move, step_move::together);
    EXPECT_NE(std::string(move_words(steps[1].move)).find("slid in from the"), std::string::npos);
}

}  // namespace
