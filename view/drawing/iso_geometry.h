// Isometric projection of board cells onto the page, z up, seen from +x, -y, +z.
#pragma once

#include <array>
#include <cstdint>

#include "geometry/piece_record.h"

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

// The cube seen from each of its four upper corners. The drawings always look
// from +x, -y, +z; to see the cube from another corner it is first turned a
// number of quarter turns about z, counter-clockwise as seen from above, so
// that the corner comes to the front right:
//   turn 0: the corner at x = 5, y = 1 (the front right, as the assembled cube)
//   turn 1: x = 5, y = 5 (the back right)
//   turn 2: x = 1, y = 5 (the back left)
//   turn 3: x = 1, y = 1 (the front left)
constexpr int32_t VIEW_TURNS = 4;

// The board cell drawn at cell `view` of a drawing made after `turn` quarter turns.
cube_pos board_from_view(const cube_pos& view, int32_t turn);
// The drawing's cell where board cell `board` appears.
cube_pos view_from_board(const cube_pos& board, int32_t turn);
// A step along a board axis as a step in the drawing's cells, and back.
cube_pos view_step_of(const cube_pos& board_step, int32_t turn);
cube_pos board_step_of(const cube_pos& view_step, int32_t turn);

// The sides of the board, named for the assembled cube's view.
constexpr int32_t SIDE_TOP = 0;    // +z
constexpr int32_t SIDE_FRONT = 1;  // -y
constexpr int32_t SIDE_RIGHT = 2;  // +x
constexpr int32_t SIDE_BACK = 3;   // +y
constexpr int32_t SIDE_LEFT = 4;   // -x
constexpr int32_t SIDE_KINDS = 5;
constexpr std::array<const char*, SIDE_KINDS> side_names = {"top", "front", "right", "back", "left"};

// The side of the board that face kind `face` of a drawing shows after `turn` quarter turns.
int32_t board_side(int32_t face, int32_t turn);
