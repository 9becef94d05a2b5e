// The spare placements as bits: once every cell that must be filled is
// covered, the search adds each set of spare placements (those wholly on
// cells that may stay empty) in their order. Where there are few enough,
// the ones that still fit are kept as bits from one placement added to the
// next, each child's made from its parent's (those sharing no cell with the
// placement added, and none of a class whose last copy it is), so that a
// node goes over the placements that fit alone instead of testing every
// later one against the board. The same placements in the same order: the
// same nodes and fillings. Not part of the interface (packing/packing_search.h).
#pragma once

#include <cstdint>

#include "packing/packing_plan.h"

namespace packing_internal {

struct searcher;

// The spare placements' rows of bits, into the plan (none where it has
// none or more than SPARE_BITS_PLACEMENTS).
void list_spare_rows(packing_plan& plan);

// The search from a filling of the cells that must be filled on: the
// spare placements that fit marked afresh, then each set of them added.
void finish_on_bits(searcher& s, int32_t depth);

}  // namespace packing_internal
