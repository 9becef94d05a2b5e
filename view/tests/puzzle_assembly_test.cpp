// The order of building a puzzle's filling, checked by an independent replay
// of its steps (view/tests/step_replay.h): every copy once, each step's move
// free of the copies placed before it, and, wherever the filling has an order
// in which every copy rests wholly on what is under it, such an order.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "view/record/solutions_reader.h"
#include "view/steps/puzzle_assembly.h"
#include "view/tests/puzzle_fixtures.h"
#include "view/tests/run_program.h"
#include "view/tests/step_replay.h"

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

int32_t steps_of(const replay_counts& c) { return c.lowered + c.slid + c.together; }

struct assembly_case {
    const char* name;
    fixture_filling filling;
    bool resting_order;  // every copy can rest wholly on what is under it
    int32_t slid;        // steps that slide a piece in
    int32_t together;    // steps that move pieces together
};

TEST(PuzzleAssembly, EveryMoveIsFreeAndEveryCopyRestsWhereItCan) {
    const assembly_case cases[] = {
        {"flat box", flat_filling(), true, 0, 0},      {"cube of rods", cube_filling(), true, 0, 0},
        {"shaped box", shaped_filling(), true, 0, 0},  {"interlocked", interlocked_filling(), false, 1, 0},
        {"overhang", overhang_filling(), false, 0, 0}, {"cage", cage_filling(), false, 0, 1},
    };
    for (const assembly_case& c : cases) {
        const read_filling r = read_one(c.filling);
        const std::vector<assembly_step> steps = plan_puzzle_assembly(r.header, r.solution);
        const replay_result replay = replay_steps(r.header, r.solution, steps);
        EXPECT_TRUE(replay.sound) << c.name << ": " << replay.fault;
        EXPECT_EQ(steps_of(replay.counts), static_cast<int32_t>(r.solution.copies.size())) << c.name;
        EXPECT_EQ(resting_order_exists(r.header, r.solution), c.resting_order) << c.name;
        if (c.resting_order) {
            EXPECT_EQ(replay.counts.resting, steps_of(replay.counts)) << c.name;
        }
        EXPECT_EQ(replay.counts.slid, c.slid) << c.name;
        EXPECT_EQ(replay.counts.together, c.together) << c.name;
        // Nothing is let down onto nothing.
        EXPECT_EQ(replay.counts.over_nothing, 0) << c.name;
    }
}

// The domino under the L's arm comes before the L, although the L reaches
// lower: the other way round the domino could not come down.
TEST(PuzzleAssembly, SearchesPastAnOrderThatShutsAPieceOut) {
    const fixture_filling f = overhang_filling();
    const read_filling r = read_one(f);
    const std::vector<assembly_step> steps = plan_puzzle_assembly(r.header, r.solution);
    ASSERT_EQ(steps.size(), 3u);
    const int32_t domino = r.solution.copy_at.at(static_cast<size_t>(fixture_cells(f, 'q').front()));
    const int32_t ell = r.solution.copy_at.at(static_cast<size_t>(fixture_cells(f, 'p').front()));
    size_t domino_step = 0;
    size_t ell_step = 0;
    for (size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(steps[k].move, step_move::lower) << "step " << k + 1;
        if (steps[k].copy == domino) domino_step = k;
        if (steps[k].copy == ell) ell_step = k;
    }
    EXPECT_LT(domino_step, ell_step);
    const replay_result replay = replay_steps(r.header, r.solution, steps);
    EXPECT_TRUE(replay.sound) << replay.fault;
    EXPECT_EQ(replay.counts.partly, 1);  // the domino, over the hole
}

// The hooks: after the first, neither copy can come down, yet the second
// slides in from a side, and the step says from which.
TEST(PuzzleAssembly, SlidesInAPieceThatCannotBeLowered) {
    const read_filling r = read_one(interlocked_filling());
    const std::vector<assembly_step> steps = plan_puzzle_assembly(r.header, r.solution);
    ASSERT_EQ(steps.size(), 2u);
    const replay_result replay = replay_steps(r.header, r.solution, steps);
    EXPECT_TRUE(replay.sound) << replay.fault;
    EXPECT_EQ(steps[0].move, step_move::lower);
    EXPECT_EQ(replay.counts.slid, 1);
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
// so that some steps slide a piece in. Every
// filling still gets a step per piece, each move free where it claims one,
// every piece resting wholly wherever the filling allows it.
TEST(PuzzleAssembly, BuildsEveryRandomFillingWithFreeMoves) {
    std::mt19937 random(20261224);
    replay_counts total;
    int32_t with_resting_order = 0;
    for (int32_t round = 0; round < 300; ++round) {
        const cube_pos size = round % 3 == 0   ? cube_pos{3, 3, 3}
                              : round % 3 == 1 ? cube_pos{4, 3, 2}
                                               : cube_pos{4, 4, 4};
        const fixture_filling f = random_filling(random, size);
        const read_filling r = read_one(f);
        ASSERT_EQ(r.solution.copies.size(), f.copies.size()) << "round " << round;
        const std::vector<assembly_step> steps = plan_puzzle_assembly(r.header, r.solution);
        const replay_result replay = replay_steps(r.header, r.solution, steps);
        EXPECT_TRUE(replay.sound) << "round " << round << ", " << replay.fault;
        if (resting_order_exists(r.header, r.solution)) {
            ++with_resting_order;
            EXPECT_EQ(replay.counts.resting, steps_of(replay.counts)) << "round " << round;
        }
        total.slid += replay.counts.slid;
    }
    RecordProperty("slides", total.slid);
    RecordProperty("with_resting_order", with_resting_order);
    // The random boxes reached a slide past a blocked piece, and fillings
    // that can be stacked.
    EXPECT_GT(total.slid, 0);
    EXPECT_GT(with_resting_order, 0);
}

// Every solution of real puzzles, as pellatro writes them: each has an order
// in which every piece is lowered and rests wholly, and gets it.
TEST(PuzzleAssembly, EverySolutionOfRealPuzzlesIsBuiltByResting) {
    const char* const puzzles[] = {"soma-cube", "conway", "pentominoes-6x10"};
    for (const char* puzzle : puzzles) {
        const std::string dir = make_temp_dir("pellatro-build-order");
        const program_result run =
            run_program(PELLATRO_EXECUTABLE,
                        {"--quiet", "--puzzle", std::string(PUZZLES_DIR) + "/" + puzzle + ".toml"}, dir);
        ASSERT_EQ(run.status, 0) << puzzle << ": " << run.err;
        std::string text;
        read_error error;
        ASSERT_TRUE(read_file_text(dir + "/PellatroSolutions.txt", text, error)) << error.what;
        remove_tree(dir);
        solutions_file_view view;
        ASSERT_TRUE(parse_solutions_text(text, view, error)) << puzzle << ": " << error.what;
        ASSERT_FALSE(view.puzzle_solutions.empty()) << puzzle;
        const puzzle_header& header = view.runs.at(0).puzzle;
        int32_t faults = 0;
        for (const puzzle_solution& s : view.puzzle_solutions) {
            const std::vector<assembly_step> steps = plan_puzzle_assembly(header, s);
            const replay_result replay = replay_steps(header, s, steps);
            const bool rests = resting_order_exists(header, s);
            const bool good = replay.sound && rests && replay.counts.resting == steps_of(replay.counts);
            if (!good && ++faults <= 3) {
                ADD_FAILURE() << puzzle << ", solution " << s.solution_number << ": " << replay.fault
                              << (rests ? "" : " (no resting order)") << ", " << replay.counts.partly
                              << " partly resting, " << replay.counts.slid << " slid, "
                              << replay.counts.together << " together";
            }
        }
        EXPECT_EQ(faults, 0) << puzzle << " of " << view.puzzle_solutions.size() << " solutions";
    }
}

}  // namespace
