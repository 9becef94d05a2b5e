#include "grid/grid_turns.h"

#include <algorithm>

#include "grid/grid_cells.h"

namespace {

// Every signed permutation matrix with the given determinant, in a fixed
// order that starts with the identity for +1.
template <size_t N>
std::array<cube_matrix, N> signed_permutations(int32_t determinant) {
    std::array<cube_matrix, N> out{};
    size_t n = 0;
    std::array<int32_t, 3> perm{0, 1, 2};
    do {
        for (int32_t signs = 0; signs < 8; ++signs) {
            cube_matrix m{};
            for (size_t i = 0; i < 3; ++i) {
                const int32_t sign = ((signs >> i) & 1) != 0 ? -1 : 1;
                m[i][static_cast<size_t>(perm[i])] = sign;
            }
            if (matrix_determinant(m) == determinant && n < N) out[n++] = m;
        }
    } while (std::next_permutation(perm.begin(), perm.end()));
    return out;
}

cube_matrix product(const cube_matrix& a, const cube_matrix& b) {
    cube_matrix m{};
    for (size_t i = 0; i < 3; ++i) {
        for (size_t j = 0; j < 3; ++j) {
            for (size_t k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
        }
    }
    return m;
}

constexpr cube_matrix FLIP_X{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// ---------------------------------------------------------------------------
// Spheres: the cube's rotations, and the 96 = 3 * (C1 H C2) / 3 where H is
// the half turn about (1,1,1), kept as integer matrices three times too
// large. A twin maps a difference of sphere centres onto one exactly when
// the difference's coordinate sum is a multiple of 3.

constexpr int32_t SPHERE_ROTATIONS = 120;

struct sphere_turn {
    cube_matrix m;
    int32_t scale;  // 1 for the cube's rotations, 3 for the twins
};

const std::array<sphere_turn, 2 * SPHERE_ROTATIONS>& sphere_turns() {
    static const std::array<sphere_turn, 2 * SPHERE_ROTATIONS> turns = [] {
        std::array<sphere_turn, 2 * SPHERE_ROTATIONS> out{};
        std::vector<cube_matrix> twins;
        const cube_matrix h3{{{-1, 2, 2}, {2, -1, 2}, {2, 2, -1}}};
        for (const cube_matrix& c1 : cube_rotations()) {
            for (const cube_matrix& c2 : cube_rotations()) {
                const cube_matrix m = product(c1, product(h3, c2));
                if (std::find(twins.begin(), twins.end(), m) == twins.end()) twins.push_back(m);
            }
        }
        size_t n = 0;
        for (const cube_matrix& c : cube_rotations()) out[n++] = {c, 1};
        for (const cube_matrix& t : twins) {
            if (n < SPHERE_ROTATIONS) out[n++] = {t, 3};
        }
        for (size_t i = 0; i < SPHERE_ROTATIONS; ++i)
            out[SPHERE_ROTATIONS + i] = {product(FLIP_X, out[i].m), out[i].scale};
        return out;
    }();
    return turns;
}

bool turn_spheres(int32_t turn, const std::vector<cube_pos>& cells, std::vector<cube_pos>& out) {
    const sphere_turn& t = sphere_turns()[static_cast<size_t>(turn)];
    out.clear();
    if (cells.empty()) return true;
    // About the first sphere: the differences must land on centres.
    const cube_pos first = cells.front();
    for (const cube_pos& c : cells) {
        const cube_pos image = apply_matrix(t.m, {c.x - first.x, c.y - first.y, c.z - first.z});
        if (floor_mod(image.x, t.scale) != 0 || floor_mod(image.y, t.scale) != 0 ||
            floor_mod(image.z, t.scale) != 0)
            return false;
        const cube_pos q{image.x / t.scale, image.y / t.scale, image.z / t.scale};
        if (floor_mod(q.x + q.y + q.z, 2) != 0) return false;
        out.push_back({q.x + first.x, q.y + first.y, q.z + first.z});
    }
    return true;
}

// ---------------------------------------------------------------------------
// Prisms: a triangle's centroid, three times over, in the basis a = (1, 0),
// b = (1/2, sqrt(3)/2) of the plane, and the layer's middle doubled: (P, Q,
// 2z + 1). Up triangles have (P, Q) = (1, 1) mod 3, down ones (2, 2). Turns
// about a triangle corner (the origin) and about the middle of layer 0 keep
// centroids on centroids.

constexpr int32_t PRISM_ROTATIONS = 12;

const std::array<cube_matrix, 2 * PRISM_ROTATIONS>& prism_turns() {
    static const std::array<cube_matrix, 2 * PRISM_ROTATIONS> turns = [] {
        const cube_matrix sixth{{{0, -1, 0}, {1, 1, 0}, {0, 0, 1}}};        // a 60-degree turn about z
        const cube_matrix half_turn{{{-1, -1, 0}, {0, 1, 0}, {0, 0, -1}}};  // (X, Y, Z) -> (-X, Y, -Z)
        const cube_matrix mirror{{{-1, -1, 0}, {0, 1, 0}, {0, 0, 1}}};      // X -> -X
        std::array<cube_matrix, 2 * PRISM_ROTATIONS> out{};
        cube_matrix power{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        for (size_t k = 0; k < 6; ++k) {
            out[k] = power;
            out[6 + k] = product(power, half_turn);
            out[12 + k] = product(power, mirror);
            out[18 + k] = product(power, product(mirror, half_turn));
            power = product(sixth, power);
        }
        return out;
    }();
    return turns;
}

bool turn_prisms(int32_t turn, const std::vector<cube_pos>& cells, std::vector<cube_pos>& out) {
    const cube_matrix& m = prism_turns()[static_cast<size_t>(turn)];
    out.clear();
    for (const cube_pos& c : cells) {
        const bool up = floor_mod(c.x + c.y, 2) == 0;
        const int32_t p = up ? (3 * (1 + c.x - c.y) - 1) / 2 : (3 * (1 + c.x - c.y) - 2) / 2;
        const int32_t q = 3 * c.y + (up ? 1 : 2);
        const cube_pos image = apply_matrix(m, {p, q, 2 * c.z + 1});
        const int32_t kind = floor_mod(image.y, 3);
        if (kind == 0 || floor_mod(image.x, 3) != kind) return false;
        const int32_t y = floor_div(image.y - kind, 3);
        out.push_back({(2 * image.x + kind) / 3 - 1 + y, y, floor_div(image.z - 1, 2)});
    }
    return true;
}

// ---------------------------------------------------------------------------
// Rhombic: the cube's turns about the middle (2, 2, 2) of a block of 5.
// Tetra-octa: about a cube corner, in coordinates u = 4 b + s + 1 per axis
// (b the block, s the position in it), where a block's centre is at 2 mod 4
// and the corners lie one step from a cube corner (a multiple of 4).

const cube_matrix& cube_turn(int32_t turn) {
    return turn < ROTATION_COUNT ? cube_rotations()[static_cast<size_t>(turn)]
                                 : cube_reflections()[static_cast<size_t>(turn - ROTATION_COUNT)];
}

int32_t to_corner_frame(int32_t v) { return 4 * floor_div(v, 3) + floor_mod(v, 3) + 1; }

bool from_corner_frame(int32_t u, int32_t& v) {
    const int32_t s = floor_mod(u - 1, 4);
    v = 3 * floor_div(u - 1, 4) + s;
    return s <= 2;
}

}  // namespace

int32_t matrix_determinant(const cube_matrix& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

const std::array<cube_matrix, ROTATION_COUNT>& cube_rotations() {
    static const std::array<cube_matrix, ROTATION_COUNT> rotations = signed_permutations<ROTATION_COUNT>(1);
    return rotations;
}

const std::array<cube_matrix, REFLECTION_COUNT>& cube_reflections() {
    static const std::array<cube_matrix, REFLECTION_COUNT> reflections =
        signed_permutations<REFLECTION_COUNT>(-1);
    return reflections;
}

cube_pos apply_matrix(const cube_matrix& m, const cube_pos& c) {
    return {m[0][0] * c.x + m[0][1] * c.y + m[0][2] * c.z, m[1][0] * c.x + m[1][1] * c.y + m[1][2] * c.z,
            m[2][0] * c.x + m[2][1] * c.y + m[2][2] * c.z};
}

int32_t grid_rotation_count(grid_kind grid) {
    switch (grid) {
        case grid_kind::prisms: return PRISM_ROTATIONS;
        case grid_kind::spheres: return SPHERE_ROTATIONS;
        case grid_kind::cubes:
        case grid_kind::rhombic:
        case grid_kind::tetra_octa: return ROTATION_COUNT;
    }
    return ROTATION_COUNT;
}

bool grid_turn(grid_kind grid, int32_t turn, const std::vector<cube_pos>& cells, std::vector<cube_pos>& out) {
    // On cubes each cell's image is written in place, over the last call's.
    if (grid != grid_kind::cubes) out.clear();
    switch (grid) {
        case grid_kind::cubes: {
            // A signed permutation: each coordinate of the image is one of the
            // cell's, or its negative.
            const cube_matrix& m = cube_turn(turn);
            std::array<size_t, 3> from{};
            std::array<int32_t, 3> sign{};
            for (size_t i = 0; i < 3; ++i) {
                for (size_t j = 0; j < 3; ++j) {
                    if (m[i][j] != 0) from[i] = j, sign[i] = m[i][j];
                }
            }
            out.resize(cells.size());
            for (size_t i = 0; i < cells.size(); ++i) {
                const std::array<int32_t, 3> c{cells[i].x, cells[i].y, cells[i].z};
                out[i] = {sign[0] * c[from[0]], sign[1] * c[from[1]], sign[2] * c[from[2]]};
            }
            return true;
        }
        case grid_kind::prisms: return turn_prisms(turn, cells, out);
        case grid_kind::spheres: return turn_spheres(turn, cells, out);
        case grid_kind::rhombic:
            for (const cube_pos& c : cells) {
                const cube_pos image = apply_matrix(cube_turn(turn), {c.x - 2, c.y - 2, c.z - 2});
                out.push_back({image.x + 2, image.y + 2, image.z + 2});
            }
            return true;
        case grid_kind::tetra_octa:
            for (const cube_pos& c : cells) {
                const cube_pos image = apply_matrix(
                    cube_turn(turn), {to_corner_frame(c.x), to_corner_frame(c.y), to_corner_frame(c.z)});
                cube_pos back{};
                if (!from_corner_frame(image.x, back.x) || !from_corner_frame(image.y, back.y) ||
                    !from_corner_frame(image.z, back.z))
                    return false;
                out.push_back(back);
            }
            return true;
    }
    return false;
}
