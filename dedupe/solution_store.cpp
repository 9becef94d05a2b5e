/*
 * Defines the board store and clamps the solutions counter to its capacity.
 */
#include "dedupe/solution_store.h"

#include "model/run_stats.h"

std::array<board_cells, SOLUTION_STORE_CAPACITY> solution_store;

int32_t stored_solution_count() {
    return run_stats.solutions < SOLUTION_STORE_CAPACITY ? run_stats.solutions : SOLUTION_STORE_CAPACITY;
}
