/*
 * Puts the program's global state back to a known start, runs an action or a whole search on it
 * and collects what comes out as plain values. run_with ties the helpers together: it resets,
 * captures the console, reads back the solutions file and copies the global tables, so that two
 * runs in one process can be compared afterwards by expect_same_outcome. Clock figures are masked
 * before texts are compared, since they differ from run to run. The state is shared and unguarded,
 * so runs must follow one another.
 */
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string_view>

#include "app/driver.h"
#include "builtin/dedupe/solution_store.h"
#include "builtin/pieces/catalogue.h"
#include "builtin/pieces/orientations.h"
#include "builtin/report/picture.h"
#include "builtin/run_state/board_state.h"
#include "builtin/run_state/run_stats.h"
#include "builtin/run_state/search_state.h"
#include "report/run_clock.h"

namespace {

// The clock is installed as a plain function that carries no data, so its reading is kept here.
int fixed_reading = 0;
int32_t read_fixed_clock() { return fixed_reading; }

}  // namespace

void build_orientation_table() {
    init_solver_tables();
    for (int32_t e = 0; e < PIECE_COUNT; ++e) generate_orientations(e);
}

void write_example_filling(board_cells& cells) {
    for (int32_t line = 0; line < 5; ++line) {
        for (int32_t z = 5; z >= 1; --z) {
            for (int32_t x = 1; x <= 5; ++x) {
                // Each z block is 13 characters wide and each cell takes two, the character
                // second. For z = 5, x = 1 the column is 1; for z = 1, x = 5 it is 52 + 9 = 61.
                const char c = EXAMPLE_LINES[static_cast<size_t>(line)][13 * (5 - z) + 2 * x - 1];
                const char* at = std::strchr(picture_charset + PICTURE_CHARSET_OFFSET, c);
                // A failed assertion returns from this function only: the caller goes on with the
                // cells partly written.
                ASSERT_NE(at, nullptr) << c;
                cells[static_cast<size_t>(cell_index(x, 5 - line, z))] =
                    static_cast<int32_t>(at - picture_charset) - PICTURE_CHARSET_OFFSET;
            }
        }
    }
}

void reset_program_state() {
    // A run reserves the store when it begins; so does every test's fresh state.
    if (!reserve_solution_store()) ADD_FAILURE() << "no memory for the solution store";
    run_stats = run_stats_t{};
    time_marks = time_marks_t{};
    // This drops any fixed clock, so a test must call set_fixed_clock after the reset, not before.
    set_run_clock(nullptr);
    build_orientation_table();
    init_board();
    scan_cursor = {0, 0, 0};
}

std::string capture_console(const std::function<void()>& action) {
    // Flushed first so that text still buffered from earlier does not land in the capture. Only
    // one capture can be active at a time, so the action must not start another.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    action();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

std::string capture_stream(const std::function<void(std::FILE*)>& action) {
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    // The action must leave the stream open, because it is rewound and read here afterwards.
    action(stream);
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    // Kept as an int until after the comparison, so that a byte of 255 is not mistaken for EOF.
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) text.push_back(static_cast<char>(c));
    std::fclose(stream);
    return text;
}

void set_fixed_clock(int reading) {
    fixed_reading = reading;
    set_run_clock(read_fixed_clock);
}

std::string without_timings(const std::string& text) {
    std::string masked;
    for (size_t i = 0; i < text.size(); ++i) {
        masked.push_back(text[i]);
        for (const char* label : {"run time = ", "solution = ", "rate = "}) {
            const std::string_view tag(label);
            // Tests whether the text copied so far ends in the label. If so, the digits and colons
            // that follow are skipped and one # stands for them: "rate = 5000," becomes "rate =
            // #,".
            if (masked.size() < tag.size() ||
                masked.compare(masked.size() - tag.size(), tag.size(), tag) != 0)
                continue;
            while (i + 1 < text.size() &&
                   (std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == ':'))
                ++i;
            masked.push_back('#');
        }
    }
    return masked;
}

search_outcome run_with(const std::function<void(const search_events&)>& search) {
    reset_program_state();
    // The reset does not clear the anchors itself, and they are part of the compared outcome, so
    // an earlier run's values must not remain.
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
    // Copied by value before the next run resets these globals.
    outcome.stats = run_stats;
    outcome.order = piece_order;
    outcome.choices = orientation_choice;
    outcome.anchors = anchor_positions;
    outcome.cursor = scan_cursor;
    outcome.final_board = board;
    outcome.first_solution = solution_store()[0];
    return outcome;
}

void expect_same_outcome(const search_outcome& actual, const search_outcome& expected) {
    EXPECT_EQ(without_timings(actual.console), without_timings(expected.console));
    EXPECT_EQ(without_timings(actual.file), without_timings(expected.file));
    // Compared counter by counter, so a failure names the one that differs; a counter added to the
    // stats needs its own line here.
    EXPECT_EQ(actual.stats.permutations, expected.stats.permutations);
    EXPECT_EQ(actual.stats.tiles_attempted, expected.stats.tiles_attempted);
    EXPECT_EQ(actual.stats.tiles_succeeded, expected.stats.tiles_succeeded);
    EXPECT_EQ(actual.stats.solutions, expected.stats.solutions);
    EXPECT_EQ(actual.stats.duplicates, expected.stats.duplicates);
    EXPECT_EQ(actual.order, expected.order);
    EXPECT_EQ(actual.choices, expected.choices);
    EXPECT_EQ(actual.anchors, expected.anchors);
    EXPECT_EQ(actual.cursor, expected.cursor);
    EXPECT_EQ(actual.final_board, expected.final_board);
    EXPECT_EQ(actual.first_solution, expected.first_solution);
}
