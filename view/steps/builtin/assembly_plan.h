// The order in which a person can build a filling with the real pieces:
// from the bottom up, each piece lowered straight down into its place.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "builtin/pieces/catalogue.h"
#include "geometry/board.h"

// Where a piece lies: the lowest and highest cell of its box.
struct piece_place {
    int32_t piece;
    cube_pos low;
    cube_pos high;
};

struct assembly_plan {
    std::array<piece_place, PIECE_COUNT> steps;  // steps[0] is placed first
};

// Works out the order of the steps. A piece may come next when
//  - no piece placed before it lies in the column straight above its box,
//    so it can be lowered from above the cube without touching one, and
//  - it rests on the floor (its lowest layer is z = 1) or every cell under
//    its lowest layer is filled by a piece placed before it.
// Of the pieces that may come next, the first in a fixed order is taken,
// preferring one that no placed piece hides in the drawings (which look from
// +x, -y, +z): the order is from the far corner of the drawings towards the
// viewer (by x - y + z of a piece's nearest cell), then lowest layer first,
// then by piece number. For boxes that fill the cube some piece may always
// come next. true done; false when some piece has no cell or at some step no piece
// may come next, with `stuck_step` (from 1) set to that step, or 0 for a
// missing piece.
bool plan_assembly(const board_cells& cells, assembly_plan& plan, int32_t& stuck_step);

// The words after "Step N of 17: piece C" that say what to do: the shape, how
// it lies and where.
std::string step_instructions(const piece_place& place);
