// The board's 125 inner cells as bits, in scan order, for the search loop.
#pragma once

#include <array>
#include <cstdint>

#include "pieces/catalogue.h"
#include "pieces/orientations.h"
#include "pieces/piece_record.h"
#include "search/board.h"

// Bit s stands for the inner cell with scan index s = (z-1)*25 + (y-1)*5 + (x-1),
// so the first empty cell in scan order is the lowest clear bit.
struct occupancy {
    uint64_t low;   // scan indices 0-63
    uint64_t high;  // scan indices 64-124; bits 61-63 are always set
};

constexpr int32_t SCAN_CELLS = INNER_CELLS;
constexpr int32_t SHAPE_COUNT = 3;         // blocks, slabs, unit cubes
constexpr int32_t SHAPE_ORIENTATIONS = 6;  // the most any shape has
// Bits 125-127 belong to no cell and are always occupied; a placement mask that
// includes bit 127 is one that leaves the puzzle space, so it never fits.
constexpr uint64_t SPARE_BITS = ~uint64_t{0} << (SCAN_CELLS - 64);
constexpr uint64_t OFF_BOARD_BIT = uint64_t{1} << 63;

constexpr occupancy EMPTY_OCCUPANCY = {0, SPARE_BITS};

constexpr cube_pos scan_cell(int32_t s) { return {s % 5 + 1, s / 5 % 5 + 1, s / 25 + 1}; }
constexpr int32_t scan_index(const cube_pos& c) { return (c.z - 1) * 25 + (c.y - 1) * 5 + (c.x - 1); }
static_assert(scan_index(scan_cell(124)) == 124 && scan_cell(0) == cube_pos{1, 1, 1});

// Shape 0, 1 or 2 of a piece number.
constexpr int32_t shape_of(int32_t piece_number) {
    return piece_number <= BLOCK_CLASS_LAST ? 0 : (piece_number <= SLAB_CLASS_LAST ? 1 : 2);
}

// For every anchor cell and shape: the cells each orientation covers there.
struct placement_tables {
    std::array<std::array<std::array<occupancy, SHAPE_ORIENTATIONS>, SHAPE_COUNT>, SCAN_CELLS> masks;
    // The in-cube forward neighbours (x+1, y+1, z+1) of each cell: when all
    // are covered the cell is dead.
    std::array<occupancy, SCAN_CELLS> forward;
    std::array<int32_t, SHAPE_COUNT> orientations;  // per shape
};

// Builds the tables from the orientation table (identical pieces share rows).
void build_placement_tables(placement_tables& tables);
