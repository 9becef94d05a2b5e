// The rotations (and reflections) of each grid: the maps that turn a shape
// into another shape of the same grid. A turn is numbered: 0 .. rotations - 1
// the proper rotations, the identity first; rotations .. 2 * rotations - 1
// the reflections (mirror images), the first of them x -> -x. The cube grid's
// turns are the signed permutation matrices in a fixed order that the general
// search's orientation order and symmetry order follow.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/grid_kind.h"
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

// The proper rotations of a grid: 24 on cubes, 12 on prisms (6 turns about
// the vertical axis, each also with a half turn about a horizontal one), 120
// on spheres (the cube's 24 and 96 that turn a layer of the packing onto
// another), 24 on rhombic and tetra-octa. The reflections are as many.
int32_t grid_rotation_count(grid_kind grid);

// Turn `turn` (0 .. 2 * grid_rotation_count - 1) of each cell of `cells`
// into `out`, in the same order: a shape on the same grid, up to a
// translation of the grid. False when the turn does not take this shape onto
// the grid: on spheres, the 96 rotations that are not the cube's apply only
// to shapes lying in one layer of the packing.
bool grid_turn(grid_kind grid, int32_t turn, const std::vector<cube_pos>& cells, std::vector<cube_pos>& out);
