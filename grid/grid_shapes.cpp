#include "grid/grid_shapes.h"

#include <algorithm>

#include "grid/grid_cells.h"
#include "grid/grid_turns.h"

namespace {

bool cells_less(const std::vector<cube_pos>& a, const std::vector<cube_pos>& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const cube_pos& p, const cube_pos& q) { return cell_before(p, q); });
}

std::vector<cube_pos> sorted(std::vector<cube_pos> cells) {
    sort_in_scan_order(cells);
    return cells;
}

}  // namespace

std::vector<std::vector<cube_pos>> grid_orientations(grid_kind grid, const std::vector<cube_pos>& cells) {
    std::vector<std::vector<cube_pos>> out;
    std::vector<cube_pos> image;
    for (int32_t t = 0; t < grid_rotation_count(grid); ++t) {
        if (!grid_turn(grid, t, cells, image)) continue;
        std::vector<cube_pos> home = grid_home(grid, image);
        if (std::find(out.begin(), out.end(), home) == out.end()) out.push_back(std::move(home));
    }
    return out;
}

std::vector<cube_pos> grid_canonical_shape(grid_kind grid, const std::vector<cube_pos>& cells) {
    std::vector<std::vector<cube_pos>> all = grid_orientations(grid, cells);
    if (all.empty()) return {};
    return *std::min_element(all.begin(), all.end(), cells_less);
}

std::vector<cube_pos> grid_mirror_canonical_shape(grid_kind grid, const std::vector<cube_pos>& cells) {
    std::vector<cube_pos> image;
    grid_turn(grid, grid_rotation_count(grid), cells, image);  // x -> -x applies to every shape
    return grid_canonical_shape(grid, image);
}

std::vector<grid_symmetry> grid_shape_symmetries(grid_kind grid, const std::vector<cube_pos>& cells,
                                                 const std::vector<cube_pos>& optional,
                                                 bool with_reflections) {
    const std::vector<cube_pos> own = sorted(cells);
    const std::vector<cube_pos> own_optional = sorted(optional);
    const cube_pos own_shift = grid_home_shift(grid, cells);
    const int32_t rotations = grid_rotation_count(grid);
    std::vector<grid_symmetry> out;
    std::vector<cube_pos> image;
    for (int32_t t = 0; t < (with_reflections ? 2 * rotations : rotations); ++t) {
        if (!grid_turn(grid, t, cells, image)) continue;
        // Moved so that it lies where the shape lies, if it can.
        const cube_pos shift = grid_home_shift(grid, image);
        for (cube_pos& c : image)
            c = {c.x + shift.x - own_shift.x, c.y + shift.y - own_shift.y, c.z + shift.z - own_shift.z};
        if (sorted(image) != own) continue;
        if (!own_optional.empty()) {
            std::vector<cube_pos> optional_image;
            for (size_t i = 0; i < cells.size(); ++i) {
                if (std::binary_search(own_optional.begin(), own_optional.end(), cells[i], cell_before))
                    optional_image.push_back(image[i]);
            }
            if (sorted(optional_image) != own_optional) continue;
        }
        out.push_back({t, t >= rotations, image});
    }
    return out;
}
