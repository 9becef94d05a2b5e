// The solid shape of one cell of a box, for the drawings that are built from
// faces (the page's 3-D view): the one place that says what a cell looks like,
// so that a grid whose cells are not cubes gives its shape here. The cells of
// the cube grid are the unit cubes [x, x+1] by [y, y+1] by [z, z+1].
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/piece_record.h"

struct space_point {
    double x;
    double y;
    double z;
};

// One flat face of a cell: its corners in order, counter-clockwise seen from
// outside, and the cell on its other side (which may lie outside the box).
struct solid_face {
    std::vector<space_point> corners;
    cube_pos neighbour;
};

// The grids a box's cells may come from; only cubes so far.
enum class cell_grid : uint8_t { cubes };

// The name the 3-D view's data gives the grid.
const char* grid_name(cell_grid grid);

// The faces of cell `cell` (0-based) of a box on `grid`, in the box's units.
std::vector<solid_face> cell_faces(cell_grid grid, const cube_pos& cell);

// Where a cell's middle is, for labels and for the distances of the view.
space_point cell_centre(cell_grid grid, const cube_pos& cell);
