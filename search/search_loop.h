// The backtracking search itself: the program's hot loop.
#pragma once

#include <cstdint>

#include "app/solutions_file.h"

// Searches from an empty board until the piece order at depth 0 is exhausted,
// announcing every full board. Leaves the counters, piece_order,
// orientation_choice, anchor_positions, scan_cursor and the board as the
// one-operation-at-a-time search (find, try, remove, settle, advance) does,
// and prints exactly what it prints.
void run_search(solutions_file_t& file);
