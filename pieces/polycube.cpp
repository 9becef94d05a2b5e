#include "pieces/polycube.h"

#include <algorithm>
#include <climits>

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

bool cells_less(const std::vector<cube_pos>& a, const std::vector<cube_pos>& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), cell_before);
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

bool cell_before(const cube_pos& a, const cube_pos& b) {
    if (a.z != b.z) return a.z < b.z;
    if (a.y != b.y) return a.y < b.y;
    return a.x < b.x;
}

std::vector<cube_pos> normalize_cells(const std::vector<cube_pos>& cells) {
    cube_pos least{INT32_MAX, INT32_MAX, INT32_MAX};
    for (const cube_pos& c : cells) {
        least = {std::min(least.x, c.x), std::min(least.y, c.y), std::min(least.z, c.z)};
    }
    std::vector<cube_pos> out;
    out.reserve(cells.size());
    for (const cube_pos& c : cells) out.push_back({c.x - least.x, c.y - least.y, c.z - least.z});
    std::sort(out.begin(), out.end(), cell_before);
    return out;
}

std::vector<cube_pos> transform_cells(const cube_matrix& m, const std::vector<cube_pos>& cells) {
    std::vector<cube_pos> image;
    image.reserve(cells.size());
    for (const cube_pos& c : cells) image.push_back(apply_matrix(m, c));
    return normalize_cells(image);
}

std::vector<std::vector<cube_pos>> distinct_orientations(const std::vector<cube_pos>& cells) {
    std::vector<std::vector<cube_pos>> out;
    for (const cube_matrix& m : cube_rotations()) {
        std::vector<cube_pos> image = transform_cells(m, cells);
        if (std::find(out.begin(), out.end(), image) == out.end()) out.push_back(std::move(image));
    }
    return out;
}

std::vector<cube_pos> canonical_shape(const std::vector<cube_pos>& cells) {
    std::vector<std::vector<cube_pos>> all = distinct_orientations(cells);
    return *std::min_element(all.begin(), all.end(), cells_less);
}

std::vector<cube_pos> mirror_canonical_shape(const std::vector<cube_pos>& cells) {
    const cube_matrix flip_x{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    return canonical_shape(transform_cells(flip_x, cells));
}

std::vector<cube_matrix> self_maps(const std::vector<cube_pos>& cells, bool with_reflections) {
    const std::vector<cube_pos> base = normalize_cells(cells);
    std::vector<cube_matrix> out;
    for (const cube_matrix& m : cube_rotations()) {
        if (transform_cells(m, base) == base) out.push_back(m);
    }
    if (with_reflections) {
        for (const cube_matrix& m : cube_reflections()) {
            if (transform_cells(m, base) == base) out.push_back(m);
        }
    }
    return out;
}

std::vector<cube_matrix> box_symmetries(const std::vector<cube_pos>& cells,
                                        const std::vector<cube_pos>& optional, bool with_reflections) {
    std::vector<cube_matrix> maps = self_maps(cells, with_reflections);
    if (optional.empty()) return maps;
    cube_pos corner{INT32_MAX, INT32_MAX, INT32_MAX};
    for (const cube_pos& c : cells)
        corner = {std::min(corner.x, c.x), std::min(corner.y, c.y), std::min(corner.z, c.z)};
    std::vector<cube_pos> wanted = optional;
    std::sort(wanted.begin(), wanted.end(), cell_before);
    std::vector<cube_matrix> out;
    for (const cube_matrix& m : maps) {
        // The image is moved back so that its least corner is the cells' own.
        cube_pos least{INT32_MAX, INT32_MAX, INT32_MAX};
        for (const cube_pos& c : cells) {
            const cube_pos i = apply_matrix(m, c);
            least = {std::min(least.x, i.x), std::min(least.y, i.y), std::min(least.z, i.z)};
        }
        std::vector<cube_pos> image;
        for (const cube_pos& c : optional) {
            const cube_pos i = apply_matrix(m, c);
            image.push_back({i.x - least.x + corner.x, i.y - least.y + corner.y, i.z - least.z + corner.z});
        }
        std::sort(image.begin(), image.end(), cell_before);
        if (image == wanted) out.push_back(m);
    }
    return out;
}
