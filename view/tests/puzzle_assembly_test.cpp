// The order of building a puzzle's filling: every copy once, each step's move
// free of the copies placed before it, checked here by walking the copy along
// its path cell by cell until it is out of the box.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "view/record/solutions_reader.h"
#include "view/steps/puzzle_assembly.h"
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

namespace {

// A box cut at random into face-connected pieces of 2 to 6 cells, each its
// own piece: a fixture filling of `size`.
fixture_filling random_filling(std::mt19937& random, const cube_pos& size) {
    const int32_t cells = size.x * size.y * size.z;
    std::vector<int32_t> copy_of(static_cast<size_t>(cells), -1);
    int32_t copies = 0;
    const auto cell = [&](int32_t i) {
        return cube_pos{i % size.x, (i / size.x) % size.y, i / (size.x * size.y)};
    };
    const auto index = [&](const cube_pos& c) { return c.x + size.x * (c.y + size.y * c.z); };
    const std::array<cube_pos, 6> steps = {
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
    for (int32_t start = 0; start < cells; ++start) {
        if (copy_of[static_cast<size_t>(start)] >= 0) continue;
        const int32_t copy = copies++;
        std::vector<int32_t> piece = {start};
        copy_of[static_cast<size_t>(start)] = copy;
        const auto want = static_cast<size_t>(std::uniform_int_distribution<int32_t>(2, 6)(random));
        while (piece.size() < want) {
            std::vector<int32_t> free;
            for (const int32_t p : piece) {
                for (const cube_pos& d : steps) {
                    const cube_pos c = {cell(p).x + d.x, cell(p).y + d.y, cell(p).z + d.z};
                    if (c.x < 0 || c.y < 0 || c.z < 0 || c.x >= size.x || c.y >= size.y || c.z >= size.z)
                        continue;
                    if (copy_of[static_cast<size_t>(index(c))] < 0) free.push_back(index(c));
                }
            }
            if (free.empty()) break;
            const int32_t next =
                free[static_cast<size_t>(std::uniform_int_distribution<size_t>(0, free.size() - 1)(random))];
            copy_of[static_cast<size_t>(next)] = copy;
            piece.push_back(next);
        }
    }
    const std::string names = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    fixture_filling f{"Random", size, {}, {}};
    for (int32_t z = 0; z < size.z; ++z) {
        std::string layer;
        for (int32_t y = size.y - 1; y >= 0; --y) {
            for (int32_t x = 0; x < size.x; ++x)
                layer += names.at(static_cast<size_t>(copy_of[static_cast<size_t>(index({x, y, z}))]));
        }
        f.layers.push_back(layer);
    }
    const std::string pieces = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz123456789";
    for (int32_t c = 0; c < copies; ++c) {
        f.copies.push_back({names.at(static_cast<size_t>(c)), pieces.at(static_cast<size_t>(c))});
    }
    return f;
}

// Boxes cut at random: pieces hook into one another in every way that comes,
// so some steps slide a piece in and some must move pieces together. Every
// filling still gets a step per piece, each move free where it claims one.
TEST(PuzzleAssembly, BuildsEveryRandomFillingWithFreeMoves) {
    std::mt19937 random(20261224);
    int32_t slides = 0;
    int32_t together = 0;
    for (int32_t round = 0; round < 300; ++round) {
        const cube_pos size = round % 2 == 0 ? cube_pos{3, 3, 3} : cube_pos{4, 3, 2};
        const fixture_filling f = random_filling(random, size);
        const read_filling r = read_one(f);
        ASSERT_EQ(r.solution.copies.size(), f.copies.size()) << "round " << round;
        const std::vector<assembly_step> steps = plan_puzzle_assembly(r.header, r.solution);
        ASSERT_EQ(steps.size(), f.copies.size()) << "round " << round;
        std::vector<bool> placed(steps.size(), false);
        for (size_t k = 0; k < steps.size(); ++k) {
            const assembly_step& step = steps[k];
            ASSERT_FALSE(placed.at(static_cast<size_t>(step.copy))) << "round " << round;
            if (step.move == step_move::together) {
                ++together;
                for (size_t other = 0; other < placed.size(); ++other) {
                    if (placed[other]) continue;
                    for (const step_move m : MOVES) {
                        EXPECT_FALSE(path_clear(r, static_cast<int32_t>(other), m, placed))
                            << "round " << round;
                    }
                }
            } else {
                if (step.move != step_move::lower) ++slides;
                EXPECT_TRUE(path_clear(r, step.copy, step.move, placed))
                    << "round " << round << ", step " << k + 1;
            }
            placed.at(static_cast<size_t>(step.copy)) = true;
        }
    }
    RecordProperty("slides", slides);
    RecordProperty("together", together);
    // The random boxes reached both ways past a blocked piece.
    EXPECT_GT(slides, 0);
    EXPECT_GT(together, 0);
}

}  // namespace
