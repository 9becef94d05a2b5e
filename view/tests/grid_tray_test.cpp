// The trays of boxes of balls, rhombic-dodecahedral and tetra-octa cells:
// closed and outward, one part, and holding the box: no point of the tray
// nearer any cell (or neck between touching balls) than the clearance, its
// hollow close under the lowest cells, open straight up from every cell,
// with a floor under every cell and walls on both sides of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>

#include "view/output/grid_stl.h"
#include "view/output/grid_tray.h"
#include "view/tests/grid_fixtures.h"

namespace {

using triangle = std::array<point3, 3>;

double norm(const point3& p) { return std::sqrt(dot(p, p)); }

// The point of triangle abc nearest p, by the regions of its corners and edges.
point3 nearest_on_triangle(const point3& p, const point3& a, const point3& b, const point3& c) {
    const point3 ab = b - a;
    const point3 ac = c - a;
    const point3 ap = p - a;
    const double d1 = dot(ab, ap);
    const double d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const point3 bp = p - b;
    const double d3 = dot(ab, bp);
    const double d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + (d1 / (d1 - d3)) * ab;
    const point3 cp = p - c;
    const double d5 = dot(ab, cp);
    const double d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + (d2 / (d2 - d6)) * ac;
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
    const double denom = 1 / (va + vb + vc);
    return a + (vb * denom) * ab + (vc * denom) * ac;
}

double segment_gap(const point3& p, const point3& a, const point3& b) {
    const point3 ab = b - a;
    const double t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
    return norm(p - (a + t * ab));
}

// The box's cells in millimetres, to measure how near a point comes to them.
struct box_in_space {
    grid_kind grid;
    double mm;
    std::vector<cube_pos> cells;
    std::vector<cell_solid> solids;  // scaled
    std::vector<point3> centres;

    // The least distance from p to a cell (or, on spheres, to a neck between
    // two touching balls); 0 when p is inside one.
    double gap(const point3& p) const {
        double best = 1e300;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (grid == grid_kind::spheres) {
                best = std::min(best, std::max(0.0, norm(p - centres[i]) - mm / 2));
                for (const cube_pos& n : face_neighbours(grid, cells[i])) {
                    if (std::find(cells.begin(), cells.end(), n) == cells.end()) continue;
                    best =
                        std::min(best, std::max(0.0, segment_gap(p, centres[i], mm * cell_centre(grid, n)) -
                                                         BALL_NECK * mm));
                }
                continue;
            }
            if (norm(p - centres[i]) - mm * 1.5 > best) continue;
            const cell_solid& s = solids[i];
            bool inside = true;
            double nearest = 1e300;
            for (const std::vector<int32_t>& f : s.faces) {
                const point3& a = s.corners[static_cast<size_t>(f[0])];
                const point3 n =
                    cross(s.corners[static_cast<size_t>(f[1])] - a, s.corners[static_cast<size_t>(f[2])] - a);
                if (dot(n, p - a) > 0) inside = false;
                for (size_t k = 1; k + 1 < f.size(); ++k) {
                    nearest = std::min(
                        nearest, norm(p - nearest_on_triangle(p, a, s.corners[static_cast<size_t>(f[k])],
                                                              s.corners[static_cast<size_t>(f[k + 1])])));
                }
            }
            best = std::min(best, inside ? 0.0 : nearest);
        }
        return best;
    }
};

box_in_space box_of(const grid_filling& f, double mm) {
    box_in_space box{f.grid, mm, {}, {}, {}};
    for (const auto& copy : f.copies) {
        for (const cube_pos& c : copy.second) {
            box.cells.push_back(c);
            cell_solid s = cell_shape(f.grid, c);
            for (point3& p : s.corners) p = mm * p;
            box.solids.push_back(s);
            box.centres.push_back(mm * cell_centre(f.grid, c));
        }
    }
    return box;
}

// How often the ray from `from` along +axis (or -axis) crosses the
// triangles; the ray is moved off the cell's centre a little so as not to
// run along an edge.
int32_t crossings(const std::vector<triangle>& tray, point3 from, int32_t axis, bool up) {
    const auto at = [](const point3& p, int32_t a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; };
    const int32_t u = (axis + 1) % 3;
    const int32_t v = (axis + 2) % 3;
    from = from + point3{0.0123, 0.0371, 0.0257};
    int32_t count = 0;
    for (const triangle& t : tray) {
        double s[3];
        for (size_t k = 0; k < 3; ++k) {
            const point3& a = t[k];
            const point3& b = t[(k + 1) % 3];
            s[k] = (at(b, u) - at(a, u)) * (at(from, v) - at(a, v)) -
                   (at(b, v) - at(a, v)) * (at(from, u) - at(a, u));
        }
        if (!((s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0))) continue;
        // Where the line meets the triangle's plane.
        const point3 n = cross(t[1] - t[0], t[2] - t[0]);
        const double dir = at(n, axis);
        if (dir == 0) continue;
        const double hit = at(from, axis) - dot(n, from - t[0]) / dir;
        if (up ? hit > at(from, axis) : hit < at(from, axis)) ++count;
    }
    return count;
}

struct tray_case {
    grid_filling filling;
    double clearance;
};

}  // namespace

TEST(GridTray, EachGridsTrayIsOneClosedSolidThatHoldsTheBox) {
    constexpr double MM = 8.0;
    constexpr double WALL = 2.0;
    const std::vector<tray_case> cases = {{ball_pyramid_filling(), 0.3},
                                          {rhombic_pair_filling(), 0.3},
                                          {tetra_octa_filling(), 0.0},
                                          {tetra_octa_filling(), 0.4}};
    for (const tray_case& c : cases) {
        const std::string name = c.filling.name + " with " + std::to_string(c.clearance) + " mm";
        const box_in_space box = box_of(c.filling, MM);
        const std::vector<triangle> tray =
            grid_tray_surface(c.filling.grid, box.cells, MM, c.clearance, WALL);
        ASSERT_FALSE(tray.empty()) << name;
        // Closed: each directed edge once, and once the other way; one part; outward.
        std::map<std::pair<std::tuple<double, double, double>, std::tuple<double, double, double>>, size_t>
            directed;
        const auto key = [](const point3& p) { return std::make_tuple(p.x, p.y, p.z); };
        bool each_once = true;
        for (size_t t = 0; t < tray.size(); ++t) {
            for (size_t k = 0; k < 3; ++k)
                each_once &=
                    directed.emplace(std::make_pair(key(tray[t][k]), key(tray[t][(k + 1) % 3])), t).second;
        }
        EXPECT_TRUE(each_once) << name;
        std::vector<size_t> parent(tray.size());
        std::iota(parent.begin(), parent.end(), size_t{0});
        const auto root = [&](size_t t) {
            while (parent[t] != t) t = parent[t] = parent[parent[t]];
            return t;
        };
        bool paired = true;
        for (const auto& [edge, t] : directed) {
            const auto back = directed.find({edge.second, edge.first});
            if (back == directed.end()) {
                paired = false;
                continue;
            }
            parent[root(t)] = root(back->second);
        }
        EXPECT_TRUE(paired) << name;
        size_t parts = 0;
        double volume = 0;
        for (size_t t = 0; t < tray.size(); ++t) {
            parts += root(t) == t ? 1u : 0u;
            volume += dot(tray[t][0], cross(tray[t][1], tray[t][2])) / 6;
        }
        EXPECT_EQ(parts, 1u) << name;
        // At least the floor under the box's outline seen from above.
        EXPECT_GT(volume, 0) << name;

        // No point of the surface (corners and middles of its triangles)
        // nearer a cell than the clearance; under the lowest cells the
        // hollow is close: within the clearance, the slack and a step.
        const double slack = grid_tray_slack(MM, WALL);
        const double step = grid_tray_step(MM, WALL);
        double nearest = 1e300;
        double lowest = 1e300;
        for (const point3& p : box.centres) lowest = std::min(lowest, p.z);
        std::vector<double> under(box.cells.size(), 1e300);
        for (const triangle& t : tray) {
            for (const point3& p : {t[0], t[1], t[2], (1.0 / 3) * (t[0] + t[1] + t[2])}) {
                nearest = std::min(nearest, box.gap(p));
                for (size_t i = 0; i < box.cells.size(); ++i) {
                    if (box.centres[i].z < lowest + 1e-9 && p.z < box.centres[i].z)
                        under[i] = std::min(under[i], norm(p - box.centres[i]));
                }
            }
        }
        EXPECT_GE(nearest, c.clearance - 1e-6) << name;
        EXPECT_LE(nearest, c.clearance + slack + step) << name;
        for (size_t i = 0; i < box.cells.size(); ++i) {
            if (box.centres[i].z >= lowest + 1e-9) continue;
            // The ball's radius, or the farthest a lowest polyhedral cell's corner lies from its centre.
            double reach = MM / 2;
            if (c.filling.grid != grid_kind::spheres) {
                reach = 0;
                for (const point3& q : box.solids[i].corners)
                    reach = std::max(reach, norm(q - box.centres[i]));
            }
            EXPECT_LE(under[i], reach + c.clearance + slack + step) << name << " cell " << i;
        }
        // From every cell: nothing above it, a floor below it, walls on both sides.
        for (size_t i = 0; i < box.cells.size(); ++i) {
            EXPECT_EQ(crossings(tray, box.centres[i], 2, true), 0) << name << " cell " << i;
            EXPECT_EQ(crossings(tray, box.centres[i], 2, false), 2) << name << " cell " << i;
            for (const int32_t axis : {0, 1}) {
                for (const bool up : {true, false}) {
                    const int32_t n = crossings(tray, box.centres[i], axis, up);
                    EXPECT_TRUE(n >= 2 && n % 2 == 0)
                        << name << " cell " << i << " axis " << axis << ": " << n;
                }
            }
        }
    }
}

TEST(GridTray, TooLargeATrayIsNotMade) {
    // Cells of a metre with walls of a millimetre: far too many samples.
    EXPECT_TRUE(grid_tray_surface(grid_kind::rhombic, rhombic_dodecahedron({1, 1, 1}), 1000, 0, 1).empty());
    EXPECT_EQ(grid_tray_stl(grid_kind::rhombic, rhombic_dodecahedron({1, 1, 1}), 1000, 0, 1), "");
}
