/*
 * Checks the table of piece orientations against two references: rows written out by hand, which
 * also fix the order of the cubes, and the rotations of each catalogue shape worked out from
 * matrices, which fix only the set of cells. The tables are global and several tests damage them
 * on purpose, so a test that reads them first calls init_solver_tables or build_orientation_table
 * and relies on no other test having run. Smaller tests cover normalisation, turning, insertion,
 * the anchor and the dump. The death tests at the end run each failing check in a child process
 * and match its exit status and printed text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "builtin/pieces/catalogue.h"
#include "builtin/pieces/orientations.h"
#include "builtin/run_state/search_state.h"
#include "geometry/board.h"
#include "process/exit_status.h"
#include "tests/test_support.h"

namespace {

using cube_list = std::vector<cube_pos>;

// Only the first cube_count slots count as cubes; the rest hold filler that would spoil a
// comparison. The stored order is kept, so comparing two of these lists tests the order as well.
cube_list cubes_of(const piece_record& r) {
    return cube_list(r.cubes.begin(), r.cubes.begin() + r.cube_count);
}

// Order is dropped here, so two records compare equal when they cover the same cells, however
// their cubes are listed.
std::set<std::tuple<int32_t, int32_t, int32_t>> cube_set(const piece_record& r) {
    std::set<std::tuple<int32_t, int32_t, int32_t>> s;
    for (const cube_pos& c : cubes_of(r)) s.insert({c.x, c.y, c.z});
    return s;
}

// The stored order of every row, by shape; the ties fall as the exchange sort
// leaves them, e.g. (1,0,1) before (0,1,1) in the third block entry.
const std::vector<cube_list> BLOCK_ROW = {
    cube_list(BLOCK_ALONG_X.begin(), BLOCK_ALONG_X.end()),
    {{0, 0, 0},
     {0, 0, 1},
     {1, 0, 0},
     {0, 1, 0},
     {1, 0, 1},
     {0, 1, 1},
     {1, 1, 0},
     {1, 1, 1},
     {0, 2, 0},
     {0, 2, 1},
     {1, 2, 0},
     {1, 2, 1}},
    {{0, 0, 0},
     {0, 0, 1},
     {0, 1, 0},
     {1, 0, 0},
     {1, 0, 1},
     {0, 1, 1},
     {1, 1, 0},
     {1, 1, 1},
     {0, 0, 2},
     {0, 1, 2},
     {1, 0, 2},
     {1, 1, 2}},
};
// Cubes run from nearest to farthest from the origin: in the first row the squared distances are
// 0, 1, 1, 2, 4, 5, 9, 10. A 4x2x1 slab has three different edge lengths and so six ways to lie
// along the axes; the 3x2x2 block has two equal edges and so only three.
const std::vector<cube_list> SLAB_ROW = {
    {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0, 0}, {3, 1, 0}},
    {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {2, 0, 0}, {2, 0, 1}, {3, 0, 0}, {3, 0, 1}},
    {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}, {0, 3, 0}, {1, 3, 0}},
    {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 0, 2}, {1, 0, 2}, {0, 0, 3}, {1, 0, 3}},
    {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {0, 0, 2}, {0, 1, 2}, {0, 0, 3}, {0, 1, 3}},
    {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {0, 2, 0}, {0, 2, 1}, {0, 3, 0}, {0, 3, 1}},
};
const std::vector<cube_list> UNIT_ROW = {{{0, 0, 0}}};

// Piece numbers 0 to 5 are blocks, 6 to 11 slabs and the rest unit cubes. The same limits appear
// in the expected counts of the test below, so both must change together.
const std::vector<cube_list>& expected_row(int32_t piece_number) {
    if (piece_number <= 5) return BLOCK_ROW;
    if (piece_number <= 11) return SLAB_ROW;
    return UNIT_ROW;
}

TEST(OrientationTable, EveryRowHoldsItsShapesOrientationsInStoredOrder) {
    init_solver_tables();
    // The reset above leaves each count at 0, which the sweep needs: sweeping a piece whose row is
    // already filled ends the program.
    for (int32_t e = 0; e < PIECE_COUNT; ++e) {
        const int32_t expected_count = e <= 5 ? 3 : (e <= 11 ? 6 : 1);
        EXPECT_EQ(generate_orientations(e), expected_count) << "catalogue entry " << e;
    }
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        const std::vector<cube_list>& row = expected_row(p);
        // Stops the test on a wrong count, because the loop below indexes the expected row and the
        // table side by side.
        ASSERT_EQ(orientation_count[static_cast<size_t>(p)], static_cast<int32_t>(row.size()))
            << "piece " << p;
        for (size_t j = 0; j < row.size(); ++j) {
            SCOPED_TRACE(testing::Message() << "piece " << p << " orientation " << j);
            const piece_record& entry = orientation_table[static_cast<size_t>(p)][j];
            EXPECT_EQ(entry.piece_number, p);
            EXPECT_EQ(entry.orientation_number, static_cast<int32_t>(j));
            EXPECT_EQ(cubes_of(entry), row[j]);
            // Spare slots are copied from the catalogue entry.
            for (int32_t i = entry.cube_count; i < MAX_CUBES; ++i) {
                EXPECT_EQ(entry.cubes[static_cast<size_t>(i)], (cube_pos{9, 9, 9}));
            }
        }
        // Unused slots keep the reset value.
        const piece_record& unused = orientation_table[static_cast<size_t>(p)][row.size()];
        // The slot just past the row must exist, so the table needs at least seven slots per piece
        // for the slabs' six orientations.
        EXPECT_EQ(unused.piece_number, -1);
        EXPECT_EQ(unused.cubes[0], (cube_pos{-1, -1, -1}));
    }
    verify_orientation_table();  // returns: the table is consistent
}

// The rotation group of the cube found by brute force: of the 48 signed
// permutation matrices, the 24 whose determinant is +1.
using matrix = std::array<std::array<int32_t, 3>, 3>;

// Six orders of the axes times eight choices of sign give the 48 matrices.
std::vector<matrix> cube_rotations() {
    std::vector<matrix> rotations;
    std::array<int32_t, 3> axes = {0, 1, 2};
    // next_permutation visits all six orders only when it starts from the sorted one, which {0, 1,
    // 2} is.
    do {
        for (int32_t signs = 0; signs < 8; ++signs) {
            matrix m{};
            for (size_t row = 0; row < 3; ++row) {
                // Bit `row` of `signs` decides the sign of that row's single non-zero entry: signs
                // = 5, binary 101, negates rows 0 and 2.
                m[row][static_cast<size_t>(axes[row])] = (signs >> row & 1) != 0 ? -1 : 1;
            }
            const int32_t det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                                m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                                m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
            // A determinant of -1 marks a reflection, which could turn a shape into its mirror
            // image, something no rotation does.
            if (det == 1) rotations.push_back(m);
        }
    } while (std::next_permutation(axes.begin(), axes.end()));
    return rotations;
}

using cell_set = std::set<std::tuple<int32_t, int32_t, int32_t>>;

// The cells of `cubes` turned by `m`, moved so that the cell first in scan
// order (least z, then y, then x) lies at the origin.
cell_set turned_and_anchored(const cube_list& cubes, const matrix& m) {
    // Coordinates are stored z first so that the tuples' own ordering is the scan order, and
    // min_element finds the anchor directly.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> zyx;
    for (const cube_pos& c : cubes) {
        const std::array<int32_t, 3> v = {c.x, c.y, c.z};
        std::array<int32_t, 3> t{};
        for (size_t row = 0; row < 3; ++row) t[row] = m[row][0] * v[0] + m[row][1] * v[1] + m[row][2] * v[2];
        zyx.emplace_back(t[2], t[1], t[0]);
    }
    const auto [z0, y0, x0] = *std::min_element(zyx.begin(), zyx.end());
    cell_set cells;
    // Offsets may be negative: for the cells (1,0,0) and (0,1,0) the anchor is (1,0,0), and the
    // other cell becomes (-1,1,0).
    for (const auto& [z, y, x] : zyx) cells.insert({x - x0, y - y0, z - z0});
    return cells;
}

TEST(OrientationTable, RowsHoldExactlyTheDistinctRotationsOfEachShape) {
    const std::vector<matrix> rotations = cube_rotations();
    ASSERT_EQ(rotations.size(), 24U);
    build_orientation_table();
    for (int32_t e = 0; e < PIECE_COUNT; ++e) {
        SCOPED_TRACE(testing::Message() << "catalogue entry " << e);
        const piece_record& entry = piece_catalogue[static_cast<size_t>(e)];
        std::set<cell_set> distinct;
        // Rotations that give the same cells collapse in the set, so the 24 matrices leave 3
        // results for a block, 6 for a slab and 1 for a unit cube.
        for (const matrix& m : rotations) distinct.insert(turned_and_anchored(cubes_of(entry), m));
        std::set<cell_set> stored;
        const auto p = static_cast<size_t>(entry.piece_number);
        for (int32_t j = 0; j < orientation_count[p]; ++j) {
            stored.insert(cube_set(orientation_table[p][static_cast<size_t>(j)]));
        }
        // Two entries with the same cells in different orders would merge in `stored` and leave it
        // smaller than the count.
        EXPECT_EQ(static_cast<int32_t>(stored.size()), orientation_count[p]) << "a row holds one twice";
        EXPECT_EQ(stored, distinct);
    }
}

TEST(OrientationTable, NormalisationOrdersTheCatalogueBlockNearestFirst) {
    piece_record block = piece_catalogue[0];
    normalize_orientation(block);
    EXPECT_EQ(cubes_of(block), BLOCK_ROW[0]);
    EXPECT_NE(cubes_of(piece_catalogue[0]), BLOCK_ROW[0]);  // x fastest is not nearest-first
}

TEST(OrientationTable, NormalisingOrTurningAboutNoAxisChangesNothing) {
    build_orientation_table();
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        for (int32_t j = 0; j < orientation_count[static_cast<size_t>(p)]; ++j) {
            SCOPED_TRACE(testing::Message() << "piece " << p << " orientation " << j);
            const piece_record& entry = orientation_table[static_cast<size_t>(p)][static_cast<size_t>(j)];
            piece_record again = entry;
            normalize_orientation(again);
            EXPECT_EQ(cubes_of(again), cubes_of(entry));
            piece_record unturned = entry;
            // Axis 3 is none of the three real axes, 0 to 2, and must leave even the order of the
            // cubes alone.
            rotate_piece(unturned, 3);
            EXPECT_EQ(cubes_of(unturned), cubes_of(entry));
            for (int32_t axis = 0; axis < 3; ++axis) {
                piece_record turned = entry;
                for (int32_t t = 0; t < 4; ++t) rotate_piece(turned, axis);
                // Four quarter turns make a full one; comparing sets lets the cubes come back in
                // another order.
                EXPECT_EQ(cube_set(turned), cube_set(entry)) << "axis " << axis;
            }
        }
    }
}

TEST(OrientationTable, InsertionRefusesTheSameCubesInAnotherOrder) {
    build_orientation_table();
    piece_record reordered = orientation_table[6][2];
    std::reverse(reordered.cubes.begin(), reordered.cubes.begin() + reordered.cube_count);
    EXPECT_EQ(add_unique_orientation(reordered), 0);
    EXPECT_EQ(orientation_count[6], 6);
    piece_record shifted = orientation_table[6][2];
    for (int32_t i = 0; i < shifted.cube_count; ++i) ++shifted.cubes[static_cast<size_t>(i)].x;
    // Insertion compares cells where they stand, without moving them back to the origin, so the
    // same slab one step along x counts as new.
    EXPECT_EQ(add_unique_orientation(shifted), 1);
    EXPECT_EQ(orientation_count[6], 7);
}

TEST(OrientationTable, AnchorIsTheCubeFirstInScanOrder) {
    piece_record r{0, 0, 4, {}};
    r.cubes[0] = {1, 0, 1};
    r.cubes[1] = {2, 1, 0};
    r.cubes[2] = {0, 1, 0};  // least z, then least y among those, then least x
    r.cubes[3] = {1, 1, 0};
    // Cube 0 has the least y of all but loses on z; the other three tie on z and y, and x = 0
    // decides for index 2.
    EXPECT_EQ(find_anchor_cube(r), 2);
    piece_record empty{0, 0, 0, {}};
    EXPECT_EQ(find_anchor_cube(empty), -1);
}

TEST(OrientationTable, InitSolverTablesResetsTheSearchTables) {
    piece_order.fill(0);
    orientation_choice.fill(7);
    init_solver_tables();
    // Within each shape the numbers run downward: blocks 5 to 0, slabs 11 to 6, unit cubes 16 to
    // 12.
    const std::array<int32_t, DEPTH_COUNT> initial_order = {5, 4, 3, 2,  1,  0,  11, 10, 9,
                                                            8, 7, 6, 16, 15, 14, 13, 12};
    EXPECT_EQ(piece_order, initial_order);
    for (int32_t choice : orientation_choice) EXPECT_EQ(choice, -1);
    for (int32_t count : orientation_count) EXPECT_EQ(count, 0);
}

TEST(OrientationTable, DumpPrintsNumbersFromOneAndEveryCube) {
    piece_record r{4, 1, 2, {}};
    r.cubes[0] = {0, 0, 0};
    r.cubes[1] = {-3, 10, 2};
    EXPECT_EQ(capture_console([&] { dump_orientation(r); }), "PIECE  5 ORIENT  2 : ( 0, 0, 0) (-3,10, 2) \n");
}

// The consistency checks print on the console, then stop with a non-zero
// status; the death statements send the console to the captured stream.
using OrientationChecksDeathTest = testing::Test;

// Death tests match only what reaches standard error. The call sits inside the death statement, so
// it redirects the child process and leaves the parent's console as it was.
void console_to_stderr() { dup2(STDERR_FILENO, STDOUT_FILENO); }

TEST_F(OrientationChecksDeathTest, CubeOutOfBoundsNamesTheCubeAndDumpsTheRecord) {
    piece_record r{2, 0, 2, {}};
    r.cubes[0] = {0, 0, 0};
    r.cubes[1] = {0, -12, 11};
    EXPECT_EXIT((console_to_stderr(), check_cube_bounds(r)), testing::ExitedWithCode(EXIT_INCONSISTENT),
                "^cube 1 out of bounds\nPIECE  3 ORIENT  1 : \\( 0, 0, 0\\) \\( 0,-12,11\\) \n$");
    r.cubes[1] = {11, -11, 11};
    // Runs in the test process itself, so a refusal here would end the whole program instead of
    // failing one expectation.
    check_cube_bounds(r);  // 11 is still within bounds
}

TEST_F(OrientationChecksDeathTest, SecondSweepOfOnePieceFailsItsInitialInsertion) {
    build_orientation_table();
    // The row already holds the catalogue's own orientation, so the sweep's first insertion is
    // refused as a duplicate. This message gives the piece number from zero, unlike the dump.
    EXPECT_EXIT((console_to_stderr(), generate_orientations(7)), testing::ExitedWithCode(EXIT_INCONSISTENT),
                "^failed to add initial orientation for piece 7\n$");
}

TEST_F(OrientationChecksDeathTest, VerificationStopsOnAWrongNumber) {
    build_orientation_table();
    orientation_table[3][0].piece_number = 4;
    EXPECT_EXIT((console_to_stderr(), verify_orientation_table()), testing::ExitedWithCode(EXIT_INCONSISTENT),
                "^bad piece number 4\n$");
    // The wrong number was written in the parent's table, not the child's, so without a rebuild
    // the next check would stop on piece 3 again.
    build_orientation_table();
    orientation_table[8][4].orientation_number = 0;
    EXPECT_EXIT((console_to_stderr(), verify_orientation_table()), testing::ExitedWithCode(EXIT_INCONSISTENT),
                "^bad orientation_number 5\n$");
    build_orientation_table();
    // Both numbers of this record stay right, so verification gets as far as the bounds check,
    // where 12 is one past the limit.
    orientation_table[13][0].cubes[0] = {0, 0, 12};
    EXPECT_EXIT((console_to_stderr(), verify_orientation_table()), testing::ExitedWithCode(EXIT_INCONSISTENT),
                "^cube 0 out of bounds\nPIECE 14 ORIENT  1 : \\( 0, 0,12\\) \n$");
}

}  // namespace
