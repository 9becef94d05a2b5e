// The unique solutions found so far, each a whole copy of the board as found.
#pragma once

#include <array>
#include <cstdint>

#include "model/board.h"

constexpr int32_t SOLUTION_STORE_CAPACITY = 50000;

// Entry n holds the (n + 1)-th unique solution; the solutions counter is the
// number of entries in use. Reserved in full for the whole run.
extern std::array<board_cells, SOLUTION_STORE_CAPACITY> solution_store;

// The number of entries that hold a solution.
int32_t stored_solution_count();
