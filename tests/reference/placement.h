// Filling the board one piece at a time in scan order: the placement steps
// of the reference search. The program's own loop does the same work on
// bits (search/search_loop.cpp) and never calls these.
#pragma once

#include <cstdint>

#include "builtin/run_state/board_state.h"
#include "geometry/piece_record.h"

// Result codes of find_next_empty_cell.
constexpr int32_t CELL_FOUND = 0;
constexpr int32_t BOARD_FULL = 1;
constexpr int32_t DEAD_CELL = -1;

// Finds the first empty cell at or after `cursor` in scan order (z slowest,
// then y, then x). CELL_FOUND moves the cursor there; BOARD_FULL and DEAD_CELL
// (all three forward neighbours occupied) leave it unchanged.
int32_t find_next_empty_cell(cube_pos& cursor);

// Places `record` with its anchor at `anchor` if every target cell is empty:
// 1 placed, 0 refused with the board unchanged. Counts every call.
int32_t try_place_piece(const piece_record& record, const cube_pos& anchor);

// Clears the cells of a placement; 0 if a target cell does not hold the piece.
int32_t remove_piece(const piece_record& record, const cube_pos& anchor);
