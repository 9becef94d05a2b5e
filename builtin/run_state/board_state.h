// The built-in run's board and the cell at which its next piece is anchored.
#pragma once

#include "geometry/board.h"
#include "geometry/piece_record.h"

// Cell codes: CELL_WALL on the border, CELL_EMPTY or a piece number inside.
extern board_cells board;
// The cell at which the next piece is anchored.
extern cube_pos scan_cursor;

// Sets the board to a fresh one.
void init_board();
