// The unique solutions found so far, each a whole copy of the board as found.
#pragma once

#include <array>
#include <cstdint>

#include "geometry/board.h"

constexpr int32_t SOLUTION_STORE_CAPACITY = 50000;

using solution_slots = std::array<board_cells, SOLUTION_STORE_CAPACITY>;

// Reserves the store, all of its slots, for the rest of the process: some
// 69 MB that a run takes when it begins rather than the program's image at
// exec, so that --help and --version need almost no memory. False when the
// memory cannot be had; a store already reserved is kept as it is.
bool reserve_solution_store();

// Entry n holds the (n + 1)-th unique solution; the solutions counter is the
// number of entries in use. Only once reserve_solution_store has succeeded.
solution_slots& solution_store();

// The number of entries that hold a solution.
int32_t stored_solution_count();
