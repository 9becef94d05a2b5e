// Isometric projection of board cells onto the page, z up, seen from +x, -y, +z.
#pragma once

#include <array>
#include <cstdint>

#include "pieces/piece_record.h"

// The faces of a cell that the views show.
constexpr int32_t FACE_TOP = 0;    // +z
constexpr int32_t FACE_FRONT = 1;  // -y
constexpr int32_t FACE_RIGHT = 2;  // +x
constexpr int32_t FACE_KINDS = 3;

struct screen_point {
    double x;
    double y;
};

// Where world point (0, 0, 0) lands on the page and the edge length of a cell.
// A board cell (x, y, z), each 1-5, fills the world box [x-1, x] by [y-1, y] by [z-1, z].
struct iso_frame {
    double origin_x;
    double origin_y;
    double cell;
};

screen_point iso_project(const iso_frame& frame, double x, double y, double z);

// A visible face of a cell: corner p0, then p0 + a, p0 + a + b, p0 + b, with a
// and b unit steps along board axes. The neighbours across its four edges, in
// the same order as the edges p0-p1, p1-p2, p2-p3, p3-p0, are cell - b, cell + a,
// cell + b, cell - a.
struct face_outline {
    std::array<screen_point, 4> corners;
    std::array<cube_pos, 4> edge_neighbours;
    screen_point centre;
    screen_point across;  // unit page vector a label is written along
    screen_point down;    // unit page vector from the label's top to its bottom
};

face_outline cell_face(const iso_frame& frame, const cube_pos& cell, int32_t face);
