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

// One step per copy, every copy once. A copy may be lowered when no cell of
// a copy placed before it lies above any of its cells; it may be slid in from
// a side when no placed cell lies beyond any of its cells on that side. Of the
// copies that may be lowered, one that rests on the floor or on a placed copy
// comes first; ties go to the lowest, then the farthest from the viewer of
// the drawings (who looks from +x, -y, +z), then the first in the record.
std::vector<assembly_step> plan_puzzle_assembly(const puzzle_header& header, const puzzle_solution& solution);

// How a step says its move, after "piece C": "lowered straight down", ...
const char* move_words(step_move move);
