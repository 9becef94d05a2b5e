// How pieces move on a grid, for taking an assembly apart: the axes a piece
// may slide along (each with both signs), the translation of one step, and
// the lines of cells a step follows. On cubes the axes are x, y and z, one
// cell a step. On prisms they are x, z and the two other edge directions of
// the triangles, u (60 degrees) and v (120 degrees), one edge length a step:
// a triangle sliding along an edge direction passes through the triangle
// between it and where it lands. The other grids have no moves.
#pragma once

#include <array>
#include <cstdint>

#include "geometry/grid_kind.h"
#include "geometry/piece_record.h"

// The move axes of all grids, numbered as the disassembly's directions are:
// direction 2a is +a, 2a + 1 is -a.
enum class move_axis : int32_t { x, y, z, u, v };
constexpr int32_t MOVE_AXES = 5;

// Whether pieces on the grid move along `axis`.
bool grid_moves_along(grid_kind grid, move_axis axis);

// Whether the grid has any moves.
bool grid_has_moves(grid_kind grid);

// The stored translation of one step along +axis: on prisms x is (2,0,0),
// u (1,1,0), v (-1,1,0), z (0,0,1).
cube_pos grid_move_step(grid_kind grid, move_axis axis);

// The line along `axis` that a cell lies on, and its place on that line. A
// step along +axis takes a cell two places on: to place + 2, sweeping
// through the cell at place + 1 on the way (on cubes no cell is there). Two
// cells of the same line are on it in the order of their places.
struct grid_line_place {
    std::array<int32_t, 3> line;
    int32_t place;
};
grid_line_place grid_line_of(grid_kind grid, move_axis axis, const cube_pos& cell);
