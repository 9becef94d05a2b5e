// An order to build a filling on a grid other than cubes: each copy lowered
// straight down, in space, once every copy that lies under it is in.
#pragma once

#include <vector>

#include "view/record/puzzle_record.h"
#include "view/steps/puzzle_assembly.h"

// One step per copy, every copy once. Copy A lies under copy B when a cell
// of A and a cell of B overlap seen from above and A's is the lower (its
// centre lower; balls overlap seen from above when their centres are less
// than a diameter apart across). A copy is lowered once every copy under it
// is placed; of the copies that may come next, the lowest first, then the
// farthest from the viewer of the drawings, then the first in the record.
// Where copies lie under one another round a cycle, none can be lowered:
// the first of them by that order goes in together with the pieces around it.
std::vector<assembly_step> plan_grid_assembly(const puzzle_header& header, const puzzle_solution& solution);
