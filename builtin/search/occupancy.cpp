/*
 * Turns the orientation table into the bit masks the search loop tests, so that table must be
 * filled first. Cells relative to the anchor come first, and the paired masks and the block check
 * are derived from them; the per-cell masks come from coordinates instead. An orientation that
 * breaks the loop's fixed assumptions ends the program.
 */
#include "builtin/search/occupancy.h"
#include "geometry/index.h"
#include "process/exit_status.h"

#include <cstdio>

namespace {

// Takes s from 0 to 127; 70 sets bit 6 of the far word. The split keeps each shift below 64.
void set_cell(window& bits, int32_t s) {
    if (s < 64) {
        bits.near |= uint64_t{1} << s;
    } else {
        bits.far |= uint64_t{1} << (s - 64);
    }
}

}  // namespace

void build_placement_tables(placement_tables& tables) {
    // One piece stands for its whole shape. The loops below index its row by the expected count,
    // so this check comes before them.
    for (int32_t shape = 0; shape < SHAPE_COUNT; ++shape) {
        const int32_t base = at(SHAPE_CLASS_BASE, shape);
        const int32_t count = at(orientation_count, base);
        if (count != at(SHAPE_ORIENTATIONS, shape)) {
            std::printf("piece %d has %d orientations, not %d\n", base + 1, count,
                        at(SHAPE_ORIENTATIONS, shape));
            stop_program_abnormally();
        }
    }
    for (int32_t slot = 0; slot < PLACEMENT_SLOTS; ++slot) {
        const int32_t shape = shape_of_slot(slot);
        const int32_t o = slot - at(SHAPE_FIRST_SLOT, shape);
        const piece_record& record = at(at(orientation_table, at(SHAPE_CLASS_BASE, shape)), o);
        window relative{0, 0};
        for (int32_t i = 0; i < record.cube_count; ++i) {
            const cube_pos& c = at(record.cubes, i);
            set_cell(relative, scan_offset(c));
        }
        // The fit tests skip the far word for slots not marked wide, so an unmarked reach would
        // hide overlaps. A cube three layers up lies 75 places on, in the far word.
        if ((relative.far != 0) != at(WIDE_SLOT, slot)) {
            std::printf("orientation %d of piece %d does not reach as far as expected\n", o + 1,
                        at(SHAPE_CLASS_BASE, shape) + 1);
            stop_program_abnormally();
        }
        at(tables.relative, slot) = relative;
    }
    for (int32_t p = 0; p < SLOT_PAIRS; ++p) {
        slot_pair& pair = at(tables.pairs, p);
        pair.fitting.fill(0);
        for (size_t half = 0; half < 2; ++half) {
            const int32_t slot = at(PAIR_SLOTS, p)[half];
            const window cells = slot == NO_SLOT ? window{0, 0} : at(tables.relative, slot);
            pair.near_cells[half] = cells.near;
            pair.far_cells[half] = cells.far;
            // An empty half has no cells and always tests clear, so it must add no slot bit.
            if (slot == NO_SLOT) continue;
            // Half h fits when both its quarters are clear.
            const uint32_t both_quarters = uint32_t{3} << (2 * half);
            // For slots 0 and 1, outcome 15 yields both bits, while outcome 7 has only half 0
            // fully clear and yields slot 0 alone.
            for (uint32_t outcome = 0; outcome < CLEAR_QUARTER_CASES; ++outcome) {
                if ((outcome & both_quarters) == both_quarters) pair.fitting[outcome] |= uint32_t{1} << slot;
            }
        }
    }
    for (int32_t o = 0; o < SHAPE_ORIENTATIONS[SHAPE_BLOCK]; ++o) {
        if ((at(tables.relative, o).near & BLOCK_CORE) != BLOCK_CORE) {
            std::printf("orientation %d of piece %d does not hold the cube at its anchor\n", o + 1,
                        BLOCK_CLASS_BASE + 1);
            stop_program_abnormally();
        }
    }
    // Scan offsets run on from one row into the next, so a piece sticking out in x would look like
    // one covering the next row's first cell. Only the coordinates show this, hence a separate
    // mask per anchor.
    for (int32_t s = 0; s < SCAN_CELLS; ++s) {
        const cube_pos anchor = scan_cell(s);
        uint32_t& inside = at(tables.inside, s);
        inside = 0;
        for (int32_t shape = 0; shape < SHAPE_COUNT; ++shape) {
            const auto& row = at(orientation_table, at(SHAPE_CLASS_BASE, shape));
            for (int32_t o = 0; o < at(SHAPE_ORIENTATIONS, shape); ++o) {
                const piece_record& record = at(row, o);
                bool stays_inside = true;
                for (int32_t i = 0; i < record.cube_count; ++i) {
                    const cube_pos& c = at(record.cubes, i);
                    stays_inside = stays_inside && is_inner({anchor.x + c.x, anchor.y + c.y, anchor.z + c.z});
                }
                if (stays_inside) inside |= uint32_t{1} << (at(SHAPE_FIRST_SLOT, shape) + o);
            }
        }
        uint64_t forward = 0;
        const cube_pos neighbours[] = {{anchor.x + 1, anchor.y, anchor.z},
                                       {anchor.x, anchor.y + 1, anchor.z},
                                       {anchor.x, anchor.y, anchor.z + 1}};
        for (const cube_pos& n : neighbours) {
            // The neighbours lie 1, 5 and 25 places on, so the near word is enough. The last cell
            // has none, and its mask stays 0.
            if (is_inner(n)) forward |= uint64_t{1} << (scan_index(n) - s);
        }
        at(tables.forward, s) = forward;
    }
}
