// The 5x5x5 puzzle space inside a 7x7x7 array with a wall border, and the
// order in which the search visits its cells.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "geometry/index.h"
#include "geometry/piece_record.h"

constexpr int32_t BOARD_SIDE = 7;
constexpr int32_t BOARD_CELLS = BOARD_SIDE * BOARD_SIDE * BOARD_SIDE;
constexpr int32_t INNER_SIDE = 5;
constexpr int32_t INNER_CELLS = INNER_SIDE * INNER_SIDE * INNER_SIDE;
constexpr int32_t WALL_CELLS = BOARD_CELLS - INNER_CELLS;
static_assert(WALL_CELLS == 218);

constexpr int32_t CELL_WALL = -1;
constexpr int32_t CELL_EMPTY = -2;

using board_cells = std::array<int32_t, BOARD_CELLS>;

// Flat index of cell (x, y, z): z varies fastest in memory.
constexpr int32_t cell_index(int32_t x, int32_t y, int32_t z) {
    return (x * BOARD_SIDE + y) * BOARD_SIDE + z;
}
constexpr int32_t cell_index(const cube_pos& c) { return cell_index(c.x, c.y, c.z); }

constexpr bool on_board(const cube_pos& c) {
    return c.x >= 0 && c.x < BOARD_SIDE && c.y >= 0 && c.y < BOARD_SIDE && c.z >= 0 && c.z < BOARD_SIDE;
}
constexpr bool is_inner(const cube_pos& c) {
    return c.x >= 1 && c.x <= INNER_SIDE && c.y >= 1 && c.y <= INNER_SIDE && c.z >= 1 && c.z <= INNER_SIDE;
}

// The scan order of the inner cells: z slowest, then y, then x. Scan index s
// is cell ((s mod 5) + 1, (s / 5 mod 5) + 1, s / 25 + 1).
constexpr int32_t SCAN_CELLS = INNER_CELLS;
constexpr cube_pos scan_cell(int32_t s) {
    return {s % INNER_SIDE + 1, s / INNER_SIDE % INNER_SIDE + 1, s / (INNER_SIDE * INNER_SIDE) + 1};
}
constexpr int32_t scan_index(const cube_pos& c) {
    return ((c.z - 1) * INNER_SIDE + (c.y - 1)) * INNER_SIDE + (c.x - 1);
}
// How many scan places a cube at `offset` from a cell lies after it.
constexpr int32_t scan_offset(const cube_pos& offset) {
    return (offset.z * INNER_SIDE + offset.y) * INNER_SIDE + offset.x;
}
static_assert(scan_index(scan_cell(SCAN_CELLS - 1)) == SCAN_CELLS - 1 && scan_cell(0) == cube_pos{1, 1, 1});

// A board with CELL_WALL on the border and CELL_EMPTY inside.
constexpr board_cells fresh_board() {
    board_cells cells{};
    for (int32_t x = 0; x < BOARD_SIDE; ++x) {
        for (int32_t y = 0; y < BOARD_SIDE; ++y) {
            for (int32_t z = 0; z < BOARD_SIDE; ++z) {
                at(cells, cell_index(x, y, z)) = is_inner({x, y, z}) ? CELL_EMPTY : CELL_WALL;
            }
        }
    }
    return cells;
}
