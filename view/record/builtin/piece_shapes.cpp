/*
 * Measures a piece's box by scanning the cubes of its catalogue entry for the lowest and highest
 * coordinates.
 */
#include "view/record/builtin/piece_shapes.h"

#include <algorithm>

#include "geometry/index.h"

shape_box piece_box(int32_t piece_number) {
    for (const piece_record& r : piece_catalogue) {
        if (r.piece_number != piece_number) continue;
        cube_pos low = r.cubes[0];
        cube_pos high = r.cubes[0];
        for (int32_t i = 1; i < r.cube_count; ++i) {
            const cube_pos& c = at(r.cubes, i);
            low = {std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
            high = {std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z)};
        }
        // Both ends count, hence the 1 added: cubes from 1 to 3 span 3. Callers compare edges
        // directly, so they must be sorted.
        shape_box box = {{high.x - low.x + 1, high.y - low.y + 1, high.z - low.z + 1}, r.cube_count};
        std::sort(box.edges.begin(), box.edges.end());
        return box;
    }
    return {{0, 0, 0}, 0};  // not a piece number
}
