// The disassembly of a puzzle run's solutions: the copies handed to the
// analysis, the lines said of it, and the threads that hand the solutions on
// in the order they came.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/puzzle_disassembly.h"
#include "formats/puzzle_file.h"
#include "tests/allocation_faults.h"
#include "threads/unit_threads.h"

namespace {

// A row of three cells: piece "a" (group 2) at x = 0 and 2, piece "b" in the middle.
puzzle_definition row_puzzle() {
    puzzle_file_error error;
    const std::optional<puzzle_definition> puzzle = parse_puzzle_text(
        "box = [3, 1, 1]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 1]\ncount = 2\ngroup = 2\n"
        "[[piece]]\nname = \"b\"\nsize = [1, 1, 1]\n",
        "row", error);
    EXPECT_TRUE(puzzle.has_value()) << error.what;
    return *puzzle;
}

TEST(PuzzleDisassembly, CopiesInTheOrderOfTheirFirstCellsWithTheirGroups) {
    const puzzle_definition puzzle = row_puzzle();
    // The search numbers the copies its own way: the analysis takes them as the Placed line lists them.
    const packing_solution solution{1, 1, 0, {0, 1, 0}, {2, 0, 1}};
    const std::vector<assembly_piece> pieces = assembly_of(puzzle, {0, 1}, solution);
    ASSERT_EQ(pieces.size(), 3U);
    EXPECT_EQ(pieces[0].cells, (std::vector<cube_pos>{{0, 0, 0}}));
    EXPECT_EQ(pieces[1].cells, (std::vector<cube_pos>{{1, 0, 0}}));
    EXPECT_EQ(pieces[2].cells, (std::vector<cube_pos>{{2, 0, 0}}));
    EXPECT_EQ(pieces[0].group, 2);
    EXPECT_EQ(pieces[1].group, 0);
    EXPECT_EQ(pieces[2].group, 2);
}

TEST(PuzzleDisassembly, TheLinesSaidOfAnAnalysis) {
    disassembly_result apart;
    apart.verdict = disassembly_verdict::comes_apart;
    apart.level = "3.2";
    apart.moves = {{{1, 2}, move_direction::minus_z, 2, false},
                   {{0}, move_direction::plus_x, 0, true},
                   {{11}, move_direction::minus_y, 0, true}};
    EXPECT_EQ(disassembly_line(apart), "Comes apart, level 3.2\n");
    EXPECT_EQ(moves_line(apart), "Moves 2,3-z2 1+x* 12-y*\n");
    disassembly_result locked;
    locked.verdict = disassembly_verdict::locked;
    EXPECT_EQ(disassembly_line(locked), "Does not come apart\n");
    disassembly_result bound;
    bound.reason = not_analysed_reason::memory_bound;
    EXPECT_EQ(disassembly_line(bound),
              "Not analysed: a search of its moves needed more memory than --disassembly-memory allows\n");
    disassembly_result many;
    many.reason = not_analysed_reason::too_many_pieces;
    EXPECT_EQ(disassembly_line(many),
              "Not analysed: more than 64 pieces that no removal takes apart where they stand\n");
}

struct handed_on {
    std::vector<int64_t> numbers;
    std::vector<std::string> levels;
};

void keep(void* context, const packing_solution& solution, const disassembly_result& result) {
    handed_on& got = *static_cast<handed_on*>(context);
    got.numbers.push_back(solution.number);
    got.levels.push_back(result.level.empty() ? disassembly_line(result) : result.level);
}

// Takes a while over each, as a console does: the threads of analysis take
// the solutions waiting meanwhile.
void keep_slowly(void* context, const packing_solution& solution, const disassembly_result& result) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    keep(context, solution, result);
}

// Solutions of the row in turn, piece b in each of the three places.
handed_on run_row(int32_t jobs, int32_t solutions, bool slowly = false) {
    const puzzle_definition puzzle = row_puzzle();
    handed_on got;
    disassembly_pipeline pipeline;
    start_disassembly(pipeline, puzzle, jobs, DISASSEMBLY_DEFAULT_MEMORY_MIB << 20,
                      {&got, slowly ? keep_slowly : keep});
    for (int32_t n = 1; n <= solutions; ++n) {
        const int32_t b = n % 3;
        packing_solution solution{n, 1, 0, {0, 0, 0}, {0, 1, 2}};
        solution.entry_of_cell[static_cast<size_t>(b)] = 1;
        analyse_solution(pipeline, solution);
    }
    finish_disassembly(pipeline);
    return got;
}

TEST(DisassemblyJobs, SolutionsHandedOnInTheirOrderWithTheAnalysesOfOneThread) {
    const handed_on alone = run_row(1, 50);
    ASSERT_EQ(alone.numbers.size(), 50U);
    for (size_t i = 0; i < alone.numbers.size(); ++i)
        EXPECT_EQ(alone.numbers[i], static_cast<int64_t>(i) + 1);
    // b lifts out, and the two copies of a are one group.
    EXPECT_EQ(alone.levels[0], "1");
    for (int32_t jobs : {2, 3, 8}) {
        const handed_on shared = run_row(jobs, 50);
        EXPECT_EQ(shared.numbers, alone.numbers) << jobs;
        EXPECT_EQ(shared.levels, alone.levels) << jobs;
    }
    EXPECT_EQ(run_row(4, 0).numbers.size(), 0U);
}

// Threads of analysis that run out of memory (an analysis of the row takes
// its copies' places in 12 bytes) leave their solutions to the calling
// thread, which has the memory: the run goes on with the analyses of one
// thread, where it ended "out of memory".
TEST(DisassemblyJobs, HelpersOutOfMemoryLeaveTheirSolutionsToTheCaller) {
    if (usable_processors() < 2) GTEST_SKIP() << "one processor: no threads of analysis";
    const handed_on alone = run_row(1, 50);
    for (const int64_t spared : {0, 5, 30}) {
        SCOPED_TRACE(testing::Message() << spared << " allocations had");
        fail_allocations_of(3 * sizeof(int32_t), spared);
        handed_on shared;
        EXPECT_NO_THROW(shared = run_row(4, 50, true));
        const int64_t failures = disarm_allocation_faults();
        EXPECT_EQ(shared.numbers, alone.numbers);
        EXPECT_EQ(shared.levels, alone.levels);
        EXPECT_GT(failures, 0) << "no thread of analysis was refused its memory";
    }
}

}  // namespace
