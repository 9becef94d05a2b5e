// The breadth-first search of one subassembly on a grid whose moves are not
// the cube's (the triangular prisms, grid/grid_moves.h): the same answer as
// find_separations (subassembly_search.h) gives on cubes, every way to split
// the subassembly with the fewest moves, so that the analysis above it
// (disassembly.h) weighs them alike. A step along an edge direction of the
// triangles takes each cell through the cell between it and where it lands,
// so a move is free only when that cell is free too. A plainer search than
// the cube's: the pairs' distances measured along the lines of cells, the
// states kept in a hash map.
#pragma once

#include <cstdint>
#include <vector>

#include "disassembly/subassembly_search.h"
#include "geometry/grid_kind.h"

// Searches the subassembly of `pieces` (indices of `assembly`, ascending, at
// most SEARCH_MAX_PIECES, cells as stored positions of the grid), each at
// `offsets` (translations of the grid, one per piece), on `grid`, which has
// moves. memory_bound when its states would take more than `memory_limit`
// bytes.
subassembly_separations find_grid_separations(grid_kind grid, const std::vector<assembly_piece>& assembly,
                                              const std::vector<int32_t>& pieces,
                                              const std::vector<piece_offset>& offsets, int64_t memory_limit);
