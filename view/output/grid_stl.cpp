#include "view/output/grid_stl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "view/output/implicit_mesh.h"

namespace {

using corner_key = std::array<int64_t, 3>;

// Corners of cells are multiples of a half, of sqrt(3)/2 and of sqrt(2)/2:
// far apart against this rounding.
corner_key key_of(const point3& p) {
    return {std::llround(p.x * 65536), std::llround(p.y * 65536), std::llround(p.z * 65536)};
}

// The eigen-decomposition of a symmetric 3x3 matrix by Jacobi rotations.
void symmetric_eigen(std::array<std::array<double, 3>, 3> a, std::array<double, 3>& values,
                     std::array<point3, 3>& vectors) {
    std::array<std::array<double, 3>, 3> v = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int32_t sweep = 0; sweep < 50; ++sweep) {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        if (off < 1e-30) break;
        for (size_t p = 0; p < 3; ++p) {
            for (size_t q = p + 1; q < 3; ++q) {
                if (std::abs(a[p][q]) < 1e-300) continue;
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1);
                const double s = t * c;
                for (size_t k = 0; k < 3; ++k) {
                    const double akp = a[k][p];
                    const double akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (size_t k = 0; k < 3; ++k) {
                    const double apk = a[p][k];
                    const double aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (size_t k = 0; k < 3; ++k) {
                    const double vkp = v[k][p];
                    const double vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    for (size_t i = 0; i < 3; ++i) {
        values[i] = a[i][i];
        vectors[i] = {v[0][i], v[1][i], v[2][i]};
    }
}

// The step that moves a corner by `clearance` away from each plane through
// it (given by their outward normals, length 1), inwards: the shortest w with
// n . w = 1 for every normal n, by least squares where the planes disagree.
point3 inward_step(const std::vector<point3>& normals) {
    std::array<std::array<double, 3>, 3> m{};
    point3 b = {0, 0, 0};
    for (const point3& n : normals) {
        const std::array<double, 3> c = {n.x, n.y, n.z};
        for (size_t i = 0; i < 3; ++i) {
            for (size_t j = 0; j < 3; ++j) m[i][j] += c[i] * c[j];
        }
        b = b + n;
    }
    std::array<double, 3> values{};
    std::array<point3, 3> vectors{};
    symmetric_eigen(m, values, vectors);
    const double largest = std::max({values[0], values[1], values[2]});
    point3 w = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        if (values[i] > 1e-9 * largest) w = w + (dot(vectors[i], b) / values[i]) * vectors[i];
    }
    return w;
}

point3 unit(const point3& p) {
    const double n = std::sqrt(dot(p, p));
    return n > 0 ? (1.0 / n) * p : p;
}

// The outer faces of a piece of polyhedral cells, each a polygon of corner
// numbers, and the corners, each once.
struct piece_surface {
    std::vector<point3> corners;
    std::vector<std::vector<int32_t>> faces;
};

piece_surface outer_faces(grid_kind grid, const std::vector<cube_pos>& cells) {
    std::map<corner_key, int32_t> corner_number;
    piece_surface surface;
    std::map<std::vector<corner_key>, std::vector<std::vector<int32_t>>> faces_at;
    for (const cube_pos& cell : cells) {
        const cell_solid solid = cell_shape(grid, cell);
        for (const std::vector<int32_t>& f : solid.faces) {
            std::vector<int32_t> face;
            std::vector<corner_key> key;
            for (const int32_t i : f) {
                const point3& p = solid.corners[static_cast<size_t>(i)];
                const corner_key k = key_of(p);
                const auto [it, added] =
                    corner_number.emplace(k, static_cast<int32_t>(surface.corners.size()));
                if (added) surface.corners.push_back(p);
                face.push_back(it->second);
                key.push_back(k);
            }
            std::sort(key.begin(), key.end());
            faces_at[key].push_back(std::move(face));
        }
    }
    // A face two cells of the piece share is inside it.
    for (auto& [key, faces] : faces_at) {
        if (faces.size() == 1) surface.faces.push_back(std::move(faces[0]));
    }
    return surface;
}

std::vector<std::array<point3, 3>> polyhedral_piece(grid_kind grid, const std::vector<cube_pos>& cells,
                                                    double unit_mm, double clearance_mm) {
    piece_surface surface = outer_faces(grid, cells);
    std::vector<point3> normal_of_face;
    for (const std::vector<int32_t>& f : surface.faces) {
        const point3& a = surface.corners[static_cast<size_t>(f[0])];
        normal_of_face.push_back(unit(cross(surface.corners[static_cast<size_t>(f[1])] - a,
                                            surface.corners[static_cast<size_t>(f[2])] - a)));
    }
    std::vector<point3> moved(surface.corners.size());
    for (size_t i = 0; i < moved.size(); ++i) moved[i] = unit_mm * surface.corners[i];
    if (clearance_mm > 0) {
        // Every face moved inwards by the clearance: each corner to where the
        // planes of its faces meet once moved, so that flat sides stay flat.
        std::vector<std::vector<point3>> planes(surface.corners.size());
        for (size_t f = 0; f < surface.faces.size(); ++f) {
            for (const int32_t c : surface.faces[f]) {
                std::vector<point3>& known = planes[static_cast<size_t>(c)];
                const point3& n = normal_of_face[f];
                const bool seen = std::any_of(known.begin(), known.end(),
                                              [&](const point3& m) { return dot(m, n) > 1 - 1e-9; });
                if (!seen) known.push_back(n);
            }
        }
        for (size_t i = 0; i < moved.size(); ++i) moved[i] = moved[i] - clearance_mm * inward_step(planes[i]);
    }
    std::vector<std::array<point3, 3>> triangles;
    for (const std::vector<int32_t>& f : surface.faces) {
        // The faces are convex: a fan from the first corner.
        for (size_t k = 1; k + 1 < f.size(); ++k) {
            triangles.push_back({moved[static_cast<size_t>(f[0])], moved[static_cast<size_t>(f[k])],
                                 moved[static_cast<size_t>(f[k + 1])]});
        }
    }
    return triangles;
}

double segment_distance(const point3& p, const point3& a, const point3& b) {
    const point3 ab = b - a;
    const double t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
    const point3 d = p - (a + t * ab);
    return std::sqrt(dot(d, d));
}

// Samples per ball diameter: faces of about a millimetre on balls of 20 mm.
constexpr double BALL_SAMPLES = 20;

// The most points a solid cut from a sampled field is sampled at: some
// seconds of work and, two layers at a time, little memory.
constexpr double MOST_SAMPLES = 16e6;

// Things near a point: each kept in the cubes of `size` its box meets.
template <typename T>
struct near_index {
    double size;
    std::map<std::array<int64_t, 3>, std::vector<T>> cubes;

    std::array<int64_t, 3> cube_of(const point3& p) const {
        return {static_cast<int64_t>(std::floor(p.x / size)), static_cast<int64_t>(std::floor(p.y / size)),
                static_cast<int64_t>(std::floor(p.z / size))};
    }
    void add(const point3& low, const point3& high, const T& thing) {
        const auto a = cube_of(low);
        const auto b = cube_of(high);
        for (int64_t x = a[0]; x <= b[0]; ++x) {
            for (int64_t y = a[1]; y <= b[1]; ++y) {
                for (int64_t z = a[2]; z <= b[2]; ++z) cubes[{x, y, z}].push_back(thing);
            }
        }
    }
    // The things kept in the cube of `p`.
    const std::vector<T>* at(const point3& p) const {
        const auto found = cubes.find(cube_of(p));
        return found == cubes.end() ? nullptr : &found->second;
    }
};

std::vector<std::array<point3, 3>> ball_piece(const std::vector<cube_pos>& cells, double unit_mm,
                                              double clearance_mm) {
    std::vector<point3> centres;
    for (const cube_pos& c : cells) centres.push_back(unit_mm * cell_centre(grid_kind::spheres, c));
    std::vector<std::pair<point3, point3>> necks;
    for (size_t i = 0; i < cells.size(); ++i) {
        for (const cube_pos& n : face_neighbours(grid_kind::spheres, cells[i])) {
            const auto j = static_cast<size_t>(std::find(cells.begin(), cells.end(), n) - cells.begin());
            if (j < cells.size() && j > i) necks.push_back({centres[i], centres[j]});
        }
    }
    const double radius = SPHERE_RADIUS * unit_mm - clearance_mm;
    const double neck = BALL_NECK * unit_mm;
    point3 low = centres[0];
    point3 high = centres[0];
    for (const point3& c : centres) {
        low = {std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
        high = {std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z)};
    }
    implicit_solid solid;
    // Coarser only where a piece is so large that the samples or the
    // triangles would be too many.
    const point3 span = high - low + point3{unit_mm, unit_mm, unit_mm};
    // The cut makes about four triangles per step squared of surface, and the
    // balls' surface is about all of theirs: some million triangles at most.
    constexpr double MOST_TRIANGLES = 4e6;
    constexpr double PI = 3.14159265358979324;
    const double surface = static_cast<double>(centres.size()) * PI * unit_mm * unit_mm;
    solid.step = std::max({unit_mm / BALL_SAMPLES, std::cbrt(span.x * span.y * span.z / MOST_SAMPLES),
                           std::sqrt(4 * surface / MOST_TRIANGLES)});
    // A margin of two steps beyond the balls, on a grid through the lowest ball's centre.
    const double margin = SPHERE_RADIUS * unit_mm + 2 * solid.step;
    const auto count = [&](double from, double to) {
        return static_cast<int32_t>(std::ceil((to - from + 2 * margin) / solid.step)) + 1;
    };
    solid.low = low - point3{margin, margin, margin};
    solid.points = {count(low.x, high.x), count(low.y, high.y), count(low.z, high.z)};
    // Each ball and neck kept where it can reach: a point within a diameter
    // of them finds them in its own cube.
    near_index<size_t> near_balls{unit_mm, {}};
    const point3 reach = {unit_mm, unit_mm, unit_mm};
    for (size_t i = 0; i < centres.size(); ++i) near_balls.add(centres[i] - reach, centres[i] + reach, i);
    near_index<size_t> near_necks{unit_mm, {}};
    for (size_t i = 0; i < necks.size(); ++i) {
        const point3 mid = 0.5 * (necks[i].first + necks[i].second);
        near_necks.add(mid - reach, mid + reach, i);
    }
    solid.field = [&](const point3& p) {
        // Farther than a diameter from every ball: outside, by about that much.
        double f = unit_mm;
        if (const std::vector<size_t>* balls = near_balls.at(p)) {
            for (const size_t i : *balls) {
                const point3 d = p - centres[i];
                f = std::min(f, std::sqrt(dot(d, d)) - radius);
            }
        }
        if (const std::vector<size_t>* near = near_necks.at(p)) {
            for (const size_t i : *near)
                f = std::min(f, segment_distance(p, necks[i].first, necks[i].second) - neck);
        }
        return f;
    };
    return implicit_surface(solid);
}

}  // namespace

std::string grid_piece_stl(grid_kind grid, const std::vector<cube_pos>& cells, double unit_mm,
                           double clearance_mm) {
    const std::vector<std::array<point3, 3>> triangles =
        grid == grid_kind::spheres ? ball_piece(cells, unit_mm, clearance_mm)
                                   : polyhedral_piece(grid, cells, unit_mm, clearance_mm);
    return triangles_stl(triangles, "pellatro-view piece");
}

std::string prism_tray_stl(const std::vector<cube_pos>& footprint, int32_t layers, double unit_mm,
                           double clearance_mm, double wall_mm) {
    // The footprint's outline: the triangles' edges that no two of its triangles share.
    std::map<std::pair<corner_key, corner_key>, int32_t> uses;
    std::map<corner_key, point3> where;
    point3 low = {1e300, 1e300, 0};
    point3 high = {-1e300, -1e300, 0};
    std::vector<std::array<point3, 3>> triangles;
    for (const cube_pos& cell : footprint) {
        const cell_solid prism = cell_shape(grid_kind::prisms, {cell.x, cell.y, 0});
        // Its bottom face, scaled to millimetres.
        std::array<point3, 3> t{};
        for (size_t k = 0; k < 3; ++k) {
            const point3 p = prism.corners[k];
            t[k] = {p.x * unit_mm, p.y * unit_mm, 0};
            low = {std::min(low.x, t[k].x), std::min(low.y, t[k].y), 0};
            high = {std::max(high.x, t[k].x), std::max(high.y, t[k].y), 0};
        }
        triangles.push_back(t);
        for (size_t k = 0; k < 3; ++k) {
            corner_key a = key_of(t[k]);
            corner_key b = key_of(t[(k + 1) % 3]);
            where[a] = t[k];
            where[b] = t[(k + 1) % 3];
            if (b < a) std::swap(a, b);
            ++uses[{a, b}];
        }
    }
    std::vector<std::pair<point3, point3>> outline;
    for (const auto& [edge, n] : uses) {
        if (n == 1) outline.push_back({where[edge.first], where[edge.second]});
    }
    const double floor = wall_mm;
    const double top = wall_mm + layers * unit_mm;
    const double grow_inside = clearance_mm;
    const double grow_outside = clearance_mm + wall_mm;
    implicit_solid solid;
    solid.step = std::min(wall_mm, unit_mm) / 2;
    const double margin = grow_outside + 2 * solid.step;
    solid.low = {low.x - margin, low.y - margin, -2 * solid.step};
    const auto count = [&](double length) {
        return static_cast<int32_t>(std::ceil(length / solid.step)) + 1;
    };
    solid.points = {count(high.x - low.x + 2 * margin), count(high.y - low.y + 2 * margin),
                    count(top + 4 * solid.step)};
    // Walls half a step thick would fall apart: a tray too large for its samples is not made.
    if (1.0 * solid.points[0] * solid.points[1] * solid.points[2] > MOST_SAMPLES) return "";
    // The triangles and outline edges near each point of the floor.
    near_index<size_t> near_triangles{unit_mm, {}};
    for (size_t i = 0; i < triangles.size(); ++i) {
        const auto& t = triangles[i];
        near_triangles.add({std::min({t[0].x, t[1].x, t[2].x}), std::min({t[0].y, t[1].y, t[2].y}), 0},
                           {std::max({t[0].x, t[1].x, t[2].x}), std::max({t[0].y, t[1].y, t[2].y}), 0}, i);
    }
    const double reach = std::max(grow_outside + solid.step, 0.0);
    near_index<size_t> near_edges{std::max(unit_mm, 2 * reach), {}};
    for (size_t i = 0; i < outline.size(); ++i) {
        const auto& [a, b] = outline[i];
        near_edges.add({std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, 0},
                       {std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach, 0}, i);
    }
    const auto in_footprint = [&](const point3& p) {
        const std::vector<size_t>* near = near_triangles.at(p);
        if (near == nullptr) return false;
        for (const size_t i : *near) {
            const auto& t = triangles[i];
            const auto side = [&](const point3& a, const point3& b) {
                return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            };
            const double s0 = side(t[0], t[1]);
            const double s1 = side(t[1], t[2]);
            const double s2 = side(t[2], t[0]);
            if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
        }
        return false;
    };
    // The distance from the footprint's outline on the floor, below 0 inside
    // it; beyond the walls' reach, only its sign matters.
    const auto signed_distance = [&](const point3& flat) {
        double d = 2 * reach + unit_mm;
        if (const std::vector<size_t>* near = near_edges.at(flat)) {
            for (const size_t i : *near)
                d = std::min(d, segment_distance(flat, outline[i].first, outline[i].second));
        }
        return in_footprint(flat) ? -d : d;
    };
    // Worked out once for each point of the floor: every layer shares it.
    const int32_t nx = solid.points[0];
    const int32_t ny = solid.points[1];
    std::vector<double> floor_distance(static_cast<size_t>(nx) * static_cast<size_t>(ny));
    for (int32_t j = 0; j < ny; ++j) {
        for (int32_t i = 0; i < nx; ++i) {
            floor_distance[static_cast<size_t>(i) + static_cast<size_t>(nx) * static_cast<size_t>(j)] =
                signed_distance({solid.low.x + i * solid.step, solid.low.y + j * solid.step, 0});
        }
    }
    // The walls and floor: near enough the footprint, between the floor's
    // underside and the top, and not in the hollow above the floor.
    solid.field = [&](const point3& p) {
        const auto i = static_cast<size_t>(std::lround((p.x - solid.low.x) / solid.step));
        const auto j = static_cast<size_t>(std::lround((p.y - solid.low.y) / solid.step));
        const double d = floor_distance[i + static_cast<size_t>(nx) * j];
        const double outer = std::max({d - grow_outside, -p.z, p.z - top});
        const double hollow = std::max(d - grow_inside, floor - p.z);
        return std::max(outer, -hollow);
    };
    return triangles_stl(implicit_surface(solid), "pellatro-view tray");
}
