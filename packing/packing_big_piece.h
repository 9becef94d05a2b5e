// A piece that covers half the box or more (a box given as a piece, a
// tray, a frame) constrains every other piece: they all lie in the cells it
// leaves. The plan finds such a piece; the search places it first, at each
// of its placements in turn, and searches the rest on a plan of its own for
// the cells that placement leaves: their placements alone, a board of those
// cells, and live depths chosen for them (packing/packing_live.h). A
// filling found there is counted, checked and described on the whole plan,
// in its numbering; units and their placements are kept in it too, so that
// the walk, the workers and the parts see one plan. Not part of the
// interface (packing/packing_search.h).
#pragma once

#include <cstdint>

#include "packing/packing_listing.h"
#include "packing/packing_plan.h"

namespace packing_internal {

struct searcher;

// The class of the plan's big piece: one copy, at least BIG_SHARE of the
// cells, at most BIG_PLACEMENTS placements tried, and no cell that may stay
// empty nor class with a range of copies; -1 for none.
int32_t find_big_class(const packing_plan& plan);

// Plans the search on class `klass` first: for each of its placements, the
// plan of the cells it leaves, with live depths where their estimates say
// they pay (every depth live with `options.branching` most_constrained).
void plan_big_piece(packing_plan& plan, int32_t klass, const packing_options& options,
                    const preparing_report& report);

// The search at depth 0 of a plan with a big piece: each of its placements,
// then the plan of the cells it leaves from depth 1.
void search_big_piece(searcher& s);

// Places the big piece at `placement` (one of big_placement, in the whole
// plan's numbering) and turns the searcher to the plan of the cells it
// leaves, its board empty and its live set full at depth 1; the searcher's
// reset, or leave_big_piece, turns it back.
void enter_big_piece(searcher& s, int32_t placement);

// The number in a plan of the cells left of placement p of the whole plan.
int32_t inner_placement(const packing_plan& inner, int32_t p);

}  // namespace packing_internal
