/*
 * Checks the piece catalogue against expectations written out by hand: the printed listing, the 17
 * records behind it and the ranges of piece numbers that share a shape. The tests read the same
 * global piece_catalogue, and one of them runs build_orientation_table first and then compares
 * each entry with its initial value. Pieces 0 to 5 have 12 cubes, 6 to 11 have 8 and 12 to 16 have
 * one, while the catalogue stores each of these classes in descending order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <tuple>

#include "builtin/pieces/catalogue.h"
#include "tests/test_support.h"

namespace {

// Builds the listing from three shape groups without reading the catalogue, so a wrong entry
// cannot alter the expected text too. Numbers count down within a group and are one above the
// piece numbers: entry 0 is piece 5 and prints as 6.
std::string expected_listing() {
    struct group {
        int first_number;
        int count;
        int cubes;
        const char* label;
    };
    const group groups[] = {{6, 6, 12, "2x2x3"}, {12, 6, 8, "2x1x4"}, {17, 5, 1, "1x1x1"}};
    std::string text;
    for (const group& g : groups) {
        for (int i = 0; i < g.count; ++i) {
            const int number = g.first_number - i;
            // Numbers below 10 get an extra space, which keeps the columns aligned.
            text += "Piece " + std::string(number < 10 ? " " : "") + std::to_string(number) + " has " +
                    std::to_string(g.cubes) + " cubes, labeled " + g.label + "\n";
        }
    }
    // With the newline of the last row this makes three at the end.
    return text + "\n\n";
}

TEST(PieceCatalogue, ListingToStreamAndConsoleIsByteExact) {
    const std::string to_stream = capture_stream([](std::FILE* out) { print_piece_list(out); });
    const std::string to_console = capture_console([] { print_piece_list(); });
    // A null stream must print to the console, just as the call without an argument does.
    const std::string to_null = capture_console([] { print_piece_list(nullptr); });
    EXPECT_EQ(to_stream, expected_listing());
    EXPECT_EQ(to_console, to_stream);
    EXPECT_EQ(to_null, to_stream);
    EXPECT_EQ(to_stream.substr(0, 36), "Piece  6 has 12 cubes, labeled 2x2x3");
    EXPECT_EQ(to_stream.substr(to_stream.size() - 3), "\n\n\n");
}

// The piece numbers in catalogue order, as the program documents them.
constexpr std::array<int32_t, PIECE_COUNT> CATALOGUE_PIECE_NUMBERS = {5, 4, 3, 2,  1,  0,  11, 10, 9,
                                                                      8, 7, 6, 16, 15, 14, 13, 12};

TEST(PieceCatalogue, EntriesHoldTheirShapesNumbersAndSpareSlots) {
    std::set<int32_t> numbers;
    int32_t total_cubes = 0;
    for (int32_t e = 0; e < PIECE_COUNT; ++e) {
        SCOPED_TRACE(e);
        const piece_record& entry = piece_catalogue[static_cast<size_t>(e)];
        EXPECT_EQ(entry.piece_number, CATALOGUE_PIECE_NUMBERS[static_cast<size_t>(e)]);
        EXPECT_EQ(entry.orientation_number, 0);
        numbers.insert(entry.piece_number);
        total_cubes += entry.cube_count;
        // The box spanned by the cubes: 3x2x2, 4x2x1 or 1x1x1 cells.
        cube_pos high{0, 0, 0};
        std::set<std::tuple<int32_t, int32_t, int32_t>> distinct;
        for (int32_t i = 0; i < entry.cube_count; ++i) {
            const cube_pos& c = entry.cubes[static_cast<size_t>(i)];
            high = {std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z)};
            distinct.insert({c.x, c.y, c.z});
        }
        EXPECT_EQ(static_cast<int32_t>(distinct.size()), entry.cube_count);
        // Holds the highest coordinates, one less than each side: {2, 1, 1} stands for 3x2x2
        // cells.
        const cube_pos box = e <= 5 ? cube_pos{2, 1, 1} : (e <= 11 ? cube_pos{3, 1, 0} : cube_pos{0, 0, 0});
        EXPECT_EQ(high, box);
        // For the first shape (2+1)*(1+1)*(1+1) = 12; with as many distinct cubes as cells, the
        // box has no holes.
        EXPECT_EQ((high.x + 1) * (high.y + 1) * (high.z + 1), entry.cube_count);
        // Slots past cube_count must hold the filler {9, 9, 9}.
        for (int32_t i = entry.cube_count; i < MAX_CUBES; ++i) {
            EXPECT_EQ(entry.cubes[static_cast<size_t>(i)], (cube_pos{9, 9, 9}));
        }
        EXPECT_EQ(entry.cube_count, e <= 5 ? 12 : (e <= 11 ? 8 : 1));
        EXPECT_STREQ(piece_labels[static_cast<size_t>(e)].data(),
                     e <= 5 ? "2x2x3" : (e <= 11 ? "2x1x4" : "1x1x1"));
    }
    // Seventeen distinct numbers from 0 to 16 leave none missing or repeated.
    EXPECT_EQ(numbers.size(), 17U);
    EXPECT_EQ(*numbers.begin(), 0);
    EXPECT_EQ(*numbers.rbegin(), 16);
    // 6*12 + 6*8 + 5*1 = 125.
    EXPECT_EQ(total_cubes, 125);
}

TEST(PieceCatalogue, StartUpLeavesTheCatalogueAsItWas) {
    build_orientation_table();
    for (int32_t e = 0; e < PIECE_COUNT; ++e) {
        SCOPED_TRACE(e);
        const piece_record initial = initial_catalogue_entry(e);
        const piece_record& entry = piece_catalogue[static_cast<size_t>(e)];
        EXPECT_EQ(entry.piece_number, initial.piece_number);
        EXPECT_EQ(entry.orientation_number, 0);
        EXPECT_EQ(entry.cubes, initial.cubes) << "the sweep turned the catalogue entry itself";
    }
}

TEST(PieceCatalogue, ShapeClassesCoverEveryPieceWithoutGaps) {
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        SCOPED_TRACE(p);
        const int32_t base = p <= 5 ? 0 : (p <= 11 ? 6 : 12);
        EXPECT_EQ(class_base(p), base);
        EXPECT_EQ(class_last(p), base == 0 ? 5 : (base == 6 ? 11 : 16));
        // The catalogue entry of every member of a class has the same shape.
        for (const piece_record& entry : piece_catalogue) {
            // Entries are matched by number, since position differs: piece 0 is entry 5.
            if (entry.piece_number != p) continue;
            EXPECT_EQ(entry.cube_count, base == 0 ? 12 : (base == 6 ? 8 : 1));
        }
    }
}

}  // namespace
