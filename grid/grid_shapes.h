// Shapes on a grid: their orientations, one form for all rotations of a
// shape (to tell congruent shapes), the mirror image's form, and the
// symmetries of a goal shape, all up to the grid's translations.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/grid_kind.h"
#include "geometry/piece_record.h"

// The distinct orientations of a shape under the grid's rotations, each
// moved home (grid_home), in the order the rotations first produce them:
// the shape itself first.
std::vector<std::vector<cube_pos>> grid_orientations(grid_kind grid, const std::vector<cube_pos>& cells);

// One form shared by every rotation of a shape: the least orientation
// (compared cell by cell in scan order). Two shapes are rotations of each
// other exactly when their forms are equal.
std::vector<cube_pos> grid_canonical_shape(grid_kind grid, const std::vector<cube_pos>& cells);

// The mirror image's form (the grid's first reflection, then as above).
std::vector<cube_pos> grid_mirror_canonical_shape(grid_kind grid, const std::vector<cube_pos>& cells);

// A turn of the grid that maps a shape onto itself.
struct grid_symmetry {
    int32_t turn;  // the turn's number (grid/grid_turns.h)
    bool mirror;   // a reflection
    // By cell of the shape, in the shape's order: where the turn, followed by
    // a translation of the grid, takes it (a cell of the shape).
    std::vector<cube_pos> image;
};

// The rotations (and, when asked, the reflections after them) that map
// `cells` onto itself and `optional` (a subset of `cells`, the cells that may
// stay empty) onto itself, followed by a translation of the grid; in turn
// order, the identity first.
std::vector<grid_symmetry> grid_shape_symmetries(grid_kind grid, const std::vector<cube_pos>& cells,
                                                 const std::vector<cube_pos>& optional,
                                                 bool with_reflections);
