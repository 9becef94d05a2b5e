// Any polycube: its cells, its orientations under the 24 rotations, and the
// rotations and reflections that map a cell set (a box) onto itself. Used by
// the general packing search; the built-in catalogue's table comes from the
// rotation sweep (pieces/rotation_sweep.h), whose order it keeps.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/piece_record.h"

// A signed permutation matrix: row i of the image is sum_j m[i][j] * c[j].
using cube_matrix = std::array<std::array<int32_t, 3>, 3>;

constexpr int32_t ROTATION_COUNT = 24;
constexpr int32_t REFLECTION_COUNT = 24;

// The 24 rotations (determinant +1), the identity first.
const std::array<cube_matrix, ROTATION_COUNT>& cube_rotations();
// The 24 reflections and rotoreflections (determinant -1).
const std::array<cube_matrix, REFLECTION_COUNT>& cube_reflections();

cube_pos apply_matrix(const cube_matrix& m, const cube_pos& c);
int32_t matrix_determinant(const cube_matrix& m);

// Scan order of cells: z slowest, then y, then x fastest.
bool cell_before(const cube_pos& a, const cube_pos& b);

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
