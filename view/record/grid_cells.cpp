/*
 * Turns the integer cell positions of the five grids into solids and points in space for drawing.
 * cell_shape picks the builder for the grid, and the builders of solids with faces finish with
 * wind_outward, so they may list a face in either direction. point_in_space gives the plain linear
 * scaling of stored positions, which must agree with the scale the builders use. The layer and
 * lattice functions work on the stored integers and rely on each grid's repeat: 5 positions per
 * cube in rhombic, 3 in tetra_octa, and a parity rule in prisms and spheres.
 */
#include "view/record/grid_cells.h"

#include <algorithm>
#include <cmath>

#include "grid/grid_cells.h"
#include "grid/grid_shapes.h"

namespace {

constexpr double ROOT3_HALF = 0.86602540378443864676;  // the height of a triangle of edge 1
constexpr double ROOT2 = 1.41421356237309504880;

int32_t coordinate(const cube_pos& p, int32_t axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

void set_coordinate(point3& p, int32_t axis, double value) {
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = value;
}

// The mean of the points; there must be at least one, since the sum is divided by their number.
point3 centre_of(const std::vector<point3>& points) {
    point3 sum = {0, 0, 0};
    for (const point3& p : points) sum = sum + p;
    return (1.0 / static_cast<double>(points.size())) * sum;
}

// Winds every face of a convex solid counter-clockwise seen from outside.
void wind_outward(cell_solid& solid) {
    // The mean of the corners lies inside a convex solid. A face whose normal, taken from its
    // first three corners, points towards it is reversed. The corners must already run around the
    // face, and the first three must not lie on one line.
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

// Folding maps the remainders 0, 1, 2, 3, 4 to 0, 1, 2, 1, 0, and a cell needs each of 0, 1 and 2
// once, which sets all three bits of seen. Position (4, 2, 1) folds to 0, 2, 1: x is the face
// axis, y the centre axis, z the edge axis. Position (0, 1, 1) gives only 3 and is padding. The
// axes are written even then, so use them only after true.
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

cell_solid prism(const cube_pos& p) {
    const double y0 = p.y * ROOT3_HALF;
    const double y1 = (p.y + 1) * ROOT3_HALF;
    std::array<point3, 3> t{};  // counter-clockwise seen from above
    // Even x + y is a triangle pointing to greater y, odd one pointing back. Each step in x moves
    // half an edge: (0, 0) has its base from 0 to 1, and (1, 0) starts at the point (1, 0) and
    // shares the slanted edge between them.
    if ((p.x + p.y) % 2 == 0) {
        t = {{{p.x / 2.0, y0, 0}, {p.x / 2.0 + 1, y0, 0}, {p.x / 2.0 + 0.5, y1, 0}}};
    } else {
        t = {{{(p.x + 1) / 2.0, y0, 0}, {p.x / 2.0 + 1, y1, 0}, {p.x / 2.0, y1, 0}}};
    }
    cell_solid solid;
    // The lower triangle becomes corners 0 to 2 and the upper one 3 to 5, so corner i + 3 stands
    // above corner i; the face list depends on this.
    for (const double z : {static_cast<double>(p.z), p.z + 1.0}) {
        for (const point3& c : t) solid.corners.push_back({c.x, c.y, z});
    }
    solid.faces = {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};
    wind_outward(solid);
    return solid;
}

cell_solid cube(const cube_pos& p) {
    cell_solid solid;
    // The bits of k are the corner's x, y and z offsets, so corner 5 is (1, 0, 1). The faces below
    // come in pairs for x, y and z, the low side first.
    for (int32_t k = 0; k < 8; ++k) {
        solid.corners.push_back({p.x + static_cast<double>(k & 1), p.y + static_cast<double>((k >> 1) & 1),
                                 p.z + static_cast<double>((k >> 2) & 1)});
    }
    solid.faces = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    wind_outward(solid);
    return solid;
}

// The solid joins the cube's centre, the centre of one face and the two ends of one edge of that
// face. Position (4, 2, 1) gives face x = 1 and edge z = 0, so its corners are (0.5, 0.5, 0.5),
// (1, 0.5, 0.5), (1, 0, 0) and (1, 1, 0). The position must not be padding, as the roles are used
// without a test.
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
    // Remainder 1 marks the middle tetrahedron of a cube; 0 and 2 mark the pieces cut off at its
    // corners.
    if (s.x == 1) {
        // The four corners of the cube whose coordinates add up to an even number.
        std::array<point3, 4> corners{};
        size_t n = 0;
        for (int32_t k = 0; k < 8; ++k) {
            const cube_pos c = {k & 1, (k >> 1) & 1, (k >> 2) & 1};
            // Parity is taken over the whole grid, not within the cube, so two cubes sharing a
            // side cut it along the same diagonal. In cube (0, 0, 0) the corners are (0, 0, 0),
            // (1, 1, 0), (1, 0, 1) and (0, 1, 1).
            if (floor_mod(b.x + b.y + b.z + c.x + c.y + c.z, 2) == 0) {
                corners.at(n++) = low + point3{static_cast<double>(c.x), static_cast<double>(c.y),
                                               static_cast<double>(c.z)};
            }
        }
        return tetrahedron(corners);
    }
    // The corner itself and its three neighbours along the cube's edges, with the steps turned
    // inwards. Position (2, 0, 0) gives v = (1, 0, 0) and the neighbours (0, 0, 0), (1, 1, 0) and
    // (1, 0, 1), which form a side of the middle tetrahedron.
    const point3 v = low + point3{s.x / 2.0, s.y / 2.0, s.z / 2.0};
    const point3 in = {s.x == 0 ? 1.0 : -1.0, s.y == 0 ? 1.0 : -1.0, s.z == 0 ? 1.0 : -1.0};
    return tetrahedron({v, v + point3{in.x, 0, 0}, v + point3{0, in.y, 0}, v + point3{0, 0, in.z}});
}

}  // namespace

bool is_grid_cell(grid_kind grid, const cube_pos& p) { return grid_has_cell(grid, p); }

cell_solid cell_shape(grid_kind grid, const cube_pos& p) {
    switch (grid) {
        case grid_kind::cubes: return cube(p);
        case grid_kind::prisms: return prism(p);
        // A sphere is given as a single corner, its centre, and no faces. The factor brings a step
        // such as (1, 1, 0) to length 1.
        case grid_kind::spheres: return {{(1.0 / ROOT2) * point3{1.0 * p.x, 1.0 * p.y, 1.0 * p.z}}, {}};
        case grid_kind::rhombic: return rhombic_tetrahedron(p);
        case grid_kind::tetra_octa: return tetra_octa_piece(p);
    }
    return {};
}

point3 cell_centre(grid_kind grid, const cube_pos& p) { return centre_of(cell_shape(grid, p).corners); }

std::vector<cube_pos> face_neighbours(grid_kind grid, const cube_pos& p) {
    std::array<cube_pos, GRID_MAX_NEIGHBOURS> next{};
    const int32_t n = grid_neighbours(grid, p, next);
    // The array has room for the largest neighbour count of any grid, so only the first n entries
    // are returned.
    return {next.begin(), next.begin() + n};
}

point3 point_in_space(grid_kind grid, const point3& stored) {
    switch (grid) {
        case grid_kind::cubes: return stored;
        case grid_kind::prisms: return {stored.x / 2, stored.y * ROOT3_HALF, stored.z};
        case grid_kind::spheres: return (1.0 / ROOT2) * stored;
        case grid_kind::rhombic: return (1.0 / 5) * stored;
        case grid_kind::tetra_octa: return (1.0 / 3) * stored;
    }
    return stored;
}

// The map from stored positions to space is linear: a step maps as a point.
point3 offset_in_space(grid_kind grid, const cube_pos& step) {
    return point_in_space(grid, {1.0 * step.x, 1.0 * step.y, 1.0 * step.z});
}

// Rounds low down to a position by which a shape can be shifted without changing the kind of any
// cell. In prisms (3, 2, 0) becomes (2, 2, 0), as an odd shift would swap the two triangle
// directions. In tetra_octa (4, 0, 0) lies in cube (1, 0, 0), whose odd sum moves it back to (0,
// 0, 0); a shift by one cube would flip the middle tetrahedron.
cube_pos lattice_floor(grid_kind grid, const cube_pos& low) {
    const auto down_to = [](int32_t v, int32_t period) { return period * floor_div(v, period); };
    switch (grid) {
        case grid_kind::cubes: return low;
        case grid_kind::prisms: return {low.x - floor_mod(low.x + low.y, 2), low.y, low.z};
        case grid_kind::spheres: return {low.x - floor_mod(low.x + low.y + low.z, 2), low.y, low.z};
        case grid_kind::rhombic: return {down_to(low.x, 5), down_to(low.y, 5), down_to(low.z, 5)};
        case grid_kind::tetra_octa: {
            const cube_pos b = {floor_div(low.x, 3), floor_div(low.y, 3), floor_div(low.z, 3)};
            return {3 * (b.x - floor_mod(b.x + b.y + b.z, 2)), 3 * b.y, 3 * b.z};
        }
    }
    return low;
}

int32_t cell_layer(grid_kind grid, const cube_pos& p) {
    switch (grid) {
        case grid_kind::rhombic: return floor_div(p.z, 5);
        case grid_kind::tetra_octa: return floor_div(p.z, 3);
        default: return p.z;
    }
}

// The layer of the highest z, plus one, so a partly used top layer counts: in tetra_octa a size of
// 11 ends at z = 10, layer 3, and gives 4 layers.
int32_t layer_count(grid_kind grid, const cube_pos& size) {
    return size.z <= 0 ? 0 : cell_layer(grid, {0, 0, size.z - 1}) + 1;
}

bool congruent_cells(grid_kind grid, const std::vector<cube_pos>& shape, const std::vector<cube_pos>& copy) {
    // The canonical shapes are worked out only when the cell counts agree.
    return shape.size() == copy.size() &&
           grid_canonical_shape(grid, shape) == grid_canonical_shape(grid, copy);
}
