#include "pieces/coloured_shape.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace {

bool coloured_less(const coloured_cells& a, const coloured_cells& b) {
    if (a.cells != b.cells) {
        return std::lexicographical_compare(a.cells.begin(), a.cells.end(), b.cells.begin(), b.cells.end(),
                                            cell_before);
    }
    return a.colours < b.colours;
}

}  // namespace

coloured_cells normalize_coloured(const std::vector<cube_pos>& cells, const std::vector<uint8_t>& colours) {
    cube_pos least{INT32_MAX, INT32_MAX, INT32_MAX};
    for (const cube_pos& c : cells) least = {std::min(least.x, c.x), std::min(least.y, c.y), std::min(least.z, c.z)};
    std::vector<size_t> order(cells.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return cell_before(cells[a], cells[b]); });
    coloured_cells out;
    for (size_t i : order) {
        out.cells.push_back({cells[i].x - least.x, cells[i].y - least.y, cells[i].z - least.z});
        out.colours.push_back(colours.empty() ? uint8_t{0} : colours[i]);
    }
    return out;
}

coloured_cells transform_coloured(const cube_matrix& m, const coloured_cells& shape) {
    std::vector<cube_pos> image;
    image.reserve(shape.cells.size());
    for (const cube_pos& c : shape.cells) image.push_back(apply_matrix(m, c));
    return normalize_coloured(image, shape.colours);
}

std::vector<coloured_cells> coloured_orientations(const coloured_cells& shape) {
    std::vector<coloured_cells> out;
    for (const cube_matrix& m : cube_rotations()) {
        coloured_cells image = transform_coloured(m, shape);
        if (std::find(out.begin(), out.end(), image) == out.end()) out.push_back(std::move(image));
    }
    return out;
}

coloured_cells canonical_coloured(const coloured_cells& shape) {
    const std::vector<coloured_cells> all = coloured_orientations(shape);
    return *std::min_element(all.begin(), all.end(), coloured_less);
}

coloured_cells mirror_canonical_coloured(const coloured_cells& shape) {
    const cube_matrix flip_x{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    return canonical_coloured(transform_coloured(flip_x, shape));
}

std::vector<cube_matrix> coloured_box_symmetries(const std::vector<cube_pos>& cells,
                                                 const std::vector<cube_pos>& optional,
                                                 const std::vector<uint8_t>& colours, bool with_reflections) {
    std::vector<cube_matrix> out = box_symmetries(cells, optional, with_reflections);
    for (int32_t colour = 1; colour <= MAX_COLOURS && !colours.empty(); ++colour) {
        std::vector<cube_pos> of_colour;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (colours[i] == colour) of_colour.push_back(cells[i]);
        }
        if (of_colour.empty()) continue;
        const std::vector<cube_matrix> keeping = box_symmetries(cells, of_colour, with_reflections);
        std::erase_if(out, [&](const cube_matrix& m) {
            return std::find(keeping.begin(), keeping.end(), m) == keeping.end();
        });
    }
    return out;
}
