/*
 * Brings sets of cube cells into a form free of translation and finds the matrices that map a set
 * onto itself. The matrix functions rest on normalize_cells: transform_cells ends in it and
 * self_maps compares its sorted results, so equal vectors mean equal shapes wherever they lie.
 * box_symmetries narrows the list from self_maps by a second cell set, while orientations and
 * canonical forms are left to the grid functions.
 */
#include "pieces/polycube.h"

#include <algorithm>
#include <climits>

#include "grid/grid_shapes.h"

std::vector<cube_pos> normalize_cells(const std::vector<cube_pos>& cells) {
    // The first cell replaces these limits. With no cells the loops do not run, so nothing is
    // subtracted from them and the result is empty.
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
    return grid_orientations(grid_kind::cubes, cells);
}

std::vector<cube_pos> canonical_shape(const std::vector<cube_pos>& cells) {
    return grid_canonical_shape(grid_kind::cubes, cells);
}

std::vector<cube_pos> mirror_canonical_shape(const std::vector<cube_pos>& cells) {
    return grid_mirror_canonical_shape(grid_kind::cubes, cells);
}

std::vector<cube_matrix> self_maps(const std::vector<cube_pos>& cells, bool with_reflections) {
    const std::vector<cube_pos> base = normalize_cells(cells);
    std::vector<cube_matrix> out;
    for (const cube_matrix& m : cube_rotations()) {
        // A matrix turns the cells about the origin and may carry them away from base;
        // transform_cells moves them back before the comparison.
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
        // The shift is measured on all the cells, since normalising the optional ones alone would
        // lose their place in the box. With cells at x = 0, 1, 2 and the optional one at 0,
        // negating x gives least -2, so the optional cell lands on 0 + 2 + 0 = 2 and the map is
        // dropped.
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
