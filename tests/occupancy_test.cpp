// The window of covered cells from a cell on: moving it on, and which
// orientations fit at the cell, the loop's two-at-a-time test and the
// one-at-a-time test against the orientation table read cube by cube.
#include "builtin/search/occupancy.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/test_support.h"

namespace {

constexpr std::array<int32_t, 2> SHAPE_BASES = {BLOCK_CLASS_BASE, SLAB_CLASS_BASE};

// A window as the loop keeps it at `anchor`: the anchor itself empty and
// every cell past the last covered.
window window_at(int32_t anchor, uint64_t near, uint64_t far) {
    window w{near & ~uint64_t{1}, far};
    for (int32_t offset = SCAN_CELLS - anchor; offset < 128; ++offset) {
        if (offset < 64) {
            w.near |= uint64_t{1} << offset;
        } else {
            w.far |= uint64_t{1} << (offset - 64);
        }
    }
    return w;
}

bool covered_at(const window& w, int32_t offset) {
    return offset < 64 ? (w.near >> offset & 1U) != 0 : (w.far >> (offset - 64) & 1U) != 0;
}

// The orientations of a shape whose cubes all fall on inner cells the window
// shows empty, as bits by slot.
uint32_t fitting_cube_by_cube(int32_t shape, const window& w, int32_t anchor) {
    uint32_t fitting = 0;
    const cube_pos at = scan_cell(anchor);
    for (int32_t o = 0; o < SHAPE_ORIENTATIONS[static_cast<size_t>(shape)]; ++o) {
        const piece_record& record =
            orientation_table[static_cast<size_t>(SHAPE_BASES[static_cast<size_t>(shape)])]
                             [static_cast<size_t>(o)];
        bool fits = true;
        for (int32_t i = 0; i < record.cube_count; ++i) {
            const cube_pos& c = record.cubes[static_cast<size_t>(i)];
            const cube_pos target{at.x + c.x, at.y + c.y, at.z + c.z};
            fits = fits && is_inner(target) && !covered_at(w, scan_index(target) - anchor);
        }
        if (fits) fitting |= uint32_t{1} << (SHAPE_FIRST_SLOT[static_cast<size_t>(shape)] + o);
    }
    return fitting;
}

class Fitting : public testing::Test {
  protected:
    void SetUp() override {
        reset_program_state();
        build_placement_tables(tables);
    }

    void expect_fitting(const window& w, int32_t anchor, const char* what) {
        const uint32_t blocks = fitting_cube_by_cube(0, w, anchor);
        const uint32_t slabs = fitting_cube_by_cube(1, w, anchor);
        EXPECT_EQ((fitting_orientations<0>(tables, w, anchor)), blocks) << what << " at " << anchor;
        EXPECT_EQ((fitting_orientations<1>(tables, w, anchor)), slabs) << what << " at " << anchor;
        EXPECT_EQ((fitting_orientations_one_by_one<0>(tables, w, anchor)), blocks)
            << what << " at " << anchor;
        EXPECT_EQ((fitting_orientations_one_by_one<1>(tables, w, anchor)), slabs) << what << " at " << anchor;
    }

    placement_tables tables{};
};

TEST_F(Fitting, EveryOrientationFitsInTheEmptyCorner) {
    const window empty = window_at(0, 0, 0);
    EXPECT_EQ((fitting_orientations<0>(tables, empty, 0)), 0x7U);
    EXPECT_EQ((fitting_orientations<1>(tables, empty, 0)), 0x1f8U);
}

TEST_F(Fitting, NothingFitsInTheLastCell) {
    const window w = window_at(SCAN_CELLS - 1, 0, 0);
    EXPECT_EQ((fitting_orientations<0>(tables, w, SCAN_CELLS - 1)), 0U);
    EXPECT_EQ((fitting_orientations<1>(tables, w, SCAN_CELLS - 1)), 0U);
}

// Every anchor with an empty board beyond it, one covered cell at each offset
// (which refuses exactly the orientations covering it), and random windows
// of several densities.
TEST_F(Fitting, AgreesWithTheOrientationTableEverywhere) {
    std::mt19937_64 random(20261222);
    for (int32_t anchor = 0; anchor < SCAN_CELLS; ++anchor) {
        expect_fitting(window_at(anchor, 0, 0), anchor, "empty");
        for (int32_t offset = 1; offset < 128; ++offset) {
            const uint64_t near = offset < 64 ? uint64_t{1} << offset : 0;
            const uint64_t far = offset < 64 ? 0 : uint64_t{1} << (offset - 64);
            expect_fitting(window_at(anchor, near, far), anchor, "one covered cell");
        }
        for (int32_t trial = 0; trial < 200; ++trial) {
            // Sparse windows leave room for the pieces; dense ones seldom do.
            const uint64_t near = random() & random() & random();
            const uint64_t far =
                trial % 2 == 0 ? random() & random() : random() & random() & random() & random();
            expect_fitting(window_at(anchor, near, far), anchor, "random");
        }
    }
}

// Moving on by n cells drops the first n and reads the cells past the far
// word as covered, whichever way the shift is done.
TEST(Window, MovesOnCellByCell) {
    std::mt19937_64 random(1225);
    for (int32_t trial = 0; trial < 100; ++trial) {
        // The top cell is past the last one, so it is always covered.
        const window w{random(), random() | uint64_t{1} << 63};
        for (int32_t advance = 1; advance < 64; ++advance) {
            window expected{0, 0};
            for (int32_t offset = 0; offset < 128; ++offset) {
                const bool covered = offset + advance >= 128 || covered_at(w, offset + advance);
                if (!covered) continue;
                if (offset < 64) {
                    expected.near |= uint64_t{1} << offset;
                } else {
                    expected.far |= uint64_t{1} << (offset - 64);
                }
            }
            for (const window moved : {moved_on(w, advance), moved_on_portably(w, advance)}) {
                EXPECT_EQ(moved.near, expected.near) << "by " << advance;
                EXPECT_EQ(moved.far, expected.far) << "by " << advance;
            }
        }
    }
}

}  // namespace
