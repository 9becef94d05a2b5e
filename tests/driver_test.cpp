// The driver's handling of a full board: what it prints, what it appends and
// the time it notes.
#include <gtest/gtest.h>

#include <string>

#include "app/driver.h"
#include "builtin/dedupe/duplicates.h"
#include "builtin/run_state/board_state.h"
#include "builtin/run_state/run_stats.h"
#include "tests/test_support.h"

namespace {

// Runs the driver's full-board step on the example filling, with a temporary solutions file and a
// fixed clock, then checks console text, file text, counters and the noted time. Each test starts
// by resetting the program state, since board, run_stats and time_marks are globals that earlier
// tests change.
class DriverTest : public testing::Test {
  protected:
    void SetUp() override {
        reset_program_state();
        write_example_filling(board);
        file_.stream = std::tmpfile();
        ASSERT_NE(file_.stream, nullptr);
    }
    void TearDown() override { std::fclose(file_.stream); }

    std::string file_text() {
        return capture_stream([&](std::FILE* out) {
            // Rewinding flushes pending writes and permits the switch to reading; reading through
            // to EOF leaves the position at the end, where the next append belongs.
            std::rewind(file_.stream);
            for (int c = std::fgetc(file_.stream); c != EOF; c = std::fgetc(file_.stream)) std::fputc(c, out);
        });
    }

    solutions_file_t file_;
};

TEST_F(DriverTest, NewSolutionNotesItsTimeFromTheClock) {
    set_fixed_clock(4321);
    const std::string console = capture_console([&] { announce_full_board(file_); });
    EXPECT_EQ(run_stats.solutions, 1);
    EXPECT_EQ(time_marks.last_solution_ms, 4321);
    // With start position 0, rfind can match only at index 0, so this is a prefix test.
    EXPECT_EQ(console.rfind("\nSolution 1\n", 0), 0U) << console;
    EXPECT_EQ(file_text().rfind("Solution 1\n", 0), 0U);
}

TEST_F(DriverTest, DuplicateKeepsTheLastSolutionTime) {
    set_fixed_clock(4321);
    capture_console([&] { announce_full_board(file_); });
    const std::string record = file_text();
    rotate_board(2);
    // Differs from the first time, so a duplicate that overwrote last_solution_ms would show 9876
    // instead of 4321.
    set_fixed_clock(9876);
    EXPECT_EQ(capture_console([&] { announce_full_board(file_); }),
              "Discarded duplicate rotated/piece-exchanged solution 1\n");
    EXPECT_EQ(run_stats.duplicates, 1);
    EXPECT_EQ(time_marks.last_solution_ms, 4321);
    EXPECT_EQ(file_text(), record) << "a duplicate appends nothing";
}

TEST_F(DriverTest, ProgramEventsPrintTheProgressReportAndAnnounceTheBoard) {
    const search_events events = program_events(file_);
    EXPECT_EQ(events.context, &file_);
    const std::string report = capture_console([&] { events.progress_checkpoint(events.context); });
    EXPECT_EQ(report.rfind("permutation: ", 0), 0U) << report;
    // Fixed only after the progress report, so the 77 checked below must have been read during the
    // full_board callback.
    set_fixed_clock(77);
    capture_console([&] { events.full_board(events.context); });
    EXPECT_EQ(run_stats.solutions, 1);
    EXPECT_EQ(time_marks.last_solution_ms, 77);
}

}  // namespace
