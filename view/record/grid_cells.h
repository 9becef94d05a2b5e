// What a stored position of each grid is in space, for the drawings and the
// STL files: the solid it fills (unit cubes, triangular prisms of edge 1,
// balls of diameter 1, the 24 tetrahedra of a unit cube, the tetrahedron and
// the four corner eighths of octahedra of a unit cube), on top of the grid
// layer's cells, neighbours and turns (grid/).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/grid_kind.h"
#include "geometry/piece_record.h"

struct point3 {
    double x;
    double y;
    double z;
};

constexpr point3 operator+(const point3& a, const point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr point3 operator-(const point3& a, const point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr point3 operator*(double k, const point3& a) { return {k * a.x, k * a.y, k * a.z}; }
constexpr double dot(const point3& a, const point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr point3 cross(const point3& a, const point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A convex cell: its corners and its faces, each a list of corners wound
// counter-clockwise seen from outside.
struct cell_solid {
    std::vector<point3> corners;
    std::vector<std::vector<int32_t>> faces;
};

// The radius of a ball of the sphere grid.
constexpr double SPHERE_RADIUS = 0.5;

// Whether stored position `p` (each coordinate 0 or more) is a cell of the grid.
bool is_grid_cell(grid_kind grid, const cube_pos& p);

// The solid of cell `p` in space, in units of the grid's edge (the cube's,
// the prism's edge and height, the ball's diameter). A ball comes as its
// centre alone (one corner, no face): its solid is round.
cell_solid cell_shape(grid_kind grid, const cube_pos& p);

// A point inside cell `p`: the centre of its corners (of the ball).
point3 cell_centre(grid_kind grid, const cube_pos& p);

// A move by `step` stored positions as a move in space: exact for the
// grid's translations (on prisms x + y even, on the grids that cut cubes
// whole blocks), and the move of the same part of a block otherwise.
point3 offset_in_space(grid_kind grid, const cube_pos& step);

// The same for a point of stored positions (a cell filling [x, x + 1] along
// x): linear, so that directions and lengths come out right.
point3 point_in_space(grid_kind grid, const point3& stored);

// A translation of the grid at or below `low` in every coordinate, as close
// to it as the grid allows: a drawing's cells moved back by it keep their
// kind (an up triangle stays up, a block's corner the same corner).
cube_pos lattice_floor(grid_kind grid, const cube_pos& low);

// The stored positions that share a face with cell `p` (touch it, for
// balls); some may lie outside any box (negative coordinates).
std::vector<cube_pos> face_neighbours(grid_kind grid, const cube_pos& p);

// The layer a cell belongs to where a drawing lifts layers apart: the
// stored z on cubes, prisms and spheres, the unit cube's layer on the grids
// that cut cubes.
int32_t cell_layer(grid_kind grid, const cube_pos& p);

// How many such layers a box of `size` stored positions has.
int32_t layer_count(grid_kind grid, const cube_pos& size);

// A turn of space as a matrix (rows), about the origin.
using rotation3 = std::array<point3, 3>;

constexpr point3 rotate(const rotation3& r, const point3& p) {
    return {dot(r[0], p), dot(r[1], p), dot(r[2], p)};
}

// Whether the cells `copy` are cells `shape` turned by a rotation of the grid
// and moved along it.
bool congruent_cells(grid_kind grid, const std::vector<cube_pos>& shape, const std::vector<cube_pos>& copy);
