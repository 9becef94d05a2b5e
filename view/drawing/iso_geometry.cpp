/*
 * Turns positions in the box into points on the page and into outlines of the three cell faces
 * that the fixed viewpoint can see. The viewpoint does not move: to show another corner, cells or
 * steps are first mapped through quarter turns and then projected as before. The two step mappings
 * undo each other for the same turn, as do the two cell mappings, and board_side relies on the
 * step mapping to tell which side a drawn face belongs to.
 */
#include "view/drawing/iso_geometry.h"

#include <cmath>

namespace {

constexpr double COS30 = 0.86602540378443864676;
constexpr int32_t INNER_EDGE = 5;  // cells along an edge of the cube

cube_pos plus(const cube_pos& p, const cube_pos& d) { return {p.x + d.x, p.y + d.y, p.z + d.z}; }
cube_pos minus(const cube_pos& p, const cube_pos& d) { return {p.x - d.x, p.y - d.y, p.z - d.z}; }

// Page direction of a unit step along a board axis, scaled to length 1.
screen_point unit_step(const cube_pos& axis) {
    const iso_frame unit = {0.0, 0.0, 1.0};
    const screen_point p = iso_project(unit, axis.x, axis.y, axis.z);
    const double length = std::sqrt(p.x * p.x + p.y * p.y);
    return {p.x / length, p.y / length};
}

}  // namespace

screen_point iso_project(const iso_frame& frame, double x, double y, double z) {
    // +x runs right and down the page, +y right and up, +z straight up.
    const double c = frame.cell * COS30;
    const double h = frame.cell * 0.5;
    // A unit step along any axis comes out one cell long: for x and y, 0.866 squared plus 0.5
    // squared is 1. With cell 10 and the origin at 0, point (1, 0, 1) lands at (8.7, -5).
    return {frame.origin_x + (x + y) * c, frame.origin_y + (x - y) * h - z * frame.cell};
}

face_outline cell_face(const iso_frame& frame, const cube_pos& cell, int32_t face) {
    constexpr cube_pos X = {1, 0, 0};
    constexpr cube_pos Y = {0, 1, 0};
    constexpr cube_pos Z = {0, 0, 1};
    cube_pos p0{};
    cube_pos a{};
    cube_pos b{};
    screen_point down{};
    if (face == FACE_TOP) {
        p0 = {cell.x - 1, cell.y - 1, cell.z};
        a = X;
        b = Y;
        // On top, labels read like the plan of the picture: x across, y up.
        down = unit_step({0, -1, 0});
    } else if (face == FACE_FRONT) {
        p0 = {cell.x - 1, cell.y - 1, cell.z - 1};
        a = X;
        b = Z;
        down = {0.0, 1.0};
    } else {
        p0 = {cell.x, cell.y - 1, cell.z - 1};
        a = Y;
        b = Z;
        down = {0.0, 1.0};
    }
    face_outline out{};
    const cube_pos p1 = plus(p0, a);
    const cube_pos p2 = plus(p1, b);
    const cube_pos p3 = plus(p0, b);
    out.corners = {iso_project(frame, p0.x, p0.y, p0.z), iso_project(frame, p1.x, p1.y, p1.z),
                   iso_project(frame, p2.x, p2.y, p2.z), iso_project(frame, p3.x, p3.y, p3.z)};
    out.edge_neighbours = {minus(cell, b), plus(cell, a), plus(cell, b), minus(cell, a)};
    out.centre = {(out.corners[0].x + out.corners[2].x) / 2.0, (out.corners[0].y + out.corners[2].y) / 2.0};
    out.across = unit_step(a);
    out.down = down;
    return out;
}

cube_pos board_step_of(const cube_pos& view_step, int32_t turn) {
    cube_pos d = view_step;
    for (int32_t t = 0; t < turn; ++t) d = {-d.y, d.x, d.z};
    return d;
}

cube_pos view_step_of(const cube_pos& board_step, int32_t turn) {
    cube_pos d = board_step;
    for (int32_t t = 0; t < turn; ++t) d = {d.y, -d.x, d.z};
    return d;
}

// A quarter turn about the centre column of the 5x5 plan.
cube_pos board_from_view(const cube_pos& view, int32_t turn) {
    cube_pos c = view;
    // Cells count from 1, so 6 minus a coordinate stays within 1 to 5. After one turn the
    // drawing's front right cell (5, 1) is board cell (6 - 1, 5), the back right (5, 5).
    for (int32_t t = 0; t < turn; ++t) c = {INNER_EDGE + 1 - c.y, c.x, c.z};
    return c;
}

cube_pos view_from_board(const cube_pos& board, int32_t turn) {
    cube_pos c = board;
    for (int32_t t = 0; t < turn; ++t) c = {c.y, INNER_EDGE + 1 - c.x, c.z};
    return c;
}

int32_t board_side(int32_t face, int32_t turn) {
    if (face == FACE_TOP) return SIDE_TOP;
    // The drawn face's outward step is turned back to the board: the front's (0, -1, 0) becomes
    // (1, 0, 0) after one turn, so that face shows the right side.
    const cube_pos d = board_step_of(face == FACE_FRONT ? cube_pos{0, -1, 0} : cube_pos{1, 0, 0}, turn);
    if (d.y < 0) return SIDE_FRONT;
    if (d.x > 0) return SIDE_RIGHT;
    if (d.y > 0) return SIDE_BACK;
    return SIDE_LEFT;
}
