// The tray for a box of balls, rhombic-dodecahedral or tetra-octa cells:
// a block with a flat underside whose hollow is the box's cells grown by the
// clearance and swept straight up, so that the assembled box drops in from
// above and its lowest cells rest in hollows of their own shape. The floor
// under the box and the walls round its widest outline are at least the
// wall's thickness. It is cut from a sampled field as the balls are.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "geometry/piece_record.h"
#include "view/record/grid_cells.h"

// How much wider than the clearance the hollow may be, in millimetres: what
// cutting the surface from samples `grid_tray_step` apart may take off a
// point's distance from the box, so that no part of the tray comes nearer
// the cells than the clearance. On flat faces the hollow is this much wider.
double grid_tray_slack(double unit_mm, double wall_mm);

// The distance between neighbouring samples: a quarter of the wall or of
// the grid's unit, whichever is less.
double grid_tray_step(double unit_mm, double wall_mm);

// The tray's surface round the box whose cells are `cells` (stored
// positions) on `grid` (spheres, rhombic or tetra-octa), in millimetres
// where the cells are: each triangle wound counter-clockwise seen from
// outside. Empty when the tray would need more than 16 million samples.
std::vector<std::array<point3, 3>> grid_tray_surface(grid_kind grid, const std::vector<cube_pos>& cells,
                                                     double unit_mm, double clearance_mm, double wall_mm);

// The binary STL file of that tray, lifted so that its underside lies at z =
// 0; empty when the tray is too large.
std::string grid_tray_stl(grid_kind grid, const std::vector<cube_pos>& cells, double unit_mm,
                          double clearance_mm, double wall_mm);
