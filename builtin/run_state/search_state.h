// The search's per-depth tables: which piece stands at each depth, which of
// its orientations is being tried, and where it was anchored.
#pragma once

#include <array>
#include <cstdint>

#include "geometry/piece_record.h"

constexpr int32_t DEPTH_COUNT = PIECE_COUNT;  // one depth per piece
constexpr int32_t LAST_DEPTH = DEPTH_COUNT - 1;

// Always a permutation of the piece numbers 0-16.
extern std::array<int32_t, DEPTH_COUNT> piece_order;
// -1 while no orientation has been tried for the piece now at that depth.
extern std::array<int32_t, DEPTH_COUNT> orientation_choice;
extern std::array<cube_pos, DEPTH_COUNT> anchor_positions;
