// The search on several threads against the search on one: the same
// console output and file record, clock figures aside, and the same state.
#include <gtest/gtest.h>

#include <vector>

#include "app/driver.h"
#include "dedupe/solution_store.h"
#include "model/board.h"
#include "model/run_stats.h"
#include "model/search_state.h"
#include "search/parallel_search.h"
#include "search/search_loop.h"
#include "tests/test_support.h"

namespace {

struct search_outcome {
    std::string console;
    std::string file;
    run_stats_t stats;
    std::array<int32_t, DEPTH_COUNT> order;
    std::array<int32_t, DEPTH_COUNT> choices;
    cube_pos cursor;
    board_cells final_board;
    board_cells first_solution;
};

template <typename Search>
search_outcome run_with(Search search) {
    reset_program_state();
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
    outcome.cursor = scan_cursor;
    outcome.final_board = board;
    outcome.first_solution = solution_store[0];
    return outcome;
}

// Split at depth 1, each of the ten units holds the subtree of one placement
// at depth 0, three of them a full board; at depth 5, the program's own
// split; at depth 9, the reports at 7, 17 and 37 million come from the
// first settle of their units, a step at depth 8, and the unreported
// multiples 3 and 10 million from the settle that ends theirs.
TEST(ParallelSearch, SameOutputAndStateAsOneThread) {
    const search_outcome one = run_with(run_search);
    for (const auto& [jobs, split] : {std::pair{2, 1}, {3, DEFAULT_SPLIT_DEPTH}, {7, 9}}) {
        SCOPED_TRACE(testing::Message() << jobs << " jobs, split at depth " << split);
        const search_outcome many =
            run_with([&](const search_events& events) { run_search_in_parallel(events, jobs, split); });
        EXPECT_EQ(without_timings(many.console), without_timings(one.console));
        EXPECT_EQ(without_timings(many.file), without_timings(one.file));
        EXPECT_EQ(many.stats.permutations, one.stats.permutations);
        EXPECT_EQ(many.stats.tiles_attempted, one.stats.tiles_attempted);
        EXPECT_EQ(many.stats.tiles_succeeded, one.stats.tiles_succeeded);
        EXPECT_EQ(many.stats.solutions, one.stats.solutions);
        EXPECT_EQ(many.stats.duplicates, one.stats.duplicates);
        EXPECT_EQ(many.order, one.order);
        EXPECT_EQ(many.choices, one.choices);
        EXPECT_EQ(many.cursor, one.cursor);
        EXPECT_EQ(many.final_board, one.final_board);
        EXPECT_EQ(many.first_solution, one.first_solution);
    }
}

// Counted alone, one after the other on this thread, the units after the
// first add up to the whole search.
TEST(ParallelSearch, UnitsAddUpToTheWholeSearch) {
    reset_program_state();
    prepare_split_search();
    std::vector<unit_counts> counted;
    walk_split_points(
        7,
        [](const split_point& point, void* context) {
            static_cast<std::vector<unit_counts>*>(context)->push_back(count_unit(point));
        },
        &counted);
    ASSERT_GT(counted.size(), 100000U);
    solutions_file_t file;
    file.stream = std::tmpfile();
    unit_counts at_fold{};
    const search_events events = program_events(file);
    capture_console([&] { at_fold = run_first_unit(7, events); });
    std::fclose(file.stream);
    for (const unit_counts& added : counted) {
        EXPECT_FALSE(at_fold.ends_search);
        at_fold = fold_unit(at_fold, added).at_end;
    }
    EXPECT_TRUE(at_fold.ends_search);
    EXPECT_EQ(at_fold.permutations, 44324893);
    EXPECT_EQ(at_fold.attempted, 141989181);
    EXPECT_EQ(at_fold.succeeded, 16406148);
}

struct fold_case {
    int64_t start;     // permutations at the unit's start
    int64_t settles;   // the unit's settles
    int32_t boards;    // its full boards
    bool ends_search;  // it is the last unit
    bool run_again;
};

// A report can fall at any settle of a unit, its first and its last
// included, but not at the settle that ends the unit before it.
TEST(ParallelSearch, FoldRunsAgainTheUnitsThatPrintAndTheLast) {
    const fold_case cases[] = {
        {999999, 1, 0, false, true},         // the unit's first settle reaches the multiple
        {999999, 0, 0, false, false},        // no settle at all
        {999990, 10, 0, false, true},        // its last settle reaches it
        {999990, 9, 0, false, false},        // one short
        {1000000, 5, 0, false, false},       // the unit before reached it
        {1000000, 999999, 0, false, false},  // up to the last settle before the next
        {1000000, 1000000, 0, false, true},  // the next multiple at the last settle
        {1000001, 2999999, 0, false, true},  // several multiples
        {1234567, 10, 1, false, true},       // a full board
        {1234567, 10, 0, true, true},        // the end of the search
        {44324000, 893, 0, false, false},    // a plain unit late in the search
    };
    for (const fold_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.settles);
        const unit_counts at_start{c.start, 3 * c.start, c.start / 2, 0, false};
        const unit_counts added{c.settles, 7, 5, c.boards, c.ends_search};
        const folded_unit folded = fold_unit(at_start, added);
        EXPECT_EQ(folded.run_again, c.run_again);
        EXPECT_EQ(folded.at_end.permutations, c.start + c.settles);
        EXPECT_EQ(folded.at_end.attempted, 3 * c.start + 7);
        EXPECT_EQ(folded.at_end.succeeded, c.start / 2 + 5);
        EXPECT_EQ(folded.at_end.ends_search, c.ends_search);
    }
}

}  // namespace
