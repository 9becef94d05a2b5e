/*
 * Turns one cell of a box into flat faces, each with the position of the cell across it. Cubes
 * come from a fixed table of offsets, balls from one triangulated sphere moved to the cell's
 * centre, and the other grids from the solid that cell_shape gives. For those last grids the cell
 * across a face is found by comparing corners with the neighbours' solids. The sphere is the only
 * state kept between calls.
 */
#include "view/drawing/cell_shape.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A cube's six faces: the neighbour's direction and the four corners as
// offsets from the cell's lowest corner, counter-clockwise seen from outside.
struct cube_side {
    cube_pos normal;
    std::array<cube_pos, 4> corners;
};

// The corner order matters: the first two edges of a row, crossed, give its normal. In the first
// row (0, 1, 0) crossed with (0, 0, 1) is (1, 0, 0).
constexpr std::array<cube_side, 6> CUBE_SIDES = {{
    {{1, 0, 0}, {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}}},
    {{-1, 0, 0}, {{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}}},
    {{0, 1, 0}, {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}}},
    {{0, -1, 0}, {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}}},
    {{0, 0, 1}, {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}}},
    {{0, 0, -1}, {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}}},
}};

// A ball of diameter 1 about the origin: the icosahedron's faces each cut
// into four, twice, and pushed out onto the sphere (320 triangles).
std::vector<std::array<point3, 3>> ball_faces() {
    constexpr double G = 1.6180339887498949;  // the golden ratio
    std::vector<point3> v = {{-1, G, 0},  {1, G, 0},  {-1, -G, 0}, {1, -G, 0}, {0, -1, G},  {0, 1, G},
                             {0, -1, -G}, {0, 1, -G}, {G, 0, -1},  {G, 0, 1},  {-G, 0, -1}, {-G, 0, 1}};
    const std::array<std::array<int32_t, 3>, 20> icosahedron = {
        {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
         {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
         {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}}};
    // Scales a point to distance SPHERE_RADIUS from the origin, so the lengths in `v` don't
    // matter, only the directions. The origin itself must not be passed, as its length is the
    // divisor.
    const auto on_ball = [](const point3& p) { return (SPHERE_RADIUS / std::sqrt(dot(p, p))) * p; };
    std::vector<std::array<point3, 3>> faces;
    for (const auto& f : icosahedron) {
        faces.push_back({on_ball(v[static_cast<size_t>(f[0])]), on_ball(v[static_cast<size_t>(f[1])]),
                         on_ball(v[static_cast<size_t>(f[2])])});
    }
    // 20 triangles become 80 after the first round and 320 after the second.
    for (int32_t round = 0; round < 2; ++round) {
        std::vector<std::array<point3, 3>> finer;
        for (const auto& [a, b, c] : faces) {
            // The middle of an edge lies inside the sphere, so it is pushed out again. Two
            // triangles that share an edge get the same new point, which leaves no gap between
            // them.
            const point3 ab = on_ball(0.5 * (a + b));
            const point3 bc = on_ball(0.5 * (b + c));
            const point3 ca = on_ball(0.5 * (c + a));
            // Three corner triangles and the middle one, each listed in the same turning direction
            // as the triangle it is cut from.
            finer.insert(finer.end(), {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}});
        }
        faces = std::move(finer);
    }
    return faces;
}

// The face neighbour of `cell` whose solid has the face `corners`.
cube_pos neighbour_across(grid_kind grid, const cube_pos& cell, const std::vector<point3>& corners) {
    const auto same = [](const point3& a, const point3& b) {
        const point3 d = a - b;
        // A squared distance, so corners match when closer than 1e-9; the two solids' corners may
        // differ by rounding.
        return dot(d, d) < 1e-18;
    };
    for (const cube_pos& n : face_neighbours(grid, cell)) {
        const cell_solid other = cell_shape(grid, n);
        for (const std::vector<int32_t>& f : other.faces) {
            // Order is ignored, because the neighbour sees the shared face from its other side and
            // may start at another corner.
            const bool all = f.size() == corners.size() &&
                             std::all_of(corners.begin(), corners.end(), [&](const point3& p) {
                                 return std::any_of(f.begin(), f.end(), [&](int32_t i) {
                                     return same(other.corners[static_cast<size_t>(i)], p);
                                 });
                             });
            if (all) return n;
        }
    }
    // No neighbour has this face. Cells of a box count from 0, so this position is never one of
    // them.
    return {-1, -1, -1};
}

}  // namespace

const char* grid_name(grid_kind grid) { return grid_word(grid).data(); }

std::vector<solid_face> cell_faces(grid_kind grid, const cube_pos& cell) {
    std::vector<solid_face> faces;
    switch (grid) {
        case grid_kind::cubes:
            for (const cube_side& side : CUBE_SIDES) {
                solid_face face;
                for (const cube_pos& c : side.corners) {
                    face.corners.push_back({static_cast<double>(cell.x + c.x),
                                            static_cast<double>(cell.y + c.y),
                                            static_cast<double>(cell.z + c.z)});
                }
                // Not limited to the box: cell (0, 0, 0) gets (-1, 0, 0) across its second face,
                // so callers must check the range before looking it up.
                face.neighbour = {cell.x + side.normal.x, cell.y + side.normal.y, cell.z + side.normal.z};
                faces.push_back(face);
            }
            break;
        case grid_kind::spheres: {
            // Built on the first call for a ball and reused, since the balls differ only by their
            // centre.
            static const std::vector<std::array<point3, 3>> ball = ball_faces();
            const point3 centre = cell_centre(grid, cell);
            for (const auto& [a, b, c] : ball)
                faces.push_back({{centre + a, centre + b, centre + c}, {-1, -1, -1}});
            break;
        }
        default: {
            const cell_solid solid = cell_shape(grid, cell);
            for (const std::vector<int32_t>& f : solid.faces) {
                solid_face face;
                for (const int32_t i : f) face.corners.push_back(solid.corners[static_cast<size_t>(i)]);
                // Builds neighbours' solids afresh for each face until one matches, so this branch
                // costs far more per cell than the cubes' table.
                face.neighbour = neighbour_across(grid, cell, face.corners);
                faces.push_back(face);
            }
            break;
        }
    }
    return faces;
}
