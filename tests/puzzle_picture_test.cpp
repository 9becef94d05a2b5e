// The picture of a filled puzzle box, the list of its placements and the
// progress line of a puzzle run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "report/progress_line.h"
#include "report/puzzle_picture.h"
#include "tests/test_support.h"

namespace {

// A 3x2x2 box with holes, cell x + 3 * (y + 2 * z): one copy of a
// (cells 0, 1, 6) and two touching copies of b (cells 2, 5 and 4, 9, 10).
const cube_pos SIZE{3, 2, 2};
const std::vector<int32_t> ENTRY_OF_CELL{0, 0, 1, -1, 1, 1, 0, -1, -1, 1, 1, -1};
// The copies numbered out of the order of their first cells.
const std::vector<int32_t> COPY_OF_CELL{2, 2, 0, -1, 1, 0, 2, -1, -1, 1, 1, -1};
const std::vector<char> NAMES{'a', 'b'};

TEST(PuzzlePicture, LevelsFromTheTopLayersFromTheBackHolesAsDots) {
    const std::string picture =
        capture_stream([](std::FILE* out) { print_puzzle_picture(out, SIZE, ENTRY_OF_CELL, NAMES); });
    EXPECT_EQ(picture,
              " b b .    . b b  \n"
              " a . .    a a b  \n");
}

TEST(PuzzlePicture, OneLayerBoxEndsEachLineWithTwoBlanks) {
    const std::vector<int32_t> entries{0, 1, 1, 0};
    const std::string picture = capture_stream([&](std::FILE* out) {
        print_puzzle_picture(out, {4, 1, 1}, entries, NAMES);
    });
    EXPECT_EQ(picture, " a b b a  \n");
}

TEST(Placements, CopiesByFirstCellEachWithItsCellsAscending) {
    placement_scratch scratch;
    const std::string line = capture_stream(
        [&](std::FILE* out) { print_placements(out, ENTRY_OF_CELL, COPY_OF_CELL, NAMES, scratch); });
    EXPECT_EQ(line, "Placed a:0,1,6 b:2,5 b:4,9,10\n");
}

TEST(Placements, ScratchKeptFromALargerFillingLeavesNoTrace) {
    placement_scratch scratch;
    capture_stream(
        [&](std::FILE* out) { print_placements(out, ENTRY_OF_CELL, COPY_OF_CELL, NAMES, scratch); });
    // Four cells, two copies of b numbered 1 and 0, the later copy first in the cells.
    const std::vector<int32_t> entries{1, 1, 1, 1};
    const std::vector<int32_t> copies{1, 0, 0, 1};
    const std::string line =
        capture_stream([&](std::FILE* out) { print_placements(out, entries, copies, NAMES, scratch); });
    EXPECT_EQ(line, "Placed b:0,3 b:1,2\n");
}

// What the progress line writes at each step, on a temporary file in place of the terminal.
TEST(ProgressLine, WrittenOnceASecondPaddedOverTheLongerLineAndCleared) {
    const std::string written = capture_stream([](std::FILE* out) {
        progress_line line{out, 5000, 5000, 0};
        update_progress_line(line, 5999, {10, 0, 0.0});  // too early: nothing
        std::fputs("|", out);
        update_progress_line(line, 6000, {123456, 12, 0.125});
        std::fputs("|", out);
        update_progress_line(line, 6500, {200000, 13, 0.25});  // half a second later: nothing
        std::fputs("|", out);
        update_progress_line(line, 7000, {7, 0, 1.0});  // a shorter line
        std::fputs("|", out);
        clear_progress_line(line);
        std::fputs("|", out);
        clear_progress_line(line);  // nothing left to clear
    });
    const std::string first = "nodes 123456, solutions 12, 00:00:01, 12.5% done";
    const std::string second = "nodes 7, solutions 0, 00:00:02, 100.0% done";
    EXPECT_EQ(written, "|\r" + first + "||\r" + second + std::string(first.size() - second.size(), ' ') +
                           "|\r" + std::string(second.size(), ' ') + "\r|");
}

// Before the search: the step and its part, on the same line and the same rule.
TEST(ProgressLine, PreparingLineNamesTheStepAndItsPart) {
    const std::string written = capture_stream([](std::FILE* out) {
        progress_line line{out, 0, 0, 0};
        update_preparing_line(line, 999, {"listing the placements", 0, 60});  // too early: nothing
        std::fputs("|", out);
        update_preparing_line(line, 1000, {"listing the placements", 2, 60});
        std::fputs("|", out);
        update_preparing_line(line, 2000, {"sifting the placements", 0, 1});
        std::fputs("|", out);
        clear_progress_line(line);
    });
    const std::string first = "preparing the search: listing the placements, 3 of 60, 00:00:01";
    const std::string second = "preparing the search: sifting the placements, 00:00:02";
    EXPECT_EQ(written, "|\r" + first + "|\r" + second + std::string(first.size() - second.size(), ' ') +
                           "|\r" + std::string(second.size(), ' ') + "\r");
}

TEST(ProgressLine, FractionOutsideZeroToOneShownWithinIt) {
    struct fraction_case {
        double fraction;
        const char* shown;
    };
    const fraction_case cases[] = {
        {-0.5, "0.0%"}, {1.5, "100.0%"}, {std::nan(""), "0.0%"}, {0.9999, "100.0%"}};
    for (const fraction_case& c : cases) {
        const std::string written = capture_stream([&](std::FILE* out) {
            progress_line line{out, 0, 0, 0};
            update_progress_line(line, 1000, {1, 0, c.fraction});
        });
        EXPECT_NE(written.find(std::string(", ") + c.shown + " done"), std::string::npos)
            << c.fraction << written;
    }
}

}  // namespace
