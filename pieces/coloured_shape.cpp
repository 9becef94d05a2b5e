#include "pieces/coloured_shape.h"

#include <algorithm>
#include <array>
#include <map>
#include <numeric>

#include "grid/grid_cells.h"
#include "grid/grid_turns.h"

namespace {

bool coloured_less(const coloured_cells& a, const coloured_cells& b) {
    if (a.cells != b.cells) {
        return std::lexicographical_compare(
            a.cells.begin(), a.cells.end(), b.cells.begin(), b.cells.end(),
            [](const cube_pos& p, const cube_pos& q) { return cell_before(p, q); });
    }
    return a.colours < b.colours;
}

// `cells` with their colours (empty: all neutral) moved by `shift` and
// sorted in scan order, into `out`; `keys` is room for the sort, kept from
// one call to the next.
void moved_home(const std::vector<cube_pos>& cells, const std::vector<uint8_t>& colours,
                const cube_pos& shift, std::vector<uint64_t>& keys, coloured_cells& out) {
    const size_t n = cells.size();
    out.cells.resize(n);
    out.colours.resize(n);
    auto moved = [&](size_t i) {
        return cube_pos{cells[i].x + shift.x, cells[i].y + shift.y, cells[i].z + shift.z};
    };
    // Each cell's scan key with its number in the spare bits: one sort of numbers.
    bool packed = n <= size_t{1} << SCAN_KEY_SPARE_BITS;
    keys.resize(n);
    for (size_t i = 0; i < n && packed; ++i) {
        const cube_pos c = moved(i);
        packed = scan_key_fits(c);
        keys[i] = scan_key(c) | i;
    }
    if (packed) {
        std::sort(keys.begin(), keys.end());
    } else {
        std::iota(keys.begin(), keys.end(), uint64_t{0});
        std::sort(keys.begin(), keys.end(),
                  [&](uint64_t a, uint64_t b) { return cell_before(moved(a), moved(b)); });
    }
    const uint64_t number = packed ? (uint64_t{1} << SCAN_KEY_SPARE_BITS) - 1 : ~uint64_t{0};
    for (size_t j = 0; j < n; ++j) {
        const size_t i = static_cast<size_t>(keys[j] & number);
        out.cells[j] = moved(i);
        out.colours[j] = colours.empty() ? uint8_t{0} : colours[i];
    }
}

}  // namespace

coloured_cells coloured_home(grid_kind grid, const std::vector<cube_pos>& cells,
                             const std::vector<uint8_t>& colours) {
    coloured_cells out;
    std::vector<uint64_t> keys;
    moved_home(cells, colours, grid_home_shift(grid, cells), keys, out);
    return out;
}

std::vector<coloured_cells> coloured_orientations(grid_kind grid, const coloured_cells& shape) {
    std::vector<coloured_cells> out;
    std::vector<cube_pos> image;
    std::vector<uint64_t> keys;
    coloured_cells home;
    for (int32_t t = 0; t < grid_rotation_count(grid); ++t) {
        if (!grid_turn(grid, t, shape.cells, image)) continue;
        moved_home(image, shape.colours, grid_home_shift(grid, image), keys, home);
        if (std::find(out.begin(), out.end(), home) == out.end()) out.push_back(home);
    }
    return out;
}

coloured_cells canonical_coloured(grid_kind grid, const coloured_cells& shape) {
    const std::vector<coloured_cells> all = coloured_orientations(grid, shape);
    if (all.empty()) return {};
    return *std::min_element(all.begin(), all.end(), coloured_less);
}

namespace {

// A rotation of the cube as one number: where it takes (1, 2, 4), each
// coordinate one of -4 .. 4, packed in base 9.
int32_t rotation_key(const cube_matrix& m) {
    const cube_pos image = apply_matrix(m, {1, 2, 4});
    return (image.x + 4) + 9 * (image.y + 4) + 81 * (image.z + 4);
}

}  // namespace

coloured_forms canonical_forms(grid_kind grid, const coloured_cells& shape) {
    if (grid != grid_kind::cubes) {
        coloured_forms forms{canonical_coloured(grid, shape), {}};
        forms.orientations = coloured_orientations(grid, forms.canonical);
        return forms;
    }
    // The shape's image under each rotation u, moved home; the form is the
    // least, made by rotation `least`. Turning the form by t is turning the
    // shape by t after `least`, up to a translation: its home is image u
    // for the rotation u = t * least.
    const std::array<cube_matrix, ROTATION_COUNT>& rotations = cube_rotations();
    std::vector<coloured_cells> images(static_cast<size_t>(ROTATION_COUNT));
    std::vector<cube_pos> turned;
    std::vector<uint64_t> keys;
    size_t least = 0;
    for (size_t u = 0; u < images.size(); ++u) {
        grid_turn(grid, static_cast<int32_t>(u), shape.cells, turned);
        moved_home(turned, shape.colours, grid_home_shift(grid, turned), keys, images[u]);
        if (coloured_less(images[u], images[least])) least = u;
    }
    std::array<int8_t, 729> rotation_of{};
    for (size_t u = 0; u < rotations.size(); ++u)
        rotation_of[static_cast<size_t>(rotation_key(rotations[u]))] = static_cast<int8_t>(u);
    coloured_forms forms{images[least], {}};
    const cube_matrix& first = rotations[least];
    for (const cube_matrix& t : rotations) {
        cube_matrix product{};
        for (size_t i = 0; i < 3; ++i) {
            for (size_t j = 0; j < 3; ++j) {
                for (size_t k = 0; k < 3; ++k) product[i][j] += t[i][k] * first[k][j];
            }
        }
        const coloured_cells& home =
            images[static_cast<size_t>(rotation_of[static_cast<size_t>(rotation_key(product))])];
        if (std::find(forms.orientations.begin(), forms.orientations.end(), home) == forms.orientations.end())
            forms.orientations.push_back(home);
    }
    return forms;
}

coloured_cells mirror_canonical_coloured(grid_kind grid, const coloured_cells& shape) {
    std::vector<cube_pos> image;
    grid_turn(grid, grid_rotation_count(grid), shape.cells, image);  // x -> -x applies to every shape
    return canonical_coloured(grid, coloured_home(grid, image, shape.colours));
}

std::vector<grid_symmetry> coloured_shape_symmetries(grid_kind grid, const std::vector<cube_pos>& cells,
                                                     const std::vector<cube_pos>& optional,
                                                     const std::vector<uint8_t>& colours,
                                                     bool with_reflections) {
    std::vector<grid_symmetry> out = grid_shape_symmetries(grid, cells, optional, with_reflections);
    if (colours.empty()) return out;
    std::map<std::array<int32_t, 3>, uint8_t> colour_at;
    for (size_t i = 0; i < cells.size(); ++i) colour_at[{cells[i].x, cells[i].y, cells[i].z}] = colours[i];
    std::erase_if(out, [&](const grid_symmetry& s) {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (colour_at[{s.image[i].x, s.image[i].y, s.image[i].z}] != colours[i]) return true;
        }
        return false;
    });
    return out;
}
