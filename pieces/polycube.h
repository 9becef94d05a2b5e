// Any polycube: its cells, its orientations under the 24 rotations, and the
// rotations and reflections that map a cell set (a box) onto itself: the cube
// grid's case of grid/grid_shapes.h, as matrices. The built-in catalogue's
// table comes from the rotation sweep (pieces/rotation_sweep.h), whose order
// it keeps.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/piece_record.h"
#include "grid/grid_cells.h"
#include "grid/grid_turns.h"

// Translated so that the least x, y and z are 0, and sorted in scan order.
std::vector<cube_pos> normalize_cells(const std::vector<cube_pos>& cells);

// The image of `cells` under `m`, normalised.
std::vector<cube_pos> transform_cells(const cube_matrix& m, const std::vector<cube_pos>& cells);

// The distinct normalised orientations of a shape under the 24 rotations, in
// the order the rotations first produce them (the shape itself first).
std::vector<std::vector<cube_pos>> distinct_orientations(const std::vector<cube_pos>& cells);

// One form shared by every rotation of a shape: the least of its orientations
// (compared cell by cell in scan order). Two shapes are rotations of each
// other exactly when their canonical forms are equal.
std::vector<cube_pos> canonical_shape(const std::vector<cube_pos>& cells);

// The mirror image's canonical form (x negated, then canonical).
std::vector<cube_pos> mirror_canonical_shape(const std::vector<cube_pos>& cells);

// The rotations (and, when asked, the reflections after them) whose image of
// `cells`, normalised, is the normalised cell set itself: its symmetries.
std::vector<cube_matrix> self_maps(const std::vector<cube_pos>& cells, bool with_reflections);

// The maps of self_maps(cells) that also map `optional` (a subset of
// `cells`) onto itself: the symmetries of a box with cells that may stay
// empty.
std::vector<cube_matrix> box_symmetries(const std::vector<cube_pos>& cells,
                                        const std::vector<cube_pos>& optional, bool with_reflections);
