// An order to build a puzzle's filling with the real pieces, for any
// polycubes: each copy lowered straight down where it can be, else slid in
// from a side, else placed with the pieces around it moved together.
#pragma once

#include <cstdint>
#include <vector>

#include "view/record/puzzle_record.h"

enum class step_move : uint8_t {
    lower,         // straight down from above the box
    from_plus_x,   // slid in along -x, from beyond the box's +x side
    from_minus_x,  // slid in along +x
    from_plus_y,
    from_minus_y,
    together,  // no straight move frees its path: it goes in with its neighbours
};

struct assembly_step {
    int32_t copy;  // index into puzzle_solution::copies
    step_move move;
};

// The sets of placed copies the search for an order may try, for each of its
// two rounds, before it gives up. Where a resting order exists the first try
// finds it; where none does, both rounds together took at most 0.35 s for a
// 12x12x12 box cut at random into some 400 pieces.
constexpr int32_t ORDER_SEARCH_BUDGET = 20000;

// One step per copy, every copy once. A copy may be lowered when no cell of
// a copy placed before it lies above any of its cells; it may be slid in from
// a side when no placed cell lies beyond any of its cells on that side. It
// rests wholly when each of its cells lies on the floor, on a cell of its own
// or on a placed copy, and partly when only some do.
// The order is searched for first: one in which every copy is lowered and
// rests on something, copies that rest wholly tried first; then one in which
// a copy may also be slid in, resting on something. Of the copies alike, the
// lowest comes first, then the farthest from the viewer of the drawings (who
// looks from +x, -y, +z), then the first in the record. Where neither search
// finds an order within its budget, the steps are taken one by one: a copy
// lowered resting on something, else lowered, else slid in, else the first
// left goes in together with the pieces around it. On the grids other than
// cubes the order is plan_grid_assembly's.
std::vector<assembly_step> plan_puzzle_assembly(const puzzle_header& header, const puzzle_solution& solution);

// How a step says its move, after "piece C": "lowered straight down", ...
const char* move_words(step_move move);
