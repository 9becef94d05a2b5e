#include "view/output/grid_tray.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "view/output/grid_stl.h"
#include "view/output/implicit_mesh.h"

namespace {

// The most points a tray is sampled at: some seconds of work, and one float
// per point kept.
constexpr double MOST_TRAY_SAMPLES = 16e6;

// A cell of the box that is a convex polyhedron, in millimetres.
struct convex_cell {
    std::vector<point3> normals;  // per face, length 1, outwards
    std::vector<double>
        offsets;  // a point p is on the inner side of face i where normals[i] . p <= offsets[i]
    std::vector<std::vector<point3>> faces;  // corners, counter-clockwise seen from outside
    point3 centre;
    double radius;  // of the ball round `centre` that holds the cell
};

// A ball (both ends alike) or the neck between two touching balls.
struct capsule {
    point3 a;
    point3 b;
    double radius;
};

point3 unit_vector(const point3& p) { return (1.0 / std::sqrt(dot(p, p))) * p; }

double length(const point3& p) { return std::sqrt(dot(p, p)); }

double segment_distance(const point3& p, const point3& a, const point3& b) {
    const point3 ab = b - a;
    const double along = dot(ab, ab);
    const double t = along > 0 ? std::clamp(dot(p - a, ab) / along, 0.0, 1.0) : 0.0;
    return length(p - (a + t * ab));
}

// The distance from `p` to a face whose plane lies `height` (above 0) below it.
double face_distance(const std::vector<point3>& corners, const point3& normal, double height,
                     const point3& p) {
    const point3 foot = p - height * normal;
    bool over = true;
    for (size_t k = 0; k < corners.size() && over; ++k) {
        const point3& a = corners[k];
        const point3& b = corners[(k + 1) % corners.size()];
        over = dot(cross(b - a, foot - a), normal) >= 0;
    }
    if (over) return height;
    double best = 1e300;
    for (size_t k = 0; k < corners.size(); ++k)
        best = std::min(best, segment_distance(p, corners[k], corners[(k + 1) % corners.size()]));
    return best;
}

// The distance from `p` to the cell outside it; inside, below 0 (how far
// inside its nearest face's plane).
double cell_distance(const convex_cell& cell, const point3& p) {
    double inside = -1e300;
    for (size_t i = 0; i < cell.normals.size(); ++i)
        inside = std::max(inside, dot(cell.normals[i], p) - cell.offsets[i]);
    if (inside <= 0) return inside;
    // The nearest point lies on a face whose plane `p` is above.
    double best = 1e300;
    for (size_t i = 0; i < cell.normals.size(); ++i) {
        const double height = dot(cell.normals[i], p) - cell.offsets[i];
        if (height > 0) best = std::min(best, face_distance(cell.faces[i], cell.normals[i], height, p));
    }
    return best;
}

// The box's cells as solids in millimetres, and the cuboid round them.
struct box_solids {
    std::vector<convex_cell> cells;
    std::vector<capsule> capsules;
    point3 low = {1e300, 1e300, 1e300};
    point3 high = {-1e300, -1e300, -1e300};

    void cover(const point3& p) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
};

box_solids solids_of(grid_kind grid, const std::vector<cube_pos>& cells, double unit_mm) {
    box_solids box;
    if (grid == grid_kind::spheres) {
        // Each ball, and a neck between every two that touch: any two may
        // be one piece, joined there.
        const double radius = SPHERE_RADIUS * unit_mm;
        std::vector<cube_pos> sorted = cells;
        const auto less = [](const cube_pos& p, const cube_pos& q) {
            return std::tie(p.z, p.y, p.x) < std::tie(q.z, q.y, q.x);
        };
        std::sort(sorted.begin(), sorted.end(), less);
        for (const cube_pos& c : sorted) {
            const point3 centre = unit_mm * cell_centre(grid, c);
            box.capsules.push_back({centre, centre, radius});
            box.cover(centre - point3{radius, radius, radius});
            box.cover(centre + point3{radius, radius, radius});
            for (const cube_pos& n : face_neighbours(grid, c)) {
                if (!less(c, n) || !std::binary_search(sorted.begin(), sorted.end(), n, less)) continue;
                box.capsules.push_back({centre, unit_mm * cell_centre(grid, n), BALL_NECK * unit_mm});
            }
        }
        return box;
    }
    for (const cube_pos& c : cells) {
        const cell_solid solid = cell_shape(grid, c);
        convex_cell cell;
        cell.centre = unit_mm * cell_centre(grid, c);
        cell.radius = 0;
        for (const point3& p : solid.corners) {
            box.cover(unit_mm * p);
            cell.radius = std::max(cell.radius, length(unit_mm * p - cell.centre));
        }
        for (const std::vector<int32_t>& f : solid.faces) {
            std::vector<point3> corners;
            for (const int32_t i : f) corners.push_back(unit_mm * solid.corners[static_cast<size_t>(i)]);
            const point3 normal = unit_vector(cross(corners[1] - corners[0], corners[2] - corners[0]));
            cell.normals.push_back(normal);
            cell.offsets.push_back(dot(normal, corners[0]));
            cell.faces.push_back(std::move(corners));
        }
        box.cells.push_back(std::move(cell));
    }
    return box;
}

// The solids near each point: every solid kept in the buckets (cubes of
// `size`) that its cuboid grown by `reach` meets, so that a point finds in
// its own bucket every solid within `reach` of it.
struct solid_buckets {
    point3 low;
    double size;
    std::array<int32_t, 3> count;
    std::vector<std::vector<int32_t>> items;  // cells from 0, capsules from -1 down

    int32_t clamp_axis(double v, double from, int32_t n) const {
        return std::clamp(static_cast<int32_t>(std::floor((v - from) / size)), 0, n - 1);
    }
    size_t bucket(int32_t i, int32_t j, int32_t k) const {
        return static_cast<size_t>(i) +
               static_cast<size_t>(count[0]) *
                   (static_cast<size_t>(j) + static_cast<size_t>(count[1]) * static_cast<size_t>(k));
    }
    void add(const point3& a, const point3& b, int32_t item) {
        for (int32_t k = clamp_axis(a.z, low.z, count[2]); k <= clamp_axis(b.z, low.z, count[2]); ++k) {
            for (int32_t j = clamp_axis(a.y, low.y, count[1]); j <= clamp_axis(b.y, low.y, count[1]); ++j) {
                for (int32_t i = clamp_axis(a.x, low.x, count[0]); i <= clamp_axis(b.x, low.x, count[0]); ++i)
                    items[bucket(i, j, k)].push_back(item);
            }
        }
    }
    const std::vector<int32_t>& at(const point3& p) const {
        return items[bucket(clamp_axis(p.x, low.x, count[0]), clamp_axis(p.y, low.y, count[1]),
                            clamp_axis(p.z, low.z, count[2]))];
    }
};

}  // namespace

double grid_tray_step(double unit_mm, double wall_mm) { return std::min(wall_mm, unit_mm) / 4; }

// Cut from samples, the surface inside a tetrahedron of the sampling grid is
// where the field's linear interpolation is 0. For a field that changes by at
// most the distance moved (a distance from the box), the interpolation at a
// point exceeds the field there by at most the mean distance from the point
// to the tetrahedron's corners, weighted as the interpolation weighs them:
// below 0.87 steps for the six tetrahedra of a cube; the cuts kept a little
// off the corners move the surface by at most 0.04 steps more.
double grid_tray_slack(double unit_mm, double wall_mm) { return grid_tray_step(unit_mm, wall_mm); }

std::vector<std::array<point3, 3>> grid_tray_surface(grid_kind grid, const std::vector<cube_pos>& cells,
                                                     double unit_mm, double clearance_mm, double wall_mm) {
    if (cells.empty()) return {};
    const box_solids box = solids_of(grid, cells, unit_mm);
    const double step = grid_tray_step(unit_mm, wall_mm);
    const double hollow =
        clearance_mm + grid_tray_slack(unit_mm, wall_mm);  // the hollow's distance from the cells
    const double outer = hollow + wall_mm;                 // the outside's
    const double reach = outer + 2 * step;                 // beyond it, a distance is only told to be far
    const double underside = box.low.z - outer;
    const double top = box.high.z;
    implicit_solid solid;
    solid.step = step;
    const double margin = outer + 2 * step;
    solid.low = {box.low.x - margin, box.low.y - margin, underside - 2 * step};
    const auto count = [&](double from, double to) {
        return static_cast<int32_t>(std::ceil((to - from) / step)) + 1;
    };
    solid.points = {count(solid.low.x, box.high.x + margin), count(solid.low.y, box.high.y + margin),
                    count(solid.low.z, top + 2 * step)};
    const double samples = 1.0 * solid.points[0] * solid.points[1] * solid.points[2];
    if (samples > MOST_TRAY_SAMPLES) return {};

    solid_buckets buckets;
    buckets.low = solid.low;
    buckets.size = std::max(reach, unit_mm / 2);
    for (size_t a = 0; a < 3; ++a) {
        buckets.count[a] = static_cast<int32_t>(std::ceil(solid.points[a] * step / buckets.size)) + 1;
    }
    buckets.items.resize(static_cast<size_t>(buckets.count[0]) * static_cast<size_t>(buckets.count[1]) *
                         static_cast<size_t>(buckets.count[2]));
    const point3 grow = {reach, reach, reach};
    for (size_t i = 0; i < box.cells.size(); ++i) {
        const convex_cell& c = box.cells[i];
        const point3 r = {c.radius, c.radius, c.radius};
        buckets.add(c.centre - r - grow, c.centre + r + grow, static_cast<int32_t>(i));
    }
    for (size_t i = 0; i < box.capsules.size(); ++i) {
        const capsule& c = box.capsules[i];
        const point3 r = {c.radius, c.radius, c.radius};
        const point3 a = {std::min(c.a.x, c.b.x), std::min(c.a.y, c.b.y), std::min(c.a.z, c.b.z)};
        const point3 b = {std::max(c.a.x, c.b.x), std::max(c.a.y, c.b.y), std::max(c.a.z, c.b.z)};
        buckets.add(a - r - grow, b + r + grow, -1 - static_cast<int32_t>(i));
    }
    // The distance from the box's cells, below 0 inside them, told only up to `reach`.
    const auto distance = [&](const point3& p) {
        double best = reach;
        for (const int32_t item : buckets.at(p)) {
            if (item < 0) {
                const capsule& c = box.capsules[static_cast<size_t>(-1 - item)];
                best = std::min(best, segment_distance(p, c.a, c.b) - c.radius);
                continue;
            }
            const convex_cell& c = box.cells[static_cast<size_t>(item)];
            if (length(p - c.centre) - c.radius >= best) continue;
            best = std::min(best, cell_distance(c, p));
        }
        return best;
    };
    // Up each column of samples: the least distance at or below each point
    // (the box swept upwards: the hollow), and the least in the column (the
    // outline seen from above: the outside).
    const auto nx = static_cast<size_t>(solid.points[0]);
    const auto ny = static_cast<size_t>(solid.points[1]);
    const auto nz = static_cast<size_t>(solid.points[2]);
    std::vector<float> swept(nx * ny * nz);
    std::vector<float> column(nx * ny);
    for (size_t j = 0; j < ny; ++j) {
        for (size_t i = 0; i < nx; ++i) {
            double least = reach;
            for (size_t k = 0; k < nz; ++k) {
                const point3 p =
                    solid.low + point3{static_cast<double>(i) * step, static_cast<double>(j) * step,
                                       static_cast<double>(k) * step};
                least = std::min(least, distance(p));
                swept[i + nx * (j + ny * k)] = static_cast<float>(least);
            }
            column[i + nx * j] = static_cast<float>(least);
        }
    }
    // The tray: within the outline grown by `outer`, between the underside
    // and the top, and out of the hollow.
    solid.field = [&](const point3& p) {
        const auto i = static_cast<size_t>(std::lround((p.x - solid.low.x) / step));
        const auto j = static_cast<size_t>(std::lround((p.y - solid.low.y) / step));
        const auto k = static_cast<size_t>(std::lround((p.z - solid.low.z) / step));
        return std::max({static_cast<double>(column[i + nx * j]) - outer, underside - p.z, p.z - top,
                         hollow - static_cast<double>(swept[i + nx * (j + ny * k)])});
    };
    return implicit_surface(solid);
}

std::string grid_tray_stl(grid_kind grid, const std::vector<cube_pos>& cells, double unit_mm,
                          double clearance_mm, double wall_mm) {
    std::vector<std::array<point3, 3>> triangles =
        grid_tray_surface(grid, cells, unit_mm, clearance_mm, wall_mm);
    if (triangles.empty()) return "";
    double lowest = 1e300;
    for (const auto& t : triangles) {
        for (const point3& p : t) lowest = std::min(lowest, p.z);
    }
    for (auto& t : triangles) {
        for (point3& p : t) p.z -= lowest;
    }
    return triangles_stl(triangles, "pellatro-view tray");
}
