/*
 * Finds a spot on a drawn building step where a given piece's colour should be seen, working from
 * the cells and not from the drawing. Candidate faces are taken in a fixed order and dropped when
 * a built neighbour hides them, when the dashed outline runs too close to their centre, or when a
 * nearer built cell's projected outline covers that centre. The first face to pass all three is
 * returned. Distances are in the page's units, and cells count from 1 to 5 on each axis.
 */
#include "view/tests/step_visibility.h"

#include <algorithm>
#include <cmath>

#include "view/drawing/page_layout.h"

double segment_distance(screen_point p, screen_point a, screen_point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // Clamping keeps the nearest point on the segment: for p = (5, 4), a = (0, 0), b = (2, 0), t =
    // 10 / 4 becomes 1 and the distance is 5, measured from b. The two ends must differ, as their
    // squared distance is the divisor.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

namespace {

double cross(screen_point o, screen_point a, screen_point b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether `p` lies inside the convex polygon or within `margin` of its edge.
bool covers(const std::vector<screen_point>& polygon, screen_point p, double margin) {
    // Inside a convex polygon the cross products all have one sign; keeping both flags makes the
    // test work for either winding.
    bool left = true;
    bool right = true;
    double nearest = 1e9;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const screen_point a = polygon[i];
        const screen_point b = polygon[(i + 1) % polygon.size()];
        const double c = cross(a, b, p);
        left = left && c >= 0;
        right = right && c <= 0;
        nearest = std::min(nearest, segment_distance(p, a, b));
    }
    return left || right || nearest < margin;
}

}  // namespace

// Cell x fills the span from x - 1 to x, hence the lowered low corner. Of the eight corners, the
// nearest (high x, low y, high z) and the farthest are left out, since they fall inside the
// hexagon the other six form.
std::vector<screen_point> box_outline(const iso_frame& f, const cube_pos& low, const cube_pos& high) {
    const double x0 = low.x - 1;
    const double y0 = low.y - 1;
    const double z0 = low.z - 1;
    return {iso_project(f, x0, y0, z0),         iso_project(f, high.x, y0, z0),
            iso_project(f, high.x, high.y, z0), iso_project(f, high.x, high.y, high.z),
            iso_project(f, x0, high.y, high.z), iso_project(f, x0, y0, high.z)};
}

step_sample visible_face(const board_cells& cells, const std::array<int32_t, PIECE_COUNT>& placed_at,
                         int32_t step, const std::vector<int32_t>& pieces,
                         const std::vector<screen_point>& dashed) {
    const iso_frame f = step_frame();
    const auto shown = [&](int32_t x, int32_t y, int32_t z) {
        // Positions outside the box count as not built, so faces on its boundary are open.
        if (x < 1 || x > 5 || y < 1 || y > 5 || z < 1 || z > 5) return false;
        return placed_at[static_cast<size_t>(cells[static_cast<size_t>(cell_index(x, y, z))])] <= step;
    };
    // The top, the low-y side and the high-x side: the three that face the viewer.
    const std::array<cube_pos, FACE_KINDS> normal = {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}};
    for (int32_t face = 0; face < FACE_KINDS; ++face) {
        for (int32_t z = 5; z >= 1; --z) {
            for (int32_t y = 1; y <= 5; ++y) {
                for (int32_t x = 5; x >= 1; --x) {
                    const int32_t piece = cells[static_cast<size_t>(cell_index(x, y, z))];
                    if (std::find(pieces.begin(), pieces.end(), piece) == pieces.end()) continue;
                    const cube_pos& n = normal[static_cast<size_t>(face)];
                    if (shown(x + n.x, y + n.y, z + n.z)) continue;
                    const screen_point at = cell_face(f, {x, y, z}, face).centre;
                    bool clear = true;
                    // An empty outline skips this loop and rules nothing out; otherwise the modulo
                    // closes the polygon with an edge from its last point to its first.
                    for (size_t i = 0; clear && i < dashed.size(); ++i) {
                        clear = segment_distance(at, dashed[i], dashed[(i + 1) % dashed.size()]) > 3.0;
                    }
                    for (int32_t ez = 1; clear && ez <= 5; ++ez) {
                        for (int32_t ey = 1; clear && ey <= 5; ++ey) {
                            for (int32_t ex = 1; clear && ex <= 5; ++ex) {
                                // x - y + z grows towards the viewer: (4, 2, 4) scores 6 and can
                                // hide (3, 3, 3), which scores 3. Ties are skipped, which also
                                // keeps the cell from hiding itself.
                                if (!shown(ex, ey, ez) || ex - ey + ez <= x - y + z) continue;
                                if (covers(box_outline(f, {ex, ey, ez}, {ex, ey, ez}), at, 2.5))
                                    clear = false;
                            }
                        }
                    }
                    if (clear) return {true, {x, y, z}, face, at};
                }
            }
        }
    }
    return {};
}
