/*
 * Storage for the search's arrays by depth and the run's counters.
 */
#include "model/search_state.h"

#include "model/run_stats.h"

std::array<int32_t, DEPTH_COUNT> piece_order;
std::array<int32_t, DEPTH_COUNT> orientation_choice;
std::array<cube_pos, DEPTH_COUNT> anchor_positions;

run_stats_t run_stats;
