// The program's search loop against the reference search: the same console
// output at every report, the same file record and the same final state.
#include <gtest/gtest.h>

#include <string>

#include "app/driver.h"
#include "dedupe/solution_store.h"
#include "model/board.h"
#include "model/run_stats.h"
#include "model/search_state.h"
#include "report/run_clock.h"
#include "search/search_loop.h"
#include "tests/reference/reference_search.h"
#include "tests/test_support.h"

namespace {

struct search_outcome {
    std::string console;
    std::string file;
    run_stats_t stats;
    std::array<int32_t, DEPTH_COUNT> order;
    std::array<int32_t, DEPTH_COUNT> choices;
    std::array<cube_pos, DEPTH_COUNT> anchors;
    cube_pos cursor;
    board_cells final_board;
    board_cells first_solution;
};

template <typename Search>
search_outcome run_with(Search search) {
    reset_program_state();
    anchor_positions.fill({0, 0, 0});
    search_outcome outcome;
    solutions_file_t file;
    file.stream = std::tmpfile();
    const search_events events = program_events(file);
    outcome.console = capture_console([&] { search(events); });
    outcome.file = capture_stream([&](std::FILE* out) {
        std::rewind(file.stream);
        for (int c = std::fgetc(file.stream); c != EOF; c = std::fgetc(file.stream)) std::fputc(c, out);
    });
    std::fclose(file.stream);
    outcome.stats = run_stats;
    outcome.order = piece_order;
    outcome.choices = orientation_choice;
    outcome.anchors = anchor_positions;
    outcome.cursor = scan_cursor;
    outcome.final_board = board;
    outcome.first_solution = solution_store[0];
    return outcome;
}

TEST(SearchLoop, WholeRunMatchesTheReferenceSearch) {
    const search_outcome fast = run_with(run_search);
    const search_outcome reference = run_with(run_reference_search);

    EXPECT_EQ(without_timings(fast.console), without_timings(reference.console));
    EXPECT_EQ(without_timings(fast.file), without_timings(reference.file));
    EXPECT_EQ(fast.stats.permutations, reference.stats.permutations);
    EXPECT_EQ(fast.stats.tiles_attempted, reference.stats.tiles_attempted);
    EXPECT_EQ(fast.stats.tiles_succeeded, reference.stats.tiles_succeeded);
    EXPECT_EQ(fast.stats.solutions, reference.stats.solutions);
    EXPECT_EQ(fast.stats.duplicates, reference.stats.duplicates);
    EXPECT_EQ(fast.order, reference.order);
    EXPECT_EQ(fast.choices, reference.choices);
    EXPECT_EQ(fast.anchors, reference.anchors);
    EXPECT_EQ(fast.cursor, reference.cursor);
    EXPECT_EQ(fast.final_board, reference.final_board);
    EXPECT_EQ(fast.first_solution, reference.first_solution);

    // The deterministic signature of the whole search.
    EXPECT_EQ(reference.stats.permutations, 44324893);
    EXPECT_EQ(reference.stats.tiles_attempted, 141989181);
    EXPECT_EQ(reference.stats.tiles_succeeded, 16406148);
    EXPECT_EQ(reference.stats.solutions, 1);
    EXPECT_EQ(reference.stats.duplicates, 2);
    EXPECT_NE(
        reference.console.find("permutations = 1000000, tiles attempted = 3488850, tiles succeeded = 362095"),
        std::string::npos);
}

}  // namespace
