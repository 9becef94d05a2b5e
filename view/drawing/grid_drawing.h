// Drawings of a filling on a grid other than cubes: every cell drawn as the
// solid it is (a prism, a ball, a tetrahedron, an eighth of an octahedron),
// seen as the cube grid's drawings are, in its piece's colour, shaded by
// the way each face looks, the copies outlined. draw_filling, draw_map and
// draw_piece hand such a puzzle to these.
#pragma once

#include <string>
#include <vector>

#include "view/drawing/puzzle_drawing.h"

// As draw_filling: seen from +x, -y, +z after `request.turn` quarter turns
// about the vertical, `request.cell` the size a stored position would have
// on the cube grid (so that the drawing is as wide as a cube-grid box of the
// same stored size), `request.only_z` a layer as cell_layer counts it.
view_box draw_grid_filling(std::string& svg, const puzzle_header& header, const puzzle_solution& solution,
                           const std::vector<copy_look>& looks, const drawing_request& request,
                           double margin);

// As draw_map: the box seen from straight above, x to the right and y up.
view_box draw_grid_map(std::string& svg, const puzzle_header& header, const puzzle_solution& solution,
                       const std::vector<copy_look>& looks, const drawing_request& request, double margin);

// As draw_piece: one entry alone, from the front right above and, beside
// it, from the back left below.
view_box draw_grid_piece(std::string& svg, grid_kind grid, const puzzle_entry& entry, int32_t entry_index,
                         int32_t kinds, double cell, double margin);
