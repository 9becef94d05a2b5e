// Taking an assembly apart on a grid whose moves are not the cube's (the
// triangular prisms): the same rules and the same level as on cubes
// (disassembly/disassembly.h), with the grid's move axes and its steps
// (grid/grid_moves.h). A step along an edge direction of the triangles takes
// each cell through the cell between it and where it lands, so a move is
// free only when that cell is free too.
#pragma once

#include <vector>

#include "disassembly/assembly.h"
#include "geometry/grid_kind.h"

// Analyses `pieces` (cells as stored positions of the grid, no two pieces
// sharing a cell) on a grid that has moves. A search of a part keeps at most
// DISASSEMBLY_MAX_STATES states; more than DISASSEMBLY_MAX_PIECES pieces are
// not analysed.
disassembly_result analyse_grid_disassembly(grid_kind grid, const std::vector<assembly_piece>& pieces);
