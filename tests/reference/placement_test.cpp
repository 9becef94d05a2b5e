// The board, its scan for the next cell to fill, and placing and removing pieces.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>

#include "builtin/pieces/catalogue.h"
#include "builtin/pieces/orientations.h"
#include "builtin/run_state/board_state.h"
#include "builtin/run_state/run_stats.h"
#include "geometry/index.h"
#include "tests/reference/placement.h"
#include "tests/test_support.h"

namespace {

// Returns a reference, so the tests use it both to read a cell and to overwrite it.
int32_t& cell_at(int32_t x, int32_t y, int32_t z) { return at(board, cell_index(x, y, z)); }

// Position of an inner cell in scan order (z slowest, x fastest), 0 to 124.
int32_t scan_rank(int32_t x, int32_t y, int32_t z) {
    // For example (1,3,1) gives (0 * 5 + 2) * 5 + 0 = 10, and the last cell (5,5,5) gives 124.
    return ((z - 1) * INNER_SIDE + (y - 1)) * INNER_SIDE + (x - 1);
}

// Covers with piece 0 every inner cell for which `covered` holds.
template <typename Predicate>
void cover_inner_cells(Predicate covered) {
    // Runs over the inner cells only, so the wall stays intact whatever the predicate says. It
    // adds pieces and never empties a cell, so callers start from a fresh board.
    for (int32_t x = 1; x <= INNER_SIDE; ++x) {
        for (int32_t y = 1; y <= INNER_SIDE; ++y) {
            for (int32_t z = 1; z <= INNER_SIDE; ++z) {
                if (covered(x, y, z)) cell_at(x, y, z) = 0;
            }
        }
    }
}

// `cube_count` starts at 0 and serves as the write position, so it ends as the number of cubes
// given.
piece_record make_record(int32_t piece_number, std::initializer_list<cube_pos> cubes) {
    piece_record record{piece_number, 0, 0, {}};
    // Fills the unused slots with an offset that is off the board from any inner anchor. Code that
    // read past `cube_count` would then refuse a placement that should fit.
    for (cube_pos& c : record.cubes) c = {9, 9, 9};
    for (const cube_pos& c : cubes) at(record.cubes, record.cube_count++) = c;
    return record;
}

// The flat slab lying along x, in its nearest-first stored order.
piece_record slab_along_x(int32_t piece_number) {
    return make_record(
        piece_number,
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0, 0}, {3, 1, 0}});
}

class BoardTest : public testing::Test {
  protected:
    void SetUp() override { reset_program_state(); }
};

TEST_F(BoardTest, InitBoardWritesEveryCellAsWallOrEmpty) {
    // Since 7 is neither wall nor empty, a cell that init_board skipped fails the comparison
    // below.
    board.fill(7);  // a leftover piece number everywhere
    init_board();
    int32_t empty = 0;
    int32_t wall = 0;
    for (int32_t x = 0; x < BOARD_SIDE; ++x) {
        for (int32_t y = 0; y < BOARD_SIDE; ++y) {
            for (int32_t z = 0; z < BOARD_SIDE; ++z) {
                SCOPED_TRACE(testing::Message() << "cell " << x << "," << y << "," << z);
                // Spelled out with 0 and 6 instead of using the program's own test for inner
                // cells, so the two can't be wrong together.
                const bool border = x == 0 || x == 6 || y == 0 || y == 6 || z == 0 || z == 6;
                EXPECT_EQ(cell_at(x, y, z), border ? CELL_WALL : CELL_EMPTY);
                if (cell_at(x, y, z) == CELL_EMPTY) ++empty;
                if (cell_at(x, y, z) == CELL_WALL) ++wall;
            }
        }
    }
    // The inside has 5 * 5 * 5 = 125 cells, and the whole board has 7 * 7 * 7 = 343, which leaves
    // 218 for the wall.
    EXPECT_EQ(empty, 125);
    EXPECT_EQ(wall, 218);
}

// The board each scan case starts from, built on a fresh board.
enum class layout {
    fresh,
    plane_z1_covered,
    before_1_3_1_covered,
    only_5_5_5_empty,
    first_cell_boxed_in,
    first_cell_open_along_z,
    first_cell_open_along_y,
    first_cell_open_along_x,
    before_5_1_1_covered_and_boxed_in,
    full,
};

// Only adds pieces, so the board must be fresh when this is called. The piece numbers are
// arbitrary: the scan asks only whether a cell is empty.
void build_layout(layout which) {
    switch (which) {
        case layout::fresh: break;
        case layout::plane_z1_covered:
            cover_inner_cells([](int32_t, int32_t, int32_t z) { return z == 1; });
            break;
        case layout::before_1_3_1_covered:
            // (1,3,1) has rank 10, so this covers the rows y = 1 and y = 2 of the first plane.
            cover_inner_cells(
                [](int32_t x, int32_t y, int32_t z) { return scan_rank(x, y, z) < scan_rank(1, 3, 1); });
            break;
        case layout::only_5_5_5_empty:
            cover_inner_cells([](int32_t x, int32_t y, int32_t z) { return !(x == 5 && y == 5 && z == 5); });
            break;
        // These three cells are the forward neighbours of (1,1,1), which itself stays empty.
        case layout::first_cell_boxed_in:
            cell_at(2, 1, 1) = 3;
            cell_at(1, 2, 1) = 7;
            cell_at(1, 1, 2) = 14;
            break;
        // This layout and the next two each leave out one of the three neighbours. A scan that
        // called a cell dead with only two of them covered would fail on these.
        case layout::first_cell_open_along_z:
            cell_at(2, 1, 1) = 3;
            cell_at(1, 2, 1) = 7;
            break;
        case layout::first_cell_open_along_y:
            cell_at(2, 1, 1) = 3;
            cell_at(1, 1, 2) = 14;
            break;
        case layout::first_cell_open_along_x:
            cell_at(1, 2, 1) = 7;
            cell_at(1, 1, 2) = 14;
            break;
        case layout::before_5_1_1_covered_and_boxed_in:
            // (5,1,1) has the wall in front along x; cover the other two.
            cover_inner_cells(
                [](int32_t x, int32_t y, int32_t z) { return scan_rank(x, y, z) < scan_rank(5, 1, 1); });
            cell_at(5, 2, 1) = 9;
            cell_at(5, 1, 2) = 9;
            break;
        case layout::full: cover_inner_cells([](int32_t, int32_t, int32_t) { return true; }); break;
    }
}

// In the rows that do not end in CELL_FOUND, `cursor_after` repeats `cursor`, because the scan may
// move the cursor only when it finds a cell.
struct scan_case {
    const char* name;
    layout start_board;
    cube_pos cursor;
    int32_t result;
    cube_pos cursor_after;
};

// Two rows pin down how far the cursor's limits reach. From (4,5,1) with the first plane covered,
// the scan must restart y and x for the next plane to find (1,1,2). From (4,2,1) with two rows
// covered, keeping x = 4 for the next row would give (4,3,1) instead of (1,3,1).
constexpr std::array<scan_case, 13> scan_cases{{
    {.name = "fresh board from the wall corner",
     .start_board = layout::fresh,
     .cursor = {0, 0, 0},
     .result = CELL_FOUND,
     .cursor_after = {1, 1, 1}},
    {.name = "the cursor cell itself is examined first",
     .start_board = layout::fresh,
     .cursor = {3, 2, 1},
     .result = CELL_FOUND,
     .cursor_after = {3, 2, 1}},
    {.name = "runs on into the next plane from y and x 0",
     .start_board = layout::plane_z1_covered,
     .cursor = {4, 5, 1},
     .result = CELL_FOUND,
     .cursor_after = {1, 1, 2}},
    {.name = "cursor x limits only its own row",
     .start_board = layout::before_1_3_1_covered,
     .cursor = {4, 2, 1},
     .result = CELL_FOUND,
     .cursor_after = {1, 3, 1}},
    {.name = "last cell is dead",
     .start_board = layout::only_5_5_5_empty,
     .cursor = {2, 3, 4},
     .result = DEAD_CELL,
     .cursor_after = {2, 3, 4}},
    {.name = "last cell is dead from the start too",
     .start_board = layout::only_5_5_5_empty,
     .cursor = {0, 0, 0},
     .result = DEAD_CELL,
     .cursor_after = {0, 0, 0}},
    {.name = "first cell boxed in by three pieces",
     .start_board = layout::first_cell_boxed_in,
     .cursor = {0, 0, 0},
     .result = DEAD_CELL,
     .cursor_after = {0, 0, 0}},
    {.name = "one forward neighbour free along z",
     .start_board = layout::first_cell_open_along_z,
     .cursor = {0, 0, 0},
     .result = CELL_FOUND,
     .cursor_after = {1, 1, 1}},
    {.name = "one forward neighbour free along y",
     .start_board = layout::first_cell_open_along_y,
     .cursor = {0, 0, 0},
     .result = CELL_FOUND,
     .cursor_after = {1, 1, 1}},
    {.name = "one forward neighbour free along x",
     .start_board = layout::first_cell_open_along_x,
     .cursor = {0, 0, 0},
     .result = CELL_FOUND,
     .cursor_after = {1, 1, 1}},
    {.name = "a wall counts as a covered neighbour",
     .start_board = layout::before_5_1_1_covered_and_boxed_in,
     .cursor = {1, 1, 1},
     .result = DEAD_CELL,
     .cursor_after = {1, 1, 1}},
    {.name = "full board",
     .start_board = layout::full,
     .cursor = {2, 2, 2},
     .result = BOARD_FULL,
     .cursor_after = {2, 2, 2}},
    {.name = "full board from the wall corner",
     .start_board = layout::full,
     .cursor = {0, 0, 0},
     .result = BOARD_FULL,
     .cursor_after = {0, 0, 0}},
}};

TEST_F(BoardTest, FindNextEmptyCellScanCases) {
    for (const scan_case& c : scan_cases) {
        SCOPED_TRACE(c.name);
        // Needed for each row, as the layouts only add pieces and would otherwise pile up.
        init_board();
        build_layout(c.start_board);
        const board_cells before = board;
        // The scan writes to its argument, so it gets a copy and the table stays constant.
        cube_pos cursor = c.cursor;
        EXPECT_EQ(find_next_empty_cell(cursor), c.result);
        EXPECT_EQ(cursor.x, c.cursor_after.x);
        EXPECT_EQ(cursor.y, c.cursor_after.y);
        EXPECT_EQ(cursor.z, c.cursor_after.z);
        EXPECT_EQ(board, before) << "the scan must not change the board";
    }
}

// `result` is also the expected success count, as it is either 0 or 1. The aliasing rows rest on
// the flat index, in which z runs fastest and each side is 7 long: (1,1,8) gives 49 + 7 + 8 = 64,
// the same as (1,2,1) with 49 + 14 + 1, and (1,8,1) gives 106, the same as (2,1,1).
struct placement_case {
    const char* name;
    piece_record record;
    cube_pos anchor;
    int32_t result;
};

// Refusals at the wall and beyond it, and the fits just inside it. The hand-made
// records put a cube beyond the array first, or on a coordinate whose flat index
// would alias an inner empty cell, so a placement that looked there is caught.
const std::array<placement_case, 10> placement_cases{{
    {"slab along x reaches the wall at x = 6", slab_along_x(6), {4, 1, 1}, 0},
    {"slab along x one cell further in reaches it too", slab_along_x(6), {3, 1, 1}, 0},
    {"slab along x fits exactly", slab_along_x(6), {2, 1, 1}, 1},
    {"slab along x at the far row and plane", slab_along_x(6), {2, 4, 5}, 1},
    {"slab along x sticks out along y", slab_along_x(6), {2, 5, 1}, 0},
    {"cube beyond the array tested first", make_record(6, {{3, 0, 0}, {0, 0, 0}}), {4, 1, 1}, 0},
    {"z = 8 aliases the inner cell (1,2,1)", make_record(13, {{0, 0, 3}}), {1, 1, 5}, 0},
    {"y = 8 aliases the inner cell (2,1,1)", make_record(13, {{0, 3, 0}}), {1, 5, 1}, 0},
    {"unit cube in the last cell", make_record(16, {{0, 0, 0}}), {5, 5, 5}, 1},
    {"upright column from z = 3 reaches the lid",
     make_record(8, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}),
     {1, 1, 3},
     0},
}};

TEST_F(BoardTest, TryPlacePieceAtAndBeyondTheWall) {
    for (const placement_case& c : placement_cases) {
        SCOPED_TRACE(c.name);
        init_board();
        // Starts the counters at zero, so that they can be compared with this one call.
        run_stats = run_stats_t{};
        const board_cells before = board;
        EXPECT_EQ(try_place_piece(c.record, c.anchor), c.result);
        EXPECT_EQ(run_stats.tiles_attempted, 1);
        EXPECT_EQ(run_stats.tiles_succeeded, c.result);
        board_cells expected = before;
        // For a refusal `expected` stays the board from before the call, so the comparison below
        // also proves that nothing was written.
        if (c.result == 1) {
            for (int32_t i = 0; i < c.record.cube_count; ++i) {
                const cube_pos& o = at(c.record.cubes, i);
                at(expected, cell_index(c.anchor.x + o.x, c.anchor.y + o.y, c.anchor.z + o.z)) =
                    c.record.piece_number;
            }
        }
        EXPECT_EQ(board, expected);
    }
}

// Every orientation of every piece at every inner anchor of a fresh board: the
// placement succeeds exactly when all its cubes are inner cells, covers exactly
// those, and its removal gives the fresh board back. Under the sanitizers this
// also shows that no placement or removal reads outside the array.
TEST_F(BoardTest, EveryOrientationAtEveryAnchorFitsExactlyWhenInside) {
    init_board();
    // Every pass of the inner loop must start from this board and give it back, which is why the
    // checks in the loop are ASSERTs: after a failure the later anchors would start from a spoiled
    // board.
    const board_cells fresh = board;
    int64_t calls = 0;
    // A 2x2x3 block has 4 * 4 * 3 = 48 anchors inside a side of 5, and a 1x2x4 slab has 5 * 4 * 2
    // = 40. Over all pieces and orientations that makes 864 + 1440 + 625 = 2929 fits.
    int64_t fits = 0;
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        for (int32_t o = 0; o < at(orientation_count, p); ++o) {
            const piece_record& record = at(at(orientation_table, p), o);
            for (int32_t x = 1; x <= INNER_SIDE; ++x) {
                for (int32_t y = 1; y <= INNER_SIDE; ++y) {
                    for (int32_t z = 1; z <= INNER_SIDE; ++z) {
                        const cube_pos anchor{x, y, z};
                        // Worked out from the coordinates alone, without reading the board, so it
                        // is an independent answer to compare the placement with.
                        bool inside = true;
                        board_cells expected = fresh;
                        for (int32_t i = 0; i < record.cube_count; ++i) {
                            const cube_pos& d = at(record.cubes, i);
                            const cube_pos target{x + d.x, y + d.y, z + d.z};
                            if (!is_inner(target)) {
                                inside = false;
                            } else {
                                // Writes the table index p, while the placement writes the
                                // record's own number, so the comparison also shows that the two
                                // agree.
                                at(expected, cell_index(target)) = p;
                            }
                        }
                        const int32_t placed = try_place_piece(record, anchor);
                        ++calls;
                        ASSERT_EQ(placed, inside ? 1 : 0)
                            << "piece " << p << " orientation " << o << " at " << x << "," << y << "," << z;
                        if (placed == 1) {
                            ++fits;
                            ASSERT_EQ(board, expected) << "piece " << p << " orientation " << o;
                            // Part of the loop's bookkeeping as well as a check: the next anchor
                            // needs the cells empty again.
                            ASSERT_EQ(remove_piece(record, anchor), 1);
                        }
                        // Covers both outcomes: a refusal must have written nothing, and a removal
                        // must have cleared everything.
                        ASSERT_EQ(board, fresh) << "piece " << p << " orientation " << o;
                    }
                }
            }
        }
    }
    // 3 block orientations of 48 anchors, 6 slab orientations of 40, 125 for a unit cube.
    EXPECT_EQ(fits, 6 * 3 * 48 + 6 * 6 * 40 + 5 * 125);
    // Comparing with totals works because the fixture's reset left both counters at zero, and the
    // removals in between count nothing.
    EXPECT_EQ(run_stats.tiles_attempted, calls);
    EXPECT_EQ(run_stats.tiles_succeeded, fits);
}

TEST_F(BoardTest, PlaceThenRemoveRestoresBoardAndCounters) {
    // A few pieces already on the board, so the removal must clear only its own.
    const piece_record& block = orientation_table[2][0];
    const piece_record& slab = orientation_table[8][1];
    const piece_record& unit = orientation_table[14][0];
    ASSERT_EQ(try_place_piece(block, {1, 1, 1}), 1);
    // The block reaches x = 3 at most from (1,1,1), whichever way it lies, so (4,1,1) is free.
    ASSERT_EQ(try_place_piece(unit, {4, 1, 1}), 1);
    // Taken with two pieces in place, so a removal that cleared too much would differ from it.
    const board_cells before = board;
    const run_stats_t counters = run_stats;

    ASSERT_EQ(try_place_piece(slab, {1, 3, 1}), 1);
    // Without this, a placement that returned 1 but wrote nothing could pass the rest of the test.
    EXPECT_NE(board, before);
    EXPECT_EQ(run_stats.tiles_attempted, counters.tiles_attempted + 1);
    EXPECT_EQ(run_stats.tiles_succeeded, counters.tiles_succeeded + 1);

    EXPECT_EQ(remove_piece(slab, {1, 3, 1}), 1);
    EXPECT_EQ(board, before);
    EXPECT_EQ(run_stats.tiles_attempted, counters.tiles_attempted + 1) << "removal counts nothing";
    EXPECT_EQ(run_stats.tiles_succeeded, counters.tiles_succeeded + 1) << "removal counts nothing";
    EXPECT_EQ(run_stats.permutations, counters.permutations);
}

// With `occupied` set to {0,0,0}, a wall cell, the row adds no piece and the refusal comes from
// the wall alone.
struct refusal_case {
    const char* name;
    cube_pos occupied;  // a cell another piece holds; none when it names a wall cell
    piece_record record;
    cube_pos anchor;
};

// The 2x2x3 block lying along x, in its nearest-first stored order.
piece_record block_along_x(int32_t piece_number) {
    // An empty list gives a record without cubes, filled with the off-board offset, and the loop
    // appends the block's cubes to it.
    piece_record record = make_record(piece_number, {});
    for (const cube_pos& c : BLOCK_ALONG_X) at(record.cubes, record.cube_count++) = c;
    return record;
}

// In each case the first cubes of the record find empty cells before one does not.
const std::array<refusal_case, 3> refusal_cases{{
    {"slab meets the wall after four empty cells", {0, 0, 0}, slab_along_x(6), {4, 1, 1}},
    {"block meets another piece at its last cube", {3, 2, 2}, block_along_x(1), {1, 1, 1}},
    {"slab meets another piece at its seventh cube", {4, 1, 1}, slab_along_x(7), {1, 1, 1}},
}};

// Shows that all targets are tested before any is written. The slab at (4,1,1) finds its first
// four cubes at x = 4 and 5, all empty, and its fifth, offset (2,0,0), on the wall at x = 6.
// Writing while testing would leave those four cells covered.
TEST_F(BoardTest, RefusedPlacementLeavesEveryCellAsItWas) {
    for (const refusal_case& c : refusal_cases) {
        SCOPED_TRACE(c.name);
        init_board();
        // The guard keeps a row without an occupied cell from overwriting the wall. 15 is the
        // number of none of the pieces being placed.
        if (is_inner(c.occupied)) cell_at(c.occupied.x, c.occupied.y, c.occupied.z) = 15;
        const board_cells before = board;
        const run_stats_t counters = run_stats;
        EXPECT_EQ(try_place_piece(c.record, c.anchor), 0);
        EXPECT_EQ(board, before);
        // A refused placement still counts as attempted, but not as succeeded.
        EXPECT_EQ(run_stats.tiles_attempted, counters.tiles_attempted + 1);
        EXPECT_EQ(run_stats.tiles_succeeded, counters.tiles_succeeded);
    }
}

// The slab's cubes are cleared in stored order, so the third one being foreign means two cells are
// emptied and five keep the piece.
TEST_F(BoardTest, RemovalStopsAtAForeignCell) {
    const piece_record slab = slab_along_x(6);
    const cube_pos anchor{1, 1, 1};
    ASSERT_EQ(try_place_piece(slab, anchor), 1);
    cell_at(1, 2, 1) = 13;  // the third target cell, offset (0,1,0), now holds a unit cube
    // Copied after the foreign cell is set; emptying the first two targets then gives exactly the
    // half-cleared board that the removal should leave.
    board_cells expected = board;
    at(expected, cell_index(1, 1, 1)) = CELL_EMPTY;
    at(expected, cell_index(2, 1, 1)) = CELL_EMPTY;
    const run_stats_t counters = run_stats;

    EXPECT_EQ(remove_piece(slab, anchor), 0);
    EXPECT_EQ(board, expected);
    EXPECT_EQ(cell_at(1, 2, 1), 13);
    EXPECT_EQ(cell_at(2, 2, 1), 6) << "cells after the foreign one stay as they are";
    EXPECT_EQ(cell_at(4, 2, 1), 6);
    // A removal that stops early leaves the counters alone, just as a complete one does.
    EXPECT_EQ(run_stats.tiles_attempted, counters.tiles_attempted);
    EXPECT_EQ(run_stats.tiles_succeeded, counters.tiles_succeeded);
}

TEST_F(BoardTest, RemovalNeverLooksBeyondTheArray) {
    // A cube at z = 8 would alias the inner cell (1,2,1), which holds the piece.
    cell_at(1, 2, 1) = 13;
    // The cell holds 13, the same number as the record below, so a removal that used the flat
    // index without a bounds test would take it for its own, clear it and return 1.
    const board_cells before = board;
    EXPECT_EQ(remove_piece(make_record(13, {{0, 0, 3}}), {1, 1, 5}), 0);
    EXPECT_EQ(board, before);
}

}  // namespace
