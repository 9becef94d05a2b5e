/*
 * Finds the first piece entry whose bounding cuboid has the box's dimensions in some order and
 * whose cells fill at least one whole side of that cuboid. The result is the entry's 0-based
 * index, or -1 when none qualifies.
 */
#include "view/output/box_piece.h"

#include <algorithm>
#include <array>
#include <set>
#include <tuple>

namespace {

int32_t along(const cube_pos& c, int32_t axis) { return axis == 0 ? c.x : axis == 1 ? c.y : c.z; }

// Whether the cells fill one whole side of their bounding cuboid, from `low` to `high`.
bool has_whole_side(const std::vector<cube_pos>& cells, const cube_pos& low, const cube_pos& high) {
    // A set, so that cells listed in any order, or twice, are looked up alike.
    std::set<std::tuple<int32_t, int32_t, int32_t>> has;
    for (const cube_pos& c : cells) has.insert({c.x, c.y, c.z});
    for (int32_t axis = 0; axis < 3; ++axis) {
        for (const int32_t side : {along(low, axis), along(high, axis)}) {
            bool whole = true;
            for (int32_t x = low.x; whole && x <= high.x; ++x) {
                for (int32_t y = low.y; whole && y <= high.y; ++y) {
                    for (int32_t z = low.z; whole && z <= high.z; ++z) {
                        // Cells off the side under test are passed over; the first gap on it ends
                        // all three loops.
                        if (along({x, y, z}, axis) == side) whole = has.count({x, y, z}) != 0;
                    }
                }
            }
            if (whole) return true;
        }
    }
    return false;
}

}  // namespace

int32_t box_piece(const puzzle_header& header) {
    std::array<int32_t, 3> box = {header.size.x, header.size.y, header.size.z};
    // Sorted edges compare without regard to orientation: a 5x3x4 box and a 3x4x5 piece both give
    // 3, 4, 5.
    std::sort(box.begin(), box.end());
    for (size_t e = 0; e < header.entries.size(); ++e) {
        const puzzle_entry& entry = header.entries[e];
        // The bounds start from the first cell, so there must be one.
        if (entry.cells.empty()) continue;
        cube_pos low = entry.cells[0];
        cube_pos high = entry.cells[0];
        for (const cube_pos& c : entry.cells) {
            low = {std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
            high = {std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z)};
        }
        // Both end cells count: x from 2 to 4 is an extent of 3.
        std::array<int32_t, 3> extent = {high.x - low.x + 1, high.y - low.y + 1, high.z - low.z + 1};
        std::sort(extent.begin(), extent.end());
        if (extent == box && has_whole_side(entry.cells, low, high)) return static_cast<int32_t>(e);
    }
    return -1;
}
