#include "search/occupancy.h"

namespace {

void set_cell(occupancy& bits, int32_t s) {
    if (s < 64) {
        bits.low |= uint64_t{1} << s;
    } else {
        bits.high |= uint64_t{1} << (s - 64);
    }
}

constexpr std::array<int32_t, SHAPE_COUNT> SHAPE_BASES = {BLOCK_CLASS_BASE, SLAB_CLASS_BASE, UNIT_CLASS_BASE};

}  // namespace

void build_placement_tables(placement_tables& tables) {
    for (int32_t shape = 0; shape < SHAPE_COUNT; ++shape) {
        tables.orientations[static_cast<size_t>(shape)] =
            orientation_count[static_cast<size_t>(SHAPE_BASES[static_cast<size_t>(shape)])];
    }
    for (int32_t s = 0; s < SCAN_CELLS; ++s) {
        const cube_pos anchor = scan_cell(s);
        for (int32_t shape = 0; shape < SHAPE_COUNT; ++shape) {
            const auto& row = orientation_table[static_cast<size_t>(SHAPE_BASES[static_cast<size_t>(shape)])];
            for (int32_t o = 0; o < SHAPE_ORIENTATIONS; ++o) {
                occupancy mask{0, 0};
                if (o >= tables.orientations[static_cast<size_t>(shape)]) {
                    mask.high = OFF_BOARD_BIT;
                } else {
                    const piece_record& record = row[static_cast<size_t>(o)];
                    for (int32_t i = 0; i < record.cube_count; ++i) {
                        const cube_pos& c = record.cubes[static_cast<size_t>(i)];
                        const cube_pos target{anchor.x + c.x, anchor.y + c.y, anchor.z + c.z};
                        if (!is_inner(target)) {
                            mask = {0, OFF_BOARD_BIT};
                            break;
                        }
                        set_cell(mask, scan_index(target));
                    }
                }
                tables.masks[static_cast<size_t>(s)][static_cast<size_t>(shape)][static_cast<size_t>(o)] =
                    mask;
            }
        }
        occupancy forward{0, 0};
        const cube_pos neighbours[] = {{anchor.x + 1, anchor.y, anchor.z},
                                       {anchor.x, anchor.y + 1, anchor.z},
                                       {anchor.x, anchor.y, anchor.z + 1}};
        for (const cube_pos& n : neighbours) {
            if (is_inner(n)) set_cell(forward, scan_index(n));
        }
        tables.forward[static_cast<size_t>(s)] = forward;
    }
}
