/*
 * Checks that every piece in a parsed picture fills a whole box of its shape. One pass over the
 * cube gathers each piece's cell count and bounding box; a second pass, in piece order, compares
 * them with piece_box and stops at the first misfit.
 */
#include "view/record/builtin/filling_check.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "geometry/index.h"
#include "view/record/builtin/piece_shapes.h"

namespace {

// Starts inside out, low above and high below every inner coordinate, so the first cell counted
// sets both ends.
struct piece_extent {
    int32_t cells = 0;
    cube_pos low = {INNER_SIDE + 1, INNER_SIDE + 1, INNER_SIDE + 1};
    cube_pos high = {0, 0, 0};
};

}  // namespace

bool check_piece_boxes(const solution_picture& solution, read_error& error) {
    std::array<piece_extent, PIECE_COUNT> extents{};
    for (int32_t z = 1; z <= INNER_SIDE; ++z) {
        for (int32_t y = 1; y <= INNER_SIDE; ++y) {
            for (int32_t x = 1; x <= INNER_SIDE; ++x) {
                const int32_t p = at(solution.cells, cell_index(x, y, z));
                if (p < 0 || p >= PIECE_COUNT) continue;  // the reader lets no such cell through
                piece_extent& e = at(extents, p);
                ++e.cells;
                e.low = {std::min(e.low.x, x), std::min(e.low.y, y), std::min(e.low.z, z)};
                e.high = {std::max(e.high.x, x), std::max(e.high.y, y), std::max(e.high.z, z)};
            }
        }
    }
    char what[160];
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        const piece_extent& e = at(extents, p);
        const int32_t shape = shape_of(p);
        const char c = picture_char(p);
        // Must come before the span is taken: an extent without cells is still inside out and
        // would give a negative length.
        if (e.cells == 0) {
            std::snprintf(what, sizeof what, "Solution %d has no cell of piece '%c' (a %s)",
                          solution.solution_number, c, at(shape_name, shape));
            // A missing piece has no picture line to point at, so the error names the header line.
            error = {solution.header_line, what};
            return false;
        }
        std::array<int32_t, 3> span = {e.high.x - e.low.x + 1, e.high.y - e.low.y + 1,
                                       e.high.z - e.low.z + 1};
        // Sorting loses which length belongs to which axis, and the message reports them as x by y
        // by z.
        const std::array<int32_t, 3> unsorted = span;
        std::sort(span.begin(), span.end());
        // As many cells as the shape's box, spanning exactly its edges: the
        // cells fill that box, in one of its orientations.
        const shape_box box = piece_box(p);
        // Both tests are needed. A block must have 12 cells and sorted span 2, 2, 3; that box
        // holds just 12 cells, so none can be missing. Twelve cells spanning 2, 3, 3 would leave
        // gaps and fail.
        if (e.cells != box.cells || span != box.edges) {
            std::snprintf(
                what, sizeof what,
                "the cells of piece '%c' do not form a %s: %d cells spanning %dx%dx%d (x by y by z)", c,
                at(shape_name, shape), e.cells, unsorted[0], unsorted[1], unsorted[2]);
            // Point at the topmost picture line the piece appears on.
            error = {solution.header_line + 1 + (INNER_SIDE - e.high.y), what};
            return false;
        }
    }
    return true;
}
