// Stepping the piece order, and when a step prints the progress report.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "builtin/report/progress.h"
#include "builtin/run_state/run_stats.h"
#include "builtin/run_state/search_state.h"
#include "geometry/index.h"
#include "tests/reference/piece_order.h"
#include "tests/test_support.h"

namespace {

using order = std::array<int32_t, DEPTH_COUNT>;

// Each class stands in descending order: 5 to 0, 11 to 6, 16 to 12. From depth 12 on no larger
// number lies deeper, so an advance there finds nothing.
constexpr order INITIAL{5, 4, 3, 2, 1, 0, 11, 10, 9, 8, 7, 6, 16, 15, 14, 13, 12};
// The order that the "advance 4" row arrives at. Piece 11 is used up at depth 4, so the largest
// number of its class left for depth 5 is 10.
constexpr order CLASS_TWICE_START{5, 4, 3, 2, 11, 0, 1, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16};
// The order in which the "class twice" rows end. Depth 6 holds 0 while 1 lies deeper, and 2 to 5
// are all placed before it, so the class skip can reach no further than 1.
constexpr order RENUMBER_START{5, 4, 3, 2, 11, 16, 0, 1, 6, 7, 8, 9, 10, 12, 13, 14, 15};

enum class operation { advance, settle };

// The events of a search as the program handles a checkpoint: the progress
// report on the console. Stepping the order never fills the board.
void report_progress(void* /*context*/) { print_progress_report(); }
void no_full_board(void* /*context*/) { ADD_FAILURE() << "a step of the order handed on a full board"; }
// The entries go by position, so the progress handler must come first. The null context is fine
// because both handlers ignore it.
constexpr search_events REPORTING_EVENTS = {report_progress, no_full_board, nullptr};

// A step either starts from its own order and counter or, when `chained`, goes
// on from where the row above left them.
struct step_case {
    const char* name;
    bool chained;
    // In a chained row `start` and `start_counter` are never read; they are filled with zeros only
    // to complete the row.
    order start;
    int64_t start_counter;
    operation op;
    int32_t depth;
    order expected;
    int32_t result;  // of advance_piece_order; settle has none
    int64_t expected_counter;
};

// The order of the rows matters: a chained row needs the one above it to have run. The count of 22
// must match too, since with fewer rows the rest would be zero-filled cases without a name. Trace
// of "advance 5": depth 5 holds 0, and the smallest larger number deeper is 6, at depth 11. They
// trade places, settling finds 11 at depth 6 within the class and takes it, and the rest is sorted
// to 0, 6, 7 and so on, while the counter goes from 1 to 2.
constexpr std::array<step_case, 22> step_cases{{
    {.name = "advance at the last depth",
     .chained = false,
     .start = INITIAL,
     .start_counter = 1,
     .op = operation::advance,
     .depth = 16,
     .expected = INITIAL,
     .result = 0,
     .expected_counter = 1},
    {.name = "advance among descending unit cubes (12)",
     .chained = false,
     .start = INITIAL,
     .start_counter = 1,
     .op = operation::advance,
     .depth = 12,
     .expected = INITIAL,
     .result = 0,
     .expected_counter = 1},
    {.name = "advance among descending unit cubes (13)",
     .chained = false,
     .start = INITIAL,
     .start_counter = 1,
     .op = operation::advance,
     .depth = 13,
     .expected = INITIAL,
     .result = 0,
     .expected_counter = 1},
    {.name = "advance among descending unit cubes (14)",
     .chained = false,
     .start = INITIAL,
     .start_counter = 1,
     .op = operation::advance,
     .depth = 14,
     .expected = INITIAL,
     .result = 0,
     .expected_counter = 1},
    {.name = "advance among descending unit cubes (15)",
     .chained = false,
     .start = INITIAL,
     .start_counter = 1,
     .op = operation::advance,
     .depth = 15,
     .expected = INITIAL,
     .result = 0,
     .expected_counter = 1},
    {.name = "advance 5: 0 to 6, skipped to 11",
     .chained = false,
     .start = INITIAL,
     .start_counter = 1,
     .op = operation::advance,
     .depth = 5,
     .expected = {5, 4, 3, 2, 1, 11, 0, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16},
     .result = 1,
     .expected_counter = 2},
    {.name = "advance 4",
     .chained = false,
     .start = INITIAL,
     .start_counter = 1,
     .op = operation::advance,
     .depth = 4,
     .expected = {5, 4, 3, 2, 11, 0, 1, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16},
     .result = 1,
     .expected_counter = 2},
    {.name = "advance 0, first",
     .chained = false,
     .start = INITIAL,
     .start_counter = 1,
     .op = operation::advance,
     .depth = 0,
     .expected = {11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16},
     .result = 1,
     .expected_counter = 2},
    {.name = "advance 0, second",
     .chained = true,
     .start = {},
     .start_counter = 0,
     .op = operation::advance,
     .depth = 0,
     .expected = {16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
     .result = 1,
     .expected_counter = 3},
    {.name = "advance 0, third: the search is over",
     .chained = true,
     .start = {},
     .start_counter = 0,
     .op = operation::advance,
     .depth = 0,
     .expected = {16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
     .result = 0,
     .expected_counter = 3},
    {.name = "settle 5: no class member deeper",
     .chained = false,
     .start = INITIAL,
     .start_counter = 1,
     .op = operation::settle,
     .depth = 5,
     .expected = {5, 4, 3, 2, 1, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
     .result = 0,
     .expected_counter = 2},
    {.name = "then settle 0: 5 has no bound",
     .chained = true,
     .start = {},
     .start_counter = 0,
     .op = operation::settle,
     .depth = 0,
     .expected = {5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
     .result = 0,
     .expected_counter = 3},
    {.name = "settle 15 changes no entry but counts",
     .chained = false,
     .start = INITIAL,
     .start_counter = 1,
     .op = operation::settle,
     .depth = 15,
     .expected = INITIAL,
     .result = 0,
     .expected_counter = 2},
    {.name = "class twice: piece 1 after piece 0",
     .chained = false,
     .start = CLASS_TWICE_START,
     .start_counter = 1,
     .op = operation::advance,
     .depth = 5,
     .expected = {5, 4, 3, 2, 11, 1, 0, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16},
     .result = 1,
     .expected_counter = 2},
    {.name = "class twice: 6 taken up to 10",
     .chained = true,
     .start = {},
     .start_counter = 0,
     .op = operation::advance,
     .depth = 5,
     .expected = {5, 4, 3, 2, 11, 10, 0, 1, 6, 7, 8, 9, 12, 13, 14, 15, 16},
     .result = 1,
     .expected_counter = 3},
    {.name = "class twice: on to the unit cubes",
     .chained = true,
     .start = {},
     .start_counter = 0,
     .op = operation::advance,
     .depth = 5,
     .expected = {5, 4, 3, 2, 11, 16, 0, 1, 6, 7, 8, 9, 10, 12, 13, 14, 15},
     .result = 1,
     .expected_counter = 4},
    {.name = "class twice: depth exhausted",
     .chained = true,
     .start = {},
     .start_counter = 0,
     .op = operation::advance,
     .depth = 5,
     .expected = {5, 4, 3, 2, 11, 16, 0, 1, 6, 7, 8, 9, 10, 12, 13, 14, 15},
     .result = 0,
     .expected_counter = 4},
    {.name = "backtracking settle renumbers 0 as 1",
     .chained = false,
     .start = RENUMBER_START,
     .start_counter = 1,
     .op = operation::settle,
     .depth = 6,
     .expected = {5, 4, 3, 2, 11, 16, 1, 0, 6, 7, 8, 9, 10, 12, 13, 14, 15},
     .result = 0,
     .expected_counter = 2},
    {.name = "then advance goes straight on to class 6",
     .chained = true,
     .start = {},
     .start_counter = 0,
     .op = operation::advance,
     .depth = 6,
     .expected = {5, 4, 3, 2, 11, 16, 10, 0, 1, 6, 7, 8, 9, 12, 13, 14, 15},
     .result = 1,
     .expected_counter = 3},
    // The skip takes the largest deeper member, not the first one met.
    {.name = "unit-cube skip to the largest deeper member",
     .chained = false,
     .start = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 16, 12, 15},
     .start_counter = 1,
     .op = operation::settle,
     .depth = 12,
     .expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 12, 13, 14, 15},
     .result = 0,
     .expected_counter = 2},
    // The counter is 64-bit: it carries past 32 bits.
    {.name = "settle past 2^32",
     .chained = false,
     .start = INITIAL,
     .start_counter = 4294967295,
     .op = operation::settle,
     .depth = 15,
     .expected = INITIAL,
     .result = 0,
     .expected_counter = 4294967296},
    {.name = "advance past 2^32",
     .chained = false,
     .start = INITIAL,
     .start_counter = 4294967295,
     .op = operation::advance,
     .depth = 11,
     .expected = {5, 4, 3, 2, 1, 0, 11, 10, 9, 8, 7, 16, 6, 12, 13, 14, 15},
     .result = 1,
     .expected_counter = 4294967296},
}};

// The order and the counters are globals that the tests write to, so every test starts from a
// reset. The reset leaves the order at INITIAL and the permutation count at 1, which the walk
// through depth 3 relies on.
class PieceOrderTest : public testing::Test {
  protected:
    void SetUp() override { reset_program_state(); }
};

// Ties the literal used by the step table to the state that a reset really produces.
TEST_F(PieceOrderTest, InitialOrderIsTheCatalogueOrder) { EXPECT_EQ(piece_order, INITIAL); }

TEST_F(PieceOrderTest, SteppingExamples) {
    for (const step_case& c : step_cases) {
        SCOPED_TRACE(c.name);
        // A row that is not chained seeds both globals; a chained one takes them as they are, so a
        // wrong step can make the chained rows after it fail as well.
        if (!c.chained) {
            piece_order = c.start;
            run_stats.permutations = c.start_counter;
        }
        // None of these counts is a multiple of 1,000,000, so nothing may print.
        int32_t result = -1;
        // The step runs inside the capture, and its result comes out through the reference to
        // `result`.
        const std::string printed = capture_console([&] {
            if (c.op == operation::advance) {
                result = advance_piece_order(c.depth, REPORTING_EVENTS);
            } else {
                settle_piece_order(c.depth);
            }
        });
        // After a settle `result` is still -1, as there is no return value to compare.
        if (c.op == operation::advance) {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(piece_order, c.expected);
        // Holds for refused advances too: a step that returns 0 must leave the counter where it
        // was.
        EXPECT_EQ(run_stats.permutations, c.expected_counter);
        EXPECT_EQ(printed, "");
    }
}

// From the reset order, depth 3 goes from 2 to 11 to 16 and is exhausted. Settling depth 2 sorts
// the deeper depths, which puts 0 at depth 3, and each later round then goes through 2, 11 and 16.
// That makes 2 + 3 + 3 = 8 steps.
TEST_F(PieceOrderTest, StepsOnlyExchangeSoTheOrderStaysAPermutation) {
    // Walk depth 3 through every piece it can take, settling depth 2 between.
    int32_t steps = 0;
    for (int32_t round = 0; round < 3; ++round) {
        while (advance_piece_order(3, REPORTING_EVENTS) == 1) {
            ++steps;
            // There are as many entries as possible numbers, so numbers in range without a repeat
            // must be a full permutation.
            std::array<bool, DEPTH_COUNT> seen{};
            for (int32_t piece : piece_order) {
                // The range checks come first and end the test on failure, because the number is
                // then used as an index into `seen`.
                ASSERT_GE(piece, 0);
                ASSERT_LT(piece, DEPTH_COUNT);
                ASSERT_FALSE(at(seen, piece)) << "piece " << piece << " twice";
                at(seen, piece) = true;
            }
        }
        // Without this settle, depth 3 would stay exhausted and the later rounds would take no
        // step.
        settle_piece_order(2);
    }
    // Keeps the test from passing when the loop body never ran.
    EXPECT_GT(steps, 0);
    // The 1 is the count after a reset and the 3 are the settles of depth 2. The refused advance
    // that ends each round adds nothing.
    EXPECT_EQ(run_stats.permutations, 1 + steps + 3);
}

// `start_counter` is one below the count the row reaches, since both operations add exactly one.
struct report_case {
    const char* name;
    operation op;
    int64_t start_counter;
    bool printed;
};

// The silent advances land one above and one below a multiple, so only an exact hit may report.
// The settles do land on a multiple and must still print nothing, because the checkpoint belongs
// to the advance.
constexpr std::array<report_case, 6> report_cases{{
    {"advance reaching 1,000,000 reports", operation::advance, 999999, true},
    {"advance reaching 2,000,000 reports", operation::advance, 1999999, true},
    {"advance reaching 1,000,001 is silent", operation::advance, 1000000, false},
    {"advance reaching 999,999 is silent", operation::advance, 999998, false},
    {"settle reaching 1,000,000 is silent", operation::settle, 999999, false},
    {"settle reaching 3,000,000 is silent", operation::settle, 2999999, false},
}};

TEST_F(PieceOrderTest, ReportPrintedOnlyWhenAnAdvanceReachesAMillion) {
    for (const report_case& c : report_cases) {
        SCOPED_TRACE(c.name);
        // The fixture resets only once per test, so each row has to clear what the one before it
        // left.
        reset_program_state();
        // The fixed clock makes the report's times exact: 61500 - 500 is 61000 ms, printed as
        // 00:01:01.
        set_fixed_clock(61500);
        time_marks.search_start_ms = 500;  // 61 s of search
        time_marks.rate_sample_ms = 60500;
        // The step raises the counter before the report is printed, hence the + 1. The report then
        // sees 4000 permutations since the sample, over 61500 - 60500 = 1000 ms, which is the 4000
        // per second expected below.
        time_marks.rate_sample_permutations = c.start_counter + 1 - 4000;
        run_stats.permutations = c.start_counter;
        run_stats.tiles_attempted = 77;
        run_stats.tiles_succeeded = 42;
        // Depth 13 holds 12 with 13, 14 and 15 deeper, so an advance has somewhere to go. It takes
        // 13, settling trades that for 15 because 16 is already at depth 12, and the rest becomes
        // 12, 13, 14. The report adds one to each number and shows 16 13 14 15.
        piece_order = {5, 4, 3, 2, 1, 0, 11, 10, 9, 8, 7, 6, 16, 12, 13, 14, 15};
        // The choices are printed plus one as well, so the -1 at the last four depths comes out as
        // 00.
        orientation_choice = {0, 1, 2, 0, 1, 2, 3, 4, 5, 0, 1, 2, 0, -1, -1, -1, -1};
        const std::string printed = capture_console([&] {
            if (c.op == operation::advance) {
                EXPECT_EQ(advance_piece_order(13, REPORTING_EVENTS), 1);
            } else {
                settle_piece_order(13);
            }
        });
        // Checked before the silent rows leave the loop, so they too prove that their step was
        // counted.
        EXPECT_EQ(run_stats.permutations, c.start_counter + 1);
        if (!c.printed) {
            EXPECT_EQ(printed, "");
            continue;
        }
        // The report shows the order after the step; depths 13 to 16 print 00.
        const std::string expected =
            "permutation: 06 05 04 03 02 01 12 11 10 09 08 07 17 16 13 14 15 \n"
            "orientation: 01 02 03 01 02 03 04 05 06 01 02 03 01 00 00 00 00 \n"
            "permutations = " +
            std::to_string(c.start_counter + 1) +
            ", tiles attempted = 77, tiles succeeded = 42, solutions = 0, duplicates = 0\n"
            "Total run time = 00:01:01, permutation rate = 4000 / second\n";
        // Compares the whole text, including the blank that ends each of the first two lines.
        EXPECT_EQ(printed, expected);
    }
}

}  // namespace
