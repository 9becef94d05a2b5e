// The five-line picture of a filling and the report printed for a new solution.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "builtin/report/picture.h"
#include "builtin/run_state/board_state.h"
#include "builtin/run_state/run_stats.h"
#include "builtin/run_state/search_state.h"
#include "report/run_clock.h"
#include "tests/test_support.h"

namespace {

std::string example_picture() {
    std::string text;
    for (const char* line : EXAMPLE_LINES) text += std::string(line) + "\n";
    return text;
}

int32_t cell_at(int32_t x, int32_t y, int32_t z) { return board[static_cast<size_t>(cell_index(x, y, z))]; }

// Gives each test the example filling on a freshly reset program state. The board, run_stats and
// time_marks are globals that tests change, so without the reset one test's values could reach the
// next.
class PictureTest : public testing::Test {
  protected:
    // The example filling on the board: each character back to its piece number.
    void SetUp() override {
        reset_program_state();
        // Checked before the filling is written: a failed ASSERT leaves SetUp, and gtest then
        // skips the test body.
        for (const char* line : EXAMPLE_LINES) ASSERT_EQ(std::strlen(line), 64U);
        write_example_filling(board);
    }
};

TEST_F(PictureTest, FixtureHoldsTheExampleFilling) {
    // Its top line: x = 1 to 5 of y = 5, z = 5 hold 8, 3, 3, 6, 6; of z = 1, 16 and four 9s.
    constexpr std::array<int32_t, 5> top_left{8, 3, 3, 6, 6};
    // Cell codes count from 0 and are shown one higher: 8 appears as 9, and the 16 and 9 of this
    // row as H and A.
    constexpr std::array<int32_t, 5> top_right{16, 9, 9, 9, 9};
    for (int32_t x = 1; x <= 5; ++x) {
        EXPECT_EQ(cell_at(x, 5, 5), top_left[static_cast<size_t>(x - 1)]);
        EXPECT_EQ(cell_at(x, 5, 1), top_right[static_cast<size_t>(x - 1)]);
    }
    EXPECT_EQ(cell_at(1, 1, 1), 11);  // bottom line, last block, first cell: C
}

struct charset_case {
    int32_t code;
    char shown;
};

// Digits end at code 8 and letters begin at 9, so both sides of that step are listed. From 9 on
// the letter is 'A' + code - 9: 15 gives 'A' + 6, which is G.
constexpr std::array<charset_case, 8> charset_cases{{
    {CELL_EMPTY, ' '},
    {CELL_WALL, ' '},
    {0, '1'},
    {8, '9'},
    {9, 'A'},
    {15, 'G'},
    {16, 'H'},
    {5, '6'},
}};

TEST_F(PictureTest, CellCodesShowAsOneCharacter) {
    for (const charset_case& c : charset_cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(picture_char(c.code), c.shown);
    }
    // The letters after H have no cell code to show.
    for (int32_t code = CELL_EMPTY; code <= 16; ++code) {
        // strchr also finds the string's terminating zero, so a code shown as a zero character
        // would fail here too.
        EXPECT_EQ(std::strchr("IJK", picture_char(code)), nullptr) << code;
    }
}

TEST_F(PictureTest, PictureMatchesTheExampleByteForByte) {
    const std::string to_stream =
        capture_stream([](std::FILE* out) { print_solution_picture(out, picture_header::none); });
    EXPECT_EQ(to_stream, example_picture());
    // A null stream sends the picture to the console, which must receive the same bytes.
    const std::string to_console =
        capture_console([] { print_solution_picture(nullptr, picture_header::none); });
    EXPECT_EQ(to_console, example_picture());

    // Five lines of 64 characters; the board is drawn, not changed.
    size_t start = 0;
    for (int32_t line = 0; line < 5; ++line) {
        const size_t end = to_stream.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(end - start, 64U) << "line " << line;
        start = end + 1;
    }
    // start now lies just past the fifth newline, so equality means that nothing follows it: 5 *
    // 65 = 325 characters.
    EXPECT_EQ(start, to_stream.size());
    // Every piece is shown, 1 to 9 and A to H, and nothing after H.
    for (const char c : std::string("123456789ABCDEFGH"))
        EXPECT_NE(to_stream.find(c), std::string::npos) << c;
    for (const char c : std::string("IJK0")) EXPECT_EQ(to_stream.find(c), std::string::npos) << c;
}

TEST_F(PictureTest, EmptyBoardDrawsOnlyBlanks) {
    // Replaces the filling from SetUp. The blank lines keep their full width of 64; trailing
    // blanks are not cut.
    init_board();
    const std::string line(64, ' ');
    EXPECT_EQ(capture_stream([](std::FILE* out) { print_solution_picture(out, picture_header::none); }),
              line + "\n" + line + "\n" + line + "\n" + line + "\n" + line + "\n");
}

struct header_case {
    picture_header header;
    int32_t solutions;
    const char* first_line;
};

constexpr std::array<header_case, 3> header_cases{{
    {picture_header::none, 1, ""},
    {picture_header::solution_line, 1, "Solution 1\n"},
    {picture_header::solution_line, 12345, "Solution 12345\n"},
}};

TEST_F(PictureTest, HeaderOnlyWhenAskedWithTheSolutionsCount) {
    for (const header_case& c : header_cases) {
        SCOPED_TRACE(testing::Message()
                     << "header " << static_cast<int>(c.header) << ", solutions " << c.solutions);
        // The header takes its number from this global, not from an argument.
        run_stats.solutions = c.solutions;
        EXPECT_EQ(capture_stream([&](std::FILE* out) { print_solution_picture(out, c.header); }),
                  std::string(c.first_line) + example_picture());
        EXPECT_EQ(capture_console([&] { print_solution_picture(nullptr, c.header); }),
                  std::string(c.first_line) + example_picture());
    }
}

TEST_F(PictureTest, PictureReadsNoClock) {
    // The clock says 4321 while now_ms holds 11, so a reading stored by the picture would show.
    // The zeros expected below rest on the reset in SetUp.
    set_fixed_clock(4321);
    time_marks.now_ms = 11;
    capture_stream([](std::FILE* out) { print_solution_picture(out, picture_header::solution_line); });
    capture_console([] { print_solution_picture(nullptr, picture_header::none); });
    EXPECT_EQ(time_marks.last_solution_ms, 0) << "the driver notes the solution's time";
    EXPECT_EQ(time_marks.now_ms, 11) << "the picture alone takes no report reading";
    EXPECT_EQ(time_marks.rate_sample_ms, 0) << "nor an interval sample";
}

// A report's state: the search 1 h 1 min 1 s in, the previous rate sample 4 s back.
void set_report_state() {
    // Pieces and orientations count from 0 here and are printed one higher with two digits: 5
    // becomes 06, 16 becomes 17.
    piece_order = {5, 4, 3, 2, 11, 16, 10, 0, 1, 6, 7, 8, 9, 12, 13, 14, 15};
    orientation_choice = {2, 0, 1, 0, 5, 0, 3, 1, 2, 0, 1, 4, 5, 0, 0, 0, 0};
    run_stats.permutations = 4000001;
    // Both tile counts exceed a signed 32-bit integer, so a narrower type or format would change
    // the printed text.
    run_stats.tiles_attempted = 9876543210;
    run_stats.tiles_succeeded = 3000000000;
    run_stats.solutions = 1;
    run_stats.duplicates = 2;
    // Run time: 3661500 - 500 = 3661000 ms, or 01:01:01. Rate: 4000001 - 1 = 4000000 permutations
    // in 3661500 - 3657500 = 4000 ms, or 1000000 a second.
    time_marks.search_start_ms = 500;
    time_marks.rate_sample_ms = 3657500;
    time_marks.rate_sample_permutations = 1;
    set_fixed_clock(3661500);
}

std::string expected_report() {
    return example_picture() +
           "Permutation: 06 05 04 03 12 17 11 01 02 07 08 09 10 13 14 15 16 \n"
           "Orientation: 03 01 02 01 06 01 04 02 03 01 02 05 06 01 01 01 01 \n"
           "permutations = 4000001, tiles attempted = 9876543210, tiles succeeded = 3000000000, solutions = "
           "1, "
           "duplicates = 2\n"
           "Total run time = 01:01:01, permutation rate = 1000000 / second\n\n";
}

TEST_F(PictureTest, ReportTextIsByteExact) {
    set_report_state();
    EXPECT_EQ(capture_stream([](std::FILE* out) { print_solution_report(out); }), expected_report());
    EXPECT_EQ(time_marks.now_ms, 3661500);
    EXPECT_EQ(time_marks.last_solution_ms, 0) << "the report notes no solution time";
    // The report moves the rate sample to its own time and count, from which the next report
    // measures.
    EXPECT_EQ(time_marks.rate_sample_ms, 3661500);
    EXPECT_EQ(time_marks.rate_sample_permutations, 4000001);

    // Set again because the first report moved the rate sample to the fixed clock's time; a second
    // report from there would span 0 ms.
    set_report_state();
    EXPECT_EQ(capture_console([] { print_solution_report(nullptr); }), expected_report());
}

TEST_F(PictureTest, ASecondReportMeasuresItsRateFromTheFirst) {
    set_report_state();
    capture_stream([](std::FILE* out) { print_solution_report(out); });
    run_stats.permutations += 250;
    // 250 permutations in 250 ms give 1000 a second. The run time is now 3661250 ms; the fraction
    // of a second is dropped, so it still shows 01:01:01.
    set_fixed_clock(3661750);  // a quarter of a second later
    const std::string second = capture_stream([](std::FILE* out) { print_solution_report(out); });
    const std::string last_line = "Total run time = 01:01:01, permutation rate = 1000 / second\n\n";
    // With a shorter text the subtraction below would wrap around and substr would throw.
    ASSERT_GE(second.size(), last_line.size());
    EXPECT_EQ(second.substr(second.size() - last_line.size()), last_line);
}

}  // namespace
