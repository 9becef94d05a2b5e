// The lines a run with --disassemble writes after a solution's "Placed"
// line: whether it comes apart, its level and its moves.
#pragma once

#include "view/record/line_source.h"
#include "view/record/puzzle_record.h"
#include "view/record/read_error.h"

// Reads "Comes apart, level L" and its "Moves" line, "Does not come apart"
// or "Not analysed: ..." when one stands next; any other line is left for
// the next reader (the solution's `apart` stays not_asked). Every copy a
// move names must be one of the solution's. True, or false with `error` set.
// On prisms the directions are x, z, u and v, one edge's length a step.
bool read_puzzle_disassembly(line_source& source, puzzle_solution& solution, read_error& error,
                             grid_kind grid = grid_kind::cubes);
