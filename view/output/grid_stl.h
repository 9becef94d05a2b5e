// Pieces to print on the grids other than cubes, as binary STL files: each
// the closed surface of its cells joined into one solid, wound
// counter-clockwise seen from outside. Cells that are polyhedra keep their
// flat faces, the faces between two cells of the piece left out; balls are
// joined where they touch by a short neck, so that a piece is one solid.
#pragma once

#include <string>
#include <vector>

#include "geometry/piece_record.h"
#include "view/record/grid_cells.h"

// The radius of the neck between two touching balls, in ball diameters.
constexpr double BALL_NECK = 0.2;

// The binary STL file of the piece whose cells are `cells` (stored
// positions) on `grid`, the grid's unit (the cube's edge, the prism's edge,
// the ball's diameter) `unit_mm` millimetres, every outer face moved
// `clearance_mm` inwards (0 for none; balls shrink by as much).
std::string grid_piece_stl(grid_kind grid, const std::vector<cube_pos>& cells, double unit_mm,
                           double clearance_mm);

// The tray for a box of prisms whose cells, seen from above, cover the
// triangles `footprint` (stored x, y with z = 0) and `layers` layers high:
// a floor and walls `wall_mm` thick around the footprint grown by
// `clearance_mm`, open at the top, its inside as high as the box. Empty
// when the tray is too large to sample finely enough for its walls (more
// than 16 million points at half the wall's thickness).
std::string prism_tray_stl(const std::vector<cube_pos>& footprint, int32_t layers, double unit_mm,
                           double clearance_mm, double wall_mm);
