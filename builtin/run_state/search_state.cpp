/*
 * Holds the per-depth tables; piece_order starts as zeros, not a permutation.
 */
#include "builtin/run_state/search_state.h"

std::array<int32_t, DEPTH_COUNT> piece_order;
std::array<int32_t, DEPTH_COUNT> orientation_choice;
std::array<cube_pos, DEPTH_COUNT> anchor_positions;
