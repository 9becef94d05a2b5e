// The 5x5x5 puzzle space inside a 7x7x7 array with a wall border, and the
// operations that fill it one piece at a time in scan order.
#pragma once

#include <array>
#include <cstdint>

#include "model/piece_record.h"

constexpr int32_t BOARD_SIDE = 7;
constexpr int32_t BOARD_CELLS = BOARD_SIDE * BOARD_SIDE * BOARD_SIDE;
constexpr int32_t INNER_SIDE = 5;
constexpr int32_t INNER_CELLS = INNER_SIDE * INNER_SIDE * INNER_SIDE;
constexpr int32_t WALL_CELLS = BOARD_CELLS - INNER_CELLS;
static_assert(WALL_CELLS == 218);

constexpr int32_t CELL_WALL = -1;
constexpr int32_t CELL_EMPTY = -2;

using board_cells = std::array<int32_t, BOARD_CELLS>;

// Cell codes: CELL_WALL on the border, CELL_EMPTY or a piece number inside.
extern board_cells board;
// The cell at which the next piece is anchored.
extern cube_pos scan_cursor;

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

// Result codes of find_next_empty_cell.
constexpr int32_t CELL_FOUND = 0;
constexpr int32_t BOARD_FULL = 1;
constexpr int32_t DEAD_CELL = -1;

void init_board();

// Finds the first empty cell at or after `cursor` in scan order (z slowest,
// then y, then x). CELL_FOUND moves the cursor there; BOARD_FULL and DEAD_CELL
// (all three forward neighbours occupied) leave it unchanged.
int32_t find_next_empty_cell(cube_pos& cursor);

// Places `record` with its anchor at `anchor` if every target cell is empty:
// 1 placed, 0 refused with the board unchanged. Counts every call.
int32_t try_place_piece(const piece_record& record, const cube_pos& anchor);

// Clears the cells of a placement; 0 if a target cell does not hold the piece.
int32_t remove_piece(const piece_record& record, const cube_pos& anchor);
