/*
 * Finds an order for building a solution from the bottom up. Each cell is flattened to its outline
 * seen from above, and cells of different copies whose outlines overlap tell which copy lies under
 * which. Then one copy at a time is taken, by preference one with no unplaced copy beneath it.
 * When every copy left has one, the first in the same order is taken and its step is marked as
 * together instead of lower.
 */
#include "view/steps/grid_assembly.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "view/record/vector_at.h"

namespace {

struct flat_point {
    double x;
    double y;
};

// A cell seen from above: the outline of its corners (for a ball, its
// centre and radius), and how high its centre is.
struct cell_from_above {
    int32_t copy;
    std::vector<flat_point> outline;  // convex, counter-clockwise; one point for a ball
    // Of the centre, and compared only with other cells' centres.
    double height;
    double low_x, low_y, high_x, high_y;  // the outline's box
};

// The convex hull of a few points, counter-clockwise.
std::vector<flat_point> hull(std::vector<flat_point> p) {
    // The chains below need the points from left to right, and upwards where x is equal.
    std::sort(p.begin(), p.end(), [](const flat_point& a, const flat_point& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    // Positive when o, a, b turn left: (0, 0), (1, 0), (1, 1) gives 1.
    const auto turn = [](const flat_point& o, const flat_point& a, const flat_point& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<flat_point> out(2 * p.size());
    size_t k = 0;
    // The lower chain. A point that makes no left turn is dropped, which also removes repeated
    // points and those along an edge: the eight corners of an upright cube come out as four.
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && turn(out[k - 2], out[k - 1], p[i]) <= 1e-12) --k;
        out[k++] = p[i];
    }
    // The upper chain, back from the last point but one, as the last already ends the lower chain.
    // The bound t keeps the lower chain from being taken apart.
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && turn(out[k - 2], out[k - 1], p[i]) <= 1e-12) --k;
        out[k++] = p[i];
    }
    // The upper chain ends on the starting point again, so that repeat is cut off; a single point
    // stays.
    out.resize(k > 1 ? k - 1 : k);
    return out;
}

// Whether two convex outlines overlap in more than an edge: no edge of
// either separates them.
bool overlap(const std::vector<flat_point>& a, const std::vector<flat_point>& b) {
    constexpr double TOUCH = 1e-9;
    for (const std::vector<flat_point>* p : {&a, &b}) {
        const std::vector<flat_point>& e = *p;
        for (size_t i = 0; i < e.size(); ++i) {
            const flat_point& s = e[i];
            const flat_point& t = e[(i + 1) % e.size()];
            const flat_point n = {t.y - s.y, s.x - t.x};  // points out of a counter-clockwise outline
            // The outline's own farthest reach along n. If the other outline begins there or
            // beyond, this edge separates them. For convex outlines in a plane, trying the edges
            // of both is enough.
            double own = -1e300;
            for (const flat_point& q : e) own = std::max(own, n.x * (q.x - s.x) + n.y * (q.y - s.y));
            double other = 1e300;
            for (const flat_point& q : (p == &a ? b : a))
                other = std::min(other, n.x * (q.x - s.x) + n.y * (q.y - s.y));
            const double length = std::sqrt(n.x * n.x + n.y * n.y);
            // n is as long as the edge, so the tolerance is scaled to match. Unit squares sharing
            // the side x = 1 give own 0 and other 0, and count as apart.
            if (other >= own - TOUCH * length) return false;
        }
    }
    return true;
}

// Says only whether the two overlap seen from above; the caller compares the heights. The boxes
// are tried first because that is cheap.
bool under_overlap(grid_kind grid, const cell_from_above& a, const cell_from_above& b) {
    if (a.high_x <= b.low_x || b.high_x <= a.low_x || a.high_y <= b.low_y || b.high_y <= a.low_y)
        return false;
    if (grid == grid_kind::spheres) {
        const double dx = a.outline[0].x - b.outline[0].x;
        const double dy = a.outline[0].y - b.outline[0].y;
        // Squared distances avoid a root, and the small margin keeps balls that just touch from
        // counting.
        return dx * dx + dy * dy < (2 * SPHERE_RADIUS) * (2 * SPHERE_RADIUS) - 1e-9;
    }
    return overlap(a.outline, b.outline);
}

}  // namespace

std::vector<assembly_step> plan_grid_assembly(const puzzle_header& header, const puzzle_solution& solution) {
    const cube_pos size = header.size;
    const size_t copies = solution.copies.size();
    std::vector<cell_from_above> cells;
    std::vector<double> lowest(copies, 1e300);
    std::vector<double> nearness(copies, -1e300);  // towards the drawings' viewer, of its nearest cell
    for (size_t c = 0; c < copies; ++c) {
        for (const int32_t index : solution.copies[c].cells) {
            const cube_pos p = {index % size.x, (index / size.x) % size.y, index / (size.x * size.y)};
            const cell_solid solid = cell_shape(header.grid, p);
            cell_from_above cell{static_cast<int32_t>(c), {}, 0, 0, 0, 0, 0};
            const point3 centre = cell_centre(header.grid, p);
            cell.height = centre.z;
            std::vector<flat_point> corners;
            for (const point3& q : solid.corners) corners.push_back({q.x, q.y});
            cell.outline = header.grid == grid_kind::spheres ? corners : hull(corners);
            const double r = header.grid == grid_kind::spheres ? SPHERE_RADIUS : 0.0;
            // A ball has its centre as its one corner, so the box starts as a point and the loop
            // widens it by the radius.
            cell.low_x = cell.high_x = corners[0].x;
            cell.low_y = cell.high_y = corners[0].y;
            for (const flat_point& q : corners) {
                cell.low_x = std::min(cell.low_x, q.x - r);
                cell.high_x = std::max(cell.high_x, q.x + r);
                cell.low_y = std::min(cell.low_y, q.y - r);
                cell.high_y = std::max(cell.high_y, q.y + r);
            }
            lowest[c] = std::min(lowest[c], centre.z);
            nearness[c] = std::max(nearness[c], centre.x - centre.y + centre.z);
            cells.push_back(std::move(cell));
        }
    }
    // Which copies lie under which, through cells near one another seen from above.
    std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> column;
    // A cell goes into each unit square its box reaches: x from 0.5 to 1.5 gives squares 0 and 1.
    // Overlapping boxes share a square, so no pair is missed, and a pair met in several squares
    // just sets the same flag again.
    for (size_t i = 0; i < cells.size(); ++i) {
        for (auto x = static_cast<int32_t>(std::floor(cells[i].low_x));
             x <= static_cast<int32_t>(std::floor(cells[i].high_x)); ++x) {
            for (auto y = static_cast<int32_t>(std::floor(cells[i].low_y));
                 y <= static_cast<int32_t>(std::floor(cells[i].high_y)); ++y)
                column[{x, y}].push_back(i);
        }
    }
    std::vector<std::vector<bool>> under(copies, std::vector<bool>(copies, false));  // [a][b]: a under b
    for (const auto& [where, members] : column) {
        for (const size_t i : members) {
            for (const size_t j : members) {
                const cell_from_above& a = cells[i];
                const cell_from_above& b = cells[j];
                // Both orders of a pair come up, so skipping the one with a higher loses nothing.
                // Cells of equal height don't hold each other back.
                if (a.copy == b.copy || a.height >= b.height) continue;
                if (under_overlap(header.grid, a, b))
                    under[static_cast<size_t>(a.copy)][static_cast<size_t>(b.copy)] = true;
            }
        }
    }
    std::vector<bool> placed(copies, false);
    std::vector<assembly_step> steps;
    // Of the copies that may come next, the lowest, then the farthest, then the first.
    const auto before = [&](size_t a, size_t b) {
        // The tolerance keeps rounding from deciding between copies on the same layer; nearness,
        // then the index, settles those.
        if (std::abs(lowest[a] - lowest[b]) > 1e-9) return lowest[a] < lowest[b];
        if (std::abs(nearness[a] - nearness[b]) > 1e-9) return nearness[a] < nearness[b];
        return a < b;
    };
    for (size_t step = 0; step < copies; ++step) {
        int32_t free_next = -1;
        int32_t any_next = -1;
        for (size_t c = 0; c < copies; ++c) {
            if (placed[c]) continue;
            if (any_next < 0 || before(c, static_cast<size_t>(any_next))) any_next = static_cast<int32_t>(c);
            bool waits = false;
            // A copy waits as long as some other unplaced copy lies under it.
            for (size_t o = 0; o < copies && !waits; ++o) waits = !placed[o] && o != c && under[o][c];
            if (!waits && (free_next < 0 || before(c, static_cast<size_t>(free_next))))
                free_next = static_cast<int32_t>(c);
        }
        // If two copies left each lie partly under the other, neither is free: the first by the
        // order goes in as together, and the second, waiting for nothing now, as lower. Each round
        // places one copy, so any_next is set here.
        const int32_t next = free_next >= 0 ? free_next : any_next;
        placed[static_cast<size_t>(next)] = true;
        steps.push_back({next, free_next >= 0 ? step_move::lower : step_move::together});
    }
    return steps;
}
