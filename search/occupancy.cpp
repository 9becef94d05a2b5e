/*
 * Fills the tables that the search loop reads instead of testing cubes one by one. The cells of
 * each placement slot, relative to its anchor, are worked out first, because the slot pairs and
 * the block check read them; the masks per anchor cell come straight from the orientation table.
 * That table and its counts must therefore be filled before this runs. Where they disagree with
 * the layout fixed at compile time, the program stops.
 */
#include "search/occupancy.h"

#include <cstdio>

namespace {

// Expects s from 0 to 127: a shift by 64 or more is undefined, hence the two words.
void set_cell(occupancy& bits, int32_t s) {
    if (s < 64) {
        bits.low |= uint64_t{1} << s;
    } else {
        bits.high |= uint64_t{1} << (s - 64);
    }
}

// The first piece of each class stands for its whole shape.
constexpr std::array<int32_t, SHAPE_COUNT> SHAPE_BASES = {BLOCK_CLASS_BASE, SLAB_CLASS_BASE, UNIT_CLASS_BASE};

}  // namespace

void build_placement_tables(placement_tables& tables) {
    for (int32_t shape = 0; shape < SHAPE_COUNT; ++shape) {
        const int32_t base = SHAPE_BASES[static_cast<size_t>(shape)];
        const int32_t count = orientation_count[static_cast<size_t>(base)];
        // Slots are numbered from these constants, so another count would leave slots without an
        // orientation or orientations without a slot.
        if (count != SHAPE_ORIENTATIONS[static_cast<size_t>(shape)]) {
            std::printf("piece %d has %d orientations, not %d\n", base + 1, count,
                        SHAPE_ORIENTATIONS[static_cast<size_t>(shape)]);
            stop_program_abnormally();
        }
    }
    for (int32_t slot = 0; slot < PLACEMENT_SLOTS; ++slot) {
        // With blocks in slots 0-2, slabs in 3-8 and the unit cube in 9, slot 5 is shape 1,
        // orientation index 2.
        const int32_t shape = slot < SHAPE_FIRST_SLOT[1] ? 0 : (slot < SHAPE_FIRST_SLOT[2] ? 1 : 2);
        const int32_t o = slot - SHAPE_FIRST_SLOT[static_cast<size_t>(shape)];
        const piece_record& record =
            orientation_table[static_cast<size_t>(SHAPE_BASES[static_cast<size_t>(shape)])]
                             [static_cast<size_t>(o)];
        occupancy relative{0, 0};
        for (int32_t i = 0; i < record.cube_count; ++i) {
            const cube_pos& c = record.cubes[static_cast<size_t>(i)];
            // Offsets may be negative as long as the sum is not: (-1, 1, 0) gives bit 4, (1, 1, 1)
            // bit 31.
            set_cell(relative, c.x + 5 * c.y + 25 * c.z);
        }
        if ((relative.high != 0) != WIDE_SLOT[static_cast<size_t>(slot)]) {
            std::printf("orientation %d of piece %d does not reach as far as expected\n", o + 1,
                        SHAPE_BASES[static_cast<size_t>(shape)] + 1);
            stop_program_abnormally();
        }
        tables.relative[static_cast<size_t>(slot)] = relative;
    }
    for (int32_t p = 0; p < SLOT_PAIRS; ++p) {
        slot_pair& pair = tables.pairs[static_cast<size_t>(p)];
        pair.fitting.fill(0);
        for (size_t half = 0; half < 2; ++half) {
            const int32_t slot = PAIR_SLOTS[static_cast<size_t>(p)][half];
            const occupancy cells =
                slot == NO_SLOT ? occupancy{0, 0} : tables.relative[static_cast<size_t>(slot)];
            pair.near_cells[half] = cells.low;
            pair.far_cells[half] = cells.high;
            // An absent half has empty masks that overlap nothing, so it must not get a fitting
            // bit.
            if (slot == NO_SLOT) continue;
            // Half h fits when both its quarters are clear.
            const uint32_t both_quarters = uint32_t{3} << (2 * half);
            // Half 0 reads outcome bits 0 and 1, half 1 bits 2 and 3: outcome 7 admits only half
            // 0, outcome 15 both.
            for (uint32_t outcome = 0; outcome < CLEAR_QUARTER_CASES; ++outcome) {
                if ((outcome & both_quarters) == both_quarters) pair.fitting[outcome] |= uint32_t{1} << slot;
            }
        }
    }
    // The loop rejects all blocks at once when this core is not free, which holds only if every
    // block orientation contains it. Block slots start at 0, so o is the slot.
    for (int32_t o = 0; o < SHAPE_ORIENTATIONS[0]; ++o) {
        if ((tables.relative[static_cast<size_t>(o)].low & BLOCK_CORE) != BLOCK_CORE) {
            std::printf("orientation %d of piece %d does not hold the cube at its anchor\n", o + 1,
                        BLOCK_CLASS_BASE + 1);
            stop_program_abnormally();
        }
    }
    for (int32_t s = 0; s < SCAN_CELLS; ++s) {
        const cube_pos anchor = scan_cell(s);
        uint32_t& inside = tables.inside[static_cast<size_t>(s)];
        inside = 0;
        for (int32_t shape = 0; shape < SHAPE_COUNT; ++shape) {
            const auto& row = orientation_table[static_cast<size_t>(SHAPE_BASES[static_cast<size_t>(shape)])];
            for (int32_t o = 0; o < SHAPE_ORIENTATIONS[static_cast<size_t>(shape)]; ++o) {
                const piece_record& record = row[static_cast<size_t>(o)];
                bool stays_inside = true;
                for (int32_t i = 0; i < record.cube_count; ++i) {
                    const cube_pos& c = record.cubes[static_cast<size_t>(i)];
                    // Tested on coordinates because bits hide the edges: one step in x from x = 5
                    // leaves the cube, yet its scan index is that of the next row's first cell.
                    stays_inside = stays_inside && is_inner({anchor.x + c.x, anchor.y + c.y, anchor.z + c.z});
                }
                if (stays_inside) inside |= uint32_t{1} << (SHAPE_FIRST_SLOT[static_cast<size_t>(shape)] + o);
            }
        }
        uint64_t forward = 0;
        const cube_pos neighbours[] = {{anchor.x + 1, anchor.y, anchor.z},
                                       {anchor.x, anchor.y + 1, anchor.z},
                                       {anchor.x, anchor.y, anchor.z + 1}};
        for (const cube_pos& n : neighbours) {
            // Bits 1, 5 and 25 count from the anchor, like the loop's window; the last cell gets
            // 0.
            if (is_inner(n)) forward |= uint64_t{1} << (scan_index(n) - s);
        }
        tables.forward[static_cast<size_t>(s)] = forward;
    }
}
