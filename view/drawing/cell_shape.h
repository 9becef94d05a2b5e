// The solid shape of one cell of a box, for the drawings that are built from
// faces (the page's 3-D view): the one place that says what a cell looks like
// there. The cells of the cube grid are the unit cubes [x, x+1] by [y, y+1] by
// [z, z+1]; the other grids' cells are the solids view/record/grid_cells.h
// gives, a ball as a polyhedron of many small faces.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/piece_record.h"
#include "view/record/grid_cells.h"

using space_point = point3;

// One flat face of a cell: its corners in order, counter-clockwise seen from
// outside, and the cell on its other side (which may lie outside the box; on
// balls, which touch at points only, a position that is no cell).
struct solid_face {
    std::vector<space_point> corners;
    cube_pos neighbour;
};

// The name the 3-D view's data gives the grid.
const char* grid_name(grid_kind grid);

// The faces of cell `cell` (0-based) of a box on `grid`, in the grid's units.
// cell_centre (grid_cells.h) gives where its middle is.
std::vector<solid_face> cell_faces(grid_kind grid, const cube_pos& cell);
