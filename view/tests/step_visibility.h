// The tests' own account of what the drawing of a building step leaves in
// view: which faces are on the outside of what is built and which nearer
// cells lie over them on the page.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "builtin/pieces/catalogue.h"
#include "geometry/board.h"
#include "view/drawing/iso_geometry.h"

// The outline on the page of the box of cells from `low` to `high`.
std::vector<screen_point> box_outline(const iso_frame& f, const cube_pos& low, const cube_pos& high);

double segment_distance(screen_point p, screen_point a, screen_point b);

struct step_sample {
    bool found = false;
    cube_pos cell{};
    int32_t face = 0;
    screen_point at{};  // the face's centre in the step's drawing
};

// A face of one of `pieces` that the drawing of step `step` (from 1) leaves in
// full view, `placed_at` giving each piece's step: on the outside of what is
// built, no nearer cell over its centre, and that centre clear of the
// polygon `dashed` (the newest piece's outline, drawn over everything), if any.
step_sample visible_face(const board_cells& cells, const std::array<int32_t, PIECE_COUNT>& placed_at,
                         int32_t step, const std::vector<int32_t>& pieces,
                         const std::vector<screen_point>& dashed);
