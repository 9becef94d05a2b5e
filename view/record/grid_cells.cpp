#include "view/record/grid_cells.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double ROOT3_HALF = 0.86602540378443864676;  // the height of a triangle of edge 1
constexpr double ROOT2 = 1.41421356237309504880;

int32_t floor_div(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int32_t floor_mod(int32_t a, int32_t b) { return a - b * floor_div(a, b); }

int32_t coordinate(const cube_pos& p, int32_t axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

void set_coordinate(cube_pos& p, int32_t axis, int32_t value) {
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = value;
}

void set_coordinate(point3& p, int32_t axis, double value) {
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = value;
}

point3 centre_of(const std::vector<point3>& points) {
    point3 sum = {0, 0, 0};
    for (const point3& p : points) sum = sum + p;
    return (1.0 / static_cast<double>(points.size())) * sum;
}

// Winds every face of a convex solid counter-clockwise seen from outside.
void wind_outward(cell_solid& solid) {
    const point3 inside = centre_of(solid.corners);
    for (std::vector<int32_t>& face : solid.faces) {
        const point3& a = solid.corners[static_cast<size_t>(face[0])];
        const point3& b = solid.corners[static_cast<size_t>(face[1])];
        const point3& c = solid.corners[static_cast<size_t>(face[2])];
        if (dot(cross(b - a, c - a), a - inside) < 0) std::reverse(face.begin(), face.end());
    }
}

cell_solid tetrahedron(const std::array<point3, 4>& corners) {
    cell_solid solid{{corners.begin(), corners.end()}, {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}};
    wind_outward(solid);
    return solid;
}

// The rhombic grid's position inside its block, folded: which axis is the
// face axis, which the edge axis and which the centre axis; false for padding.
struct rhombic_axes {
    int32_t face;
    int32_t edge;
    int32_t centre;
};

bool rhombic_roles(const cube_pos& p, rhombic_axes& axes) {
    int32_t seen = 0;
    for (int32_t axis = 0; axis < 3; ++axis) {
        const int32_t s = floor_mod(coordinate(p, axis), 5);
        const int32_t folded = s > 2 ? 4 - s : s;
        seen |= 1 << folded;
        (folded == 0 ? axes.face : folded == 1 ? axes.edge : axes.centre) = axis;
    }
    return seen == 7;
}

bool tetra_octa_cell(const cube_pos& p) {
    const cube_pos b = {floor_div(p.x, 3), floor_div(p.y, 3), floor_div(p.z, 3)};
    const cube_pos s = {p.x - 3 * b.x, p.y - 3 * b.y, p.z - 3 * b.z};
    if (s.x == 1 && s.y == 1 && s.z == 1) return true;
    if (s.x == 1 || s.y == 1 || s.z == 1) return false;
    // A corner eighth stands at an odd corner of the grid of cubes.
    return floor_mod(b.x + b.y + b.z + (s.x + s.y + s.z) / 2, 2) == 1;
}

cell_solid prism(const cube_pos& p) {
    const double y0 = p.y * ROOT3_HALF;
    const double y1 = (p.y + 1) * ROOT3_HALF;
    std::array<point3, 3> t{};  // counter-clockwise seen from above
    if ((p.x + p.y) % 2 == 0) {
        t = {{{p.x / 2.0, y0, 0}, {p.x / 2.0 + 1, y0, 0}, {p.x / 2.0 + 0.5, y1, 0}}};
    } else {
        t = {{{(p.x + 1) / 2.0, y0, 0}, {p.x / 2.0 + 1, y1, 0}, {p.x / 2.0, y1, 0}}};
    }
    cell_solid solid;
    for (const double z : {static_cast<double>(p.z), p.z + 1.0}) {
        for (const point3& c : t) solid.corners.push_back({c.x, c.y, z});
    }
    solid.faces = {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};
    wind_outward(solid);
    return solid;
}

cell_solid cube(const cube_pos& p) {
    cell_solid solid;
    for (int32_t k = 0; k < 8; ++k) {
        solid.corners.push_back({p.x + static_cast<double>(k & 1), p.y + static_cast<double>((k >> 1) & 1),
                                 p.z + static_cast<double>((k >> 2) & 1)});
    }
    solid.faces = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    wind_outward(solid);
    return solid;
}

cell_solid rhombic_tetrahedron(const cube_pos& p) {
    rhombic_axes axes{};
    rhombic_roles(p, axes);
    const cube_pos block = {floor_div(p.x, 5), floor_div(p.y, 5), floor_div(p.z, 5)};
    const point3 low = {static_cast<double>(block.x), static_cast<double>(block.y),
                        static_cast<double>(block.z)};
    const double face = floor_mod(coordinate(p, axes.face), 5) == 0 ? 0.0 : 1.0;
    const double edge = floor_mod(coordinate(p, axes.edge), 5) == 1 ? 0.0 : 1.0;
    point3 face_centre = {0.5, 0.5, 0.5};
    set_coordinate(face_centre, axes.face, face);
    point3 corner0{};
    set_coordinate(corner0, axes.face, face);
    set_coordinate(corner0, axes.edge, edge);
    point3 corner1 = corner0;
    set_coordinate(corner1, axes.centre, 1.0);
    return tetrahedron({low + point3{0.5, 0.5, 0.5}, low + face_centre, low + corner0, low + corner1});
}

cell_solid tetra_octa_piece(const cube_pos& p) {
    const cube_pos b = {floor_div(p.x, 3), floor_div(p.y, 3), floor_div(p.z, 3)};
    const cube_pos s = {p.x - 3 * b.x, p.y - 3 * b.y, p.z - 3 * b.z};
    const point3 low = {static_cast<double>(b.x), static_cast<double>(b.y), static_cast<double>(b.z)};
    if (s.x == 1) {
        // The four corners of the cube whose coordinates add up to an even number.
        std::array<point3, 4> corners{};
        size_t n = 0;
        for (int32_t k = 0; k < 8; ++k) {
            const cube_pos c = {k & 1, (k >> 1) & 1, (k >> 2) & 1};
            if (floor_mod(b.x + b.y + b.z + c.x + c.y + c.z, 2) == 0) {
                corners.at(n++) = low + point3{static_cast<double>(c.x), static_cast<double>(c.y),
                                               static_cast<double>(c.z)};
            }
        }
        return tetrahedron(corners);
    }
    const point3 v = low + point3{s.x / 2.0, s.y / 2.0, s.z / 2.0};
    const point3 in = {s.x == 0 ? 1.0 : -1.0, s.y == 0 ? 1.0 : -1.0, s.z == 0 ? 1.0 : -1.0};
    return tetrahedron({v, v + point3{in.x, 0, 0}, v + point3{0, in.y, 0}, v + point3{0, 0, in.z}});
}

}  // namespace

bool grid_named(std::string_view word, cell_grid& grid) {
    for (int32_t g = 0; g < GRID_KINDS; ++g) {
        if (GRID_WORDS[static_cast<size_t>(g)] == word) {
            grid = static_cast<cell_grid>(g);
            return true;
        }
    }
    return false;
}

bool is_grid_cell(cell_grid grid, const cube_pos& p) {
    switch (grid) {
        case cell_grid::cubes:
        case cell_grid::prisms: return true;
        case cell_grid::spheres: return floor_mod(p.x + p.y + p.z, 2) == 0;
        case cell_grid::rhombic: {
            rhombic_axes axes{};
            return rhombic_roles(p, axes);
        }
        case cell_grid::tetra_octa: return tetra_octa_cell(p);
    }
    return false;
}

cell_solid cell_shape(cell_grid grid, const cube_pos& p) {
    switch (grid) {
        case cell_grid::cubes: return cube(p);
        case cell_grid::prisms: return prism(p);
        case cell_grid::spheres: return {{(1.0 / ROOT2) * point3{1.0 * p.x, 1.0 * p.y, 1.0 * p.z}}, {}};
        case cell_grid::rhombic: return rhombic_tetrahedron(p);
        case cell_grid::tetra_octa: return tetra_octa_piece(p);
    }
    return {};
}

point3 cell_centre(cell_grid grid, const cube_pos& p) { return centre_of(cell_shape(grid, p).corners); }

std::vector<cube_pos> face_neighbours(cell_grid grid, const cube_pos& p) {
    std::vector<cube_pos> out;
    const auto step = [&](int32_t axis, int32_t by) {
        cube_pos q = p;
        set_coordinate(q, axis, coordinate(q, axis) + by);
        return q;
    };
    switch (grid) {
        case cell_grid::cubes:
            for (int32_t axis = 0; axis < 3; ++axis) out.insert(out.end(), {step(axis, 1), step(axis, -1)});
            break;
        case cell_grid::prisms:
            out = {step(0, 1), step(0, -1), step(2, 1), step(2, -1), step(1, (p.x + p.y) % 2 == 0 ? -1 : 1)};
            break;
        case cell_grid::spheres:
            for (int32_t a = 0; a < 3; ++a) {
                for (int32_t b = a + 1; b < 3; ++b) {
                    for (const int32_t sa : {-1, 1}) {
                        for (const int32_t sb : {-1, 1}) {
                            cube_pos q = step(a, sa);
                            set_coordinate(q, b, coordinate(q, b) + sb);
                            out.push_back(q);
                        }
                    }
                }
            }
            break;
        case cell_grid::rhombic: {
            rhombic_axes axes{};
            if (!rhombic_roles(p, axes)) break;
            const int32_t s_face = floor_mod(coordinate(p, axes.face), 5);
            const int32_t s_edge = floor_mod(coordinate(p, axes.edge), 5);
            // Across the cube's face.
            out.push_back(step(axes.face, s_face == 0 ? -1 : 1));
            // The two beside it in the same face's pyramid.
            for (const int32_t centre_to : {1, 3}) {
                cube_pos q = step(axes.edge, 2 - s_edge);
                set_coordinate(q, axes.centre, coordinate(q, axes.centre) - 2 + centre_to);
                out.push_back(q);
            }
            // Across the diagonal plane through its edge.
            cube_pos q = step(axes.face, s_face == 0 ? 1 : -1);
            set_coordinate(q, axes.edge, coordinate(q, axes.edge) + (s_edge == 1 ? -1 : 1));
            out.push_back(q);
            break;
        }
        case cell_grid::tetra_octa: {
            const cube_pos b = {floor_div(p.x, 3), floor_div(p.y, 3), floor_div(p.z, 3)};
            const cube_pos s = {p.x - 3 * b.x, p.y - 3 * b.y, p.z - 3 * b.z};
            if (s.x == 1) {
                for (int32_t k = 0; k < 8; ++k) {
                    const cube_pos q = {3 * b.x + 2 * (k & 1), 3 * b.y + 2 * ((k >> 1) & 1),
                                        3 * b.z + 2 * ((k >> 2) & 1)};
                    if (tetra_octa_cell(q)) out.push_back(q);
                }
                break;
            }
            out.push_back({3 * b.x + 1, 3 * b.y + 1, 3 * b.z + 1});
            for (int32_t axis = 0; axis < 3; ++axis)
                out.push_back(step(axis, coordinate(s, axis) == 0 ? -1 : 1));
            break;
        }
    }
    return out;
}

int32_t cell_layer(cell_grid grid, const cube_pos& p) {
    switch (grid) {
        case cell_grid::rhombic: return floor_div(p.z, 5);
        case cell_grid::tetra_octa: return floor_div(p.z, 3);
        default: return p.z;
    }
}

int32_t layer_count(cell_grid grid, const cube_pos& size) {
    return size.z <= 0 ? 0 : cell_layer(grid, {0, 0, size.z - 1}) + 1;
}

namespace {

rotation3 times(const rotation3& a, const rotation3& b) {
    rotation3 out{};
    for (size_t i = 0; i < 3; ++i) {
        const point3 column_x = {b[0].x, b[1].x, b[2].x};
        const point3 column_y = {b[0].y, b[1].y, b[2].y};
        const point3 column_z = {b[0].z, b[1].z, b[2].z};
        out[i] = {dot(a[i], column_x), dot(a[i], column_y), dot(a[i], column_z)};
    }
    return out;
}

bool same_rotation(const rotation3& a, const rotation3& b) {
    for (size_t i = 0; i < 3; ++i) {
        const point3 d = a[i] - b[i];
        if (std::abs(d.x) + std::abs(d.y) + std::abs(d.z) > 1e-9) return false;
    }
    return true;
}

// Every product of the generators, closed.
std::vector<rotation3> closure(const std::vector<rotation3>& generators) {
    std::vector<rotation3> group = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
    for (size_t i = 0; i < group.size(); ++i) {
        for (const rotation3& g : generators) {
            const rotation3 next = times(g, group[i]);
            const bool known = std::any_of(group.begin(), group.end(),
                                           [&](const rotation3& r) { return same_rotation(r, next); });
            if (!known) group.push_back(next);
        }
    }
    return group;
}

std::vector<rotation3> make_rotations(cell_grid grid) {
    const rotation3 quarter_z = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    const rotation3 quarter_x = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
    if (grid == cell_grid::prisms) {
        const rotation3 sixth_z = {{{0.5, -ROOT3_HALF, 0}, {ROOT3_HALF, 0.5, 0}, {0, 0, 1}}};
        const rotation3 half_y = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
        return closure({sixth_z, half_y});
    }
    std::vector<rotation3> cube = closure({quarter_z, quarter_x});
    if (grid == cell_grid::spheres) {
        // The cube's rotations and the twins C1 H C2 (C1, C2 of the cube, H
        // the half turn about (1, 1, 1)), which keep a plane of touching balls
        // across the cube's diagonal. They form no group: a shape takes the
        // twins that keep its balls on the grid.
        const rotation3 half_diagonal = {
            {{-1.0 / 3, 2.0 / 3, 2.0 / 3}, {2.0 / 3, -1.0 / 3, 2.0 / 3}, {2.0 / 3, 2.0 / 3, -1.0 / 3}}};
        std::vector<rotation3> all = cube;
        for (const rotation3& c1 : cube) {
            for (const rotation3& c2 : cube) {
                const rotation3 twin = times(c1, times(half_diagonal, c2));
                const bool known = std::any_of(all.begin(), all.end(),
                                               [&](const rotation3& r) { return same_rotation(r, twin); });
                if (!known) all.push_back(twin);
            }
        }
        return all;
    }
    return cube;
}

}  // namespace

const std::vector<rotation3>& grid_rotations(cell_grid grid) {
    static const std::array<std::vector<rotation3>, GRID_KINDS> all = {
        make_rotations(cell_grid::cubes), make_rotations(cell_grid::prisms),
        make_rotations(cell_grid::spheres), make_rotations(cell_grid::rhombic),
        make_rotations(cell_grid::tetra_octa)};
    return all[static_cast<size_t>(grid)];
}

bool congruent_cells(cell_grid grid, const std::vector<cube_pos>& shape, const std::vector<cube_pos>& copy) {
    if (shape.size() != copy.size() || shape.empty()) return shape.size() == copy.size();
    // Each cell by its centre, to find it, and its corners, to tell a cell
    // from another of the same centre's place (a tetrahedron from an eighth).
    struct placed_cell {
        point3 centre;
        std::vector<point3> corners;
    };
    const auto cells_of = [&](const std::vector<cube_pos>& positions) {
        std::vector<placed_cell> out;
        out.reserve(positions.size());
        for (const cube_pos& c : positions) {
            cell_solid s = cell_shape(grid, c);
            out.push_back({centre_of(s.corners), std::move(s.corners)});
        }
        return out;
    };
    std::vector<placed_cell> target = cells_of(copy);
    const auto by_x = [](const placed_cell& a, const placed_cell& b) { return a.centre.x < b.centre.x; };
    std::sort(target.begin(), target.end(), by_x);
    std::vector<point3> centres;
    for (const placed_cell& c : target) centres.push_back(c.centre);
    const point3 target_centre = centre_of(centres);
    const std::vector<placed_cell> own = cells_of(shape);
    constexpr double NEAR = 1e-6;
    const auto near = [](const point3& a, const point3& b) {
        return std::abs(a.x - b.x) <= NEAR && std::abs(a.y - b.y) <= NEAR && std::abs(a.z - b.z) <= NEAR;
    };
    for (const rotation3& r : grid_rotations(grid)) {
        centres.clear();
        for (const placed_cell& c : own) centres.push_back(rotate(r, c.centre));
        const point3 shift = target_centre - centre_of(centres);
        // Cells lie far apart, so each turned cell has at most one match.
        bool all_found = true;
        for (size_t i = 0; i < own.size() && all_found; ++i) {
            const point3 q = centres[i] + shift;
            placed_cell probe{{q.x - NEAR, 0, 0}, {}};
            auto it = std::lower_bound(target.begin(), target.end(), probe, by_x);
            while (it != target.end() && it->centre.x <= q.x + NEAR && !near(it->centre, q)) ++it;
            all_found = it != target.end() && near(it->centre, q);
            for (size_t k = 0; all_found && k < own[i].corners.size(); ++k) {
                const point3 corner = rotate(r, own[i].corners[k]) + shift;
                all_found = std::any_of(it->corners.begin(), it->corners.end(),
                                        [&](const point3& p) { return near(p, corner); });
            }
        }
        if (all_found) return true;
    }
    return false;
}
