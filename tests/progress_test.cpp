// The progress report: its text byte for byte, and the readings it takes.
#include <gtest/gtest.h>

#include <cstdio>

#include "builtin/report/progress.h"
#include "builtin/run_state/run_stats.h"
#include "builtin/run_state/search_state.h"
#include "report/run_clock.h"
#include "tests/test_support.h"

namespace {

class ProgressReportTest : public testing::Test {
  protected:
    void SetUp() override { reset_program_state(); }
};

// The state that the progress report is checked against.
void set_report_state() {
    piece_order = {5, 4, 3, 2, 11, 16, 10, 0, 1, 6, 7, 8, 9, 12, 13, 14, 15};
    orientation_choice = {2, 0, 1, 0, 5, 0, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    run_stats.permutations = 1000000;
    run_stats.tiles_attempted = 5000000000;  // beyond 32 bits
    run_stats.tiles_succeeded = 123456789;
    run_stats.solutions = 1;
    run_stats.duplicates = 3;
    time_marks.search_start_ms = 1000;
    time_marks.rate_sample_ms = 3722000;  // two seconds before the clock's reading
    time_marks.rate_sample_permutations = 0;
    set_fixed_clock(3724000);  // 3,723 s into the search: 1 h 2 min 3 s
}

const char* const REPORT_TEXT =
    "permutation: 06 05 04 03 12 17 11 01 02 07 08 09 10 13 14 15 16 \n"
    "orientation: 03 01 02 01 06 01 04 00 00 00 00 00 00 00 00 00 00 \n"
    "permutations = 1000000, tiles attempted = 5000000000, tiles succeeded = 123456789, solutions = 1, "
    "duplicates = 3\n"
    "Total run time = 01:02:03, permutation rate = 500000 / second\n";

TEST_F(ProgressReportTest, TextIsByteExact) {
    set_report_state();
    EXPECT_EQ(capture_stream([](std::FILE* out) { print_progress_report(out); }), REPORT_TEXT);
    // The report stores its reading and moves the interval sample on.
    EXPECT_EQ(time_marks.now_ms, 3724000);
    EXPECT_EQ(time_marks.rate_sample_ms, 3724000);
    EXPECT_EQ(time_marks.rate_sample_permutations, 1000000);

    set_report_state();
    EXPECT_EQ(capture_console([] { print_progress_report(); }), REPORT_TEXT)
        << "a null stream is the console";
}

}  // namespace
