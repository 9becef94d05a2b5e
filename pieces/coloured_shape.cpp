#include "pieces/coloured_shape.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "grid/grid_cells.h"
#include "grid/grid_turns.h"

namespace {

bool coloured_less(const coloured_cells& a, const coloured_cells& b) {
    if (a.cells != b.cells) {
        return std::lexicographical_compare(a.cells.begin(), a.cells.end(), b.cells.begin(), b.cells.end(),
                                            cell_before);
    }
    return a.colours < b.colours;
}

}  // namespace

coloured_cells coloured_home(grid_kind grid, const std::vector<cube_pos>& cells,
                             const std::vector<uint8_t>& colours) {
    const cube_pos shift = grid_home_shift(grid, cells);
    std::vector<size_t> order(cells.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return cell_before(cells[a], cells[b]); });
    coloured_cells out;
    for (size_t i : order) {
        out.cells.push_back({cells[i].x + shift.x, cells[i].y + shift.y, cells[i].z + shift.z});
        out.colours.push_back(colours.empty() ? uint8_t{0} : colours[i]);
    }
    return out;
}

std::vector<coloured_cells> coloured_orientations(grid_kind grid, const coloured_cells& shape) {
    std::vector<coloured_cells> out;
    std::vector<cube_pos> image;
    for (int32_t t = 0; t < grid_rotation_count(grid); ++t) {
        if (!grid_turn(grid, t, shape.cells, image)) continue;
        coloured_cells home = coloured_home(grid, image, shape.colours);
        if (std::find(out.begin(), out.end(), home) == out.end()) out.push_back(std::move(home));
    }
    return out;
}

coloured_cells canonical_coloured(grid_kind grid, const coloured_cells& shape) {
    const std::vector<coloured_cells> all = coloured_orientations(grid, shape);
    if (all.empty()) return {};
    return *std::min_element(all.begin(), all.end(), coloured_less);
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
