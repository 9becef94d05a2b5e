/*
 * Holds the shared board and cursor; init_board() leaves the cursor alone.
 */
#include "builtin/run_state/board_state.h"

board_cells board;
cube_pos scan_cursor;

void init_board() { board = fresh_board(); }
