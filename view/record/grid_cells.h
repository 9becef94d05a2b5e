// The five grids a puzzle's cells may stand on, and what a stored position
// of each is in space: whether it is a cell at all, the solid it fills (unit
// cubes, triangular prisms of edge 1, balls of diameter 1, the 24 tetrahedra
// of a unit cube, the tetrahedron and the four corner eighths of octahedra
// of a unit cube) and its face neighbours.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "geometry/piece_record.h"

enum class cell_grid : uint8_t { cubes, prisms, spheres, rhombic, tetra_octa };

constexpr int32_t GRID_KINDS = 5;

// The word a record's "Grid" line names each grid with (cubes are never named).
constexpr std::array<std::string_view, GRID_KINDS> GRID_WORDS = {"cubes", "prisms", "spheres", "rhombic",
                                                                 "tetra-octa"};

constexpr std::string_view grid_word(cell_grid g) { return GRID_WORDS[static_cast<size_t>(g)]; }

// The grid a word names; false when it names none.
bool grid_named(std::string_view word, cell_grid& grid);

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
bool is_grid_cell(cell_grid grid, const cube_pos& p);

// The solid of cell `p` in space, in units of the grid's edge (the cube's,
// the prism's edge and height, the ball's diameter). A ball comes as its
// centre alone (one corner, no face): its solid is round.
cell_solid cell_shape(cell_grid grid, const cube_pos& p);

// A point inside cell `p`: the centre of its corners (of the ball).
point3 cell_centre(cell_grid grid, const cube_pos& p);

// The stored positions that share a face with cell `p` (touch it, for
// balls); some may lie outside any box (negative coordinates).
std::vector<cube_pos> face_neighbours(cell_grid grid, const cube_pos& p);

// The layer a cell belongs to where a drawing lifts layers apart: the
// stored z on cubes, prisms and spheres, the unit cube's layer on the grids
// that cut cubes.
int32_t cell_layer(cell_grid grid, const cube_pos& p);

// How many such layers a box of `size` stored positions has.
int32_t layer_count(cell_grid grid, const cube_pos& size);

// The proper rotations of the grid as matrices acting on space (rows), about
// the origin: 24 on cubes, rhombic and tetra-octa, 12 on prisms (turns about
// the vertical and half turns about horizontal axes), 120 on spheres.
using rotation3 = std::array<point3, 3>;
const std::vector<rotation3>& grid_rotations(cell_grid grid);

constexpr point3 rotate(const rotation3& r, const point3& p) {
    return {dot(r[0], p), dot(r[1], p), dot(r[2], p)};
}

// Whether the cells `copy` are cells `shape` turned by a rotation of the grid
// and moved, in space.
bool congruent_cells(cell_grid grid, const std::vector<cube_pos>& shape, const std::vector<cube_pos>& copy);
