// Stepping the piece order one settle at a time: which piece the reference
// search places at each depth.
#pragma once

#include <cstdint>

#include "builtin/search/search_loop.h"

// The bound of the class skip for piece number a: the largest number of its
// class, or -1 for a piece that is itself the largest of its class.
int32_t class_skip_bound(int32_t a);

// Class skip at depth k, ascending reset of the deeper depths, and one more
// permutation counted.
void settle_piece_order(int32_t k);

// Puts the next larger piece at depth k and settles it: 1 when there was one,
// 0 (nothing changed) when depth k is exhausted. Hands the progress
// checkpoint to `events` when its settle brings the permutations to a
// multiple of PROGRESS_INTERVAL, as the search does.
int32_t advance_piece_order(int32_t k, const search_events& events);
